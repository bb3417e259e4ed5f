# vexa_help_file(target source output): compiles the help source `source` into the help file
# `output` with the help compiler whenever either changes; `target` builds it with `all`.
function(vexa_help_file target source output)
  get_filename_component(source_path ${source} ABSOLUTE)
  add_custom_command(
    OUTPUT ${output}
    COMMAND helpc ${source_path} -o ${output}
    DEPENDS helpc ${source_path}
    COMMENT "Compiling help source ${source}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
