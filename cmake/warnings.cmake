# One warning set for every target; VEXA_WERROR turns warnings into errors (CI sets it).
function(vexa_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wdouble-promotion)
  if(VEXA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
