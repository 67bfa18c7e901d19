# What ships with the brenlo program (component cli): the program, and on
# Linux its man page and bash completion, both made at build time from the
# built program's own --help (packaging/make_man_page.sh,
# packaging/make_completion.sh), so neither can say other than the program.
# Refers to the target brenlo_cli alone, whichever files cli/ builds it from.
# Included by cmake/BrenloInstall.cmake when that target exists.

install(TARGETS brenlo_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)

if(NOT WIN32)
  # The installed program finds the library beside its own folder, wherever
  # the prefix is copied or unpacked.
  file(RELATIVE_PATH lib_from_bin "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(brenlo_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${lib_from_bin}")

  set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
  set(man_page ${PROJECT_BINARY_DIR}/share/man/man1/brenlo.1)
  set(completion ${PROJECT_BINARY_DIR}/share/bash-completion/completions/brenlo)
  add_custom_command(
    OUTPUT ${man_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/share/man/man1
    COMMAND bash ${packaging_dir}/make_man_page.sh $<TARGET_FILE:brenlo_cli> ${man_page}
            "transform NC part programs (G-code): renumber, delete line numbers, comment, skip, space, case"
    DEPENDS brenlo_cli ${packaging_dir}/make_man_page.sh ${packaging_dir}/help_records.awk
            ${packaging_dir}/records_to_man.awk
    COMMENT "Making the man page brenlo.1 from brenlo --help"
    VERBATIM)
  add_custom_command(
    OUTPUT ${completion}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/share/bash-completion/completions
    COMMAND bash ${packaging_dir}/make_completion.sh $<TARGET_FILE:brenlo_cli> ${completion}
    DEPENDS brenlo_cli ${packaging_dir}/make_completion.sh ${packaging_dir}/help_records.awk
    COMMENT "Making the bash completion of brenlo from brenlo --help"
    VERBATIM)
  add_custom_target(brenlo_cli_docs ALL DEPENDS ${man_page} ${completion})

  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
  install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT cli)
endif()
