# Manual pages, written at build time by help2man from the program's own
# --help, so the page and --help cannot drift apart; dist/man/NAME.h2m adds
# what --help does not say (environment, files, examples).
find_program(KELVO_HELP2MAN help2man)
find_program(KELVO_GZIP gzip)
if(NOT KELVO_HELP2MAN OR NOT KELVO_GZIP)
  message(FATAL_ERROR "The manual pages need help2man and gzip (scripts/install-deps.sh build)")
endif()

set(KELVO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
add_custom_target(kelvo_man_pages ALL)

# kelvo_add_man_page(PROGRAM DESCRIPTION): man1/PROGRAM.1 (and .1.gz, installed).
function(kelvo_add_man_page program description)
  set(include ${PROJECT_SOURCE_DIR}/dist/man/${program}.h2m)
  set(page ${KELVO_MAN_DIR}/${program}.1)
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVO_MAN_DIR}
    # In English, and without a display.
    COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
            ${KELVO_HELP2MAN} --no-info --version-string=${PROJECT_VERSION}
            --name=${description} --include=${include} --output=${page}
            $<TARGET_FILE:${program}>
    COMMAND ${KELVO_GZIP} -9nkf ${page}
    DEPENDS ${program} ${include}
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
  add_custom_target(kelvo_man_page_${program} DEPENDS ${page}.gz)
  add_dependencies(kelvo_man_pages kelvo_man_page_${program})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
