# One warning set for every target; VEXA_WERROR turns warnings into errors (the ci presets set
# it). clang's -Wconversion also warns on every signed/unsigned index, which gcc's does not: the
# code is held to gcc's set, so clang leaves that part out.
function(vexa_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wdouble-promotion)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wno-sign-conversion)
  endif()
  if(VEXA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
