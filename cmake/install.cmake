# What `cmake --install` (and `make install PREFIX=...`) puts where Linux users expect it: the
# programs in bin/, the help file in share/vexa/ (where the installed vexa looks for it), the
# manual pages in share/man/man1/, the examples in share/doc/vexa/examples/ and the shell's
# completion in share/bash-completion/completions/ (where bash-completion looks).
include(GNUInstallDirs)

# The manual pages with the project's version.
foreach(page vexa helpshow)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(TARGETS vexa helpshow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The context help file, when the build compiles one beside the programs.
install(FILES ${CMAKE_BINARY_DIR}/vexa_s.hlp DESTINATION ${CMAKE_INSTALL_DATADIR}/vexa OPTIONAL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The demo's help file beside its source and slide show, so that the demo plays from there.
install(FILES ${CMAKE_BINARY_DIR}/demo1.hlp DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples OPTIONAL)
# The completion of each program under the program's name.
set(completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${VEXA_COMPLETION} DESTINATION ${completions})
install(FILES ${CMAKE_SOURCE_DIR}/tools/completion/helpshow.bash DESTINATION ${completions}
        RENAME helpshow)
