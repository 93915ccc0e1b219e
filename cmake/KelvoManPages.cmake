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

# kelvo_add_man_page(PROGRAM DESCRIPTION [NAME INSTALLED] [COMPONENT C]):
# man1/INSTALLED.1 (and .1.gz, installed), INSTALLED being the name PROGRAM
# is installed under (PROGRAM itself unless given); the program says that
# name in its help when it is started by it.
function(kelvo_add_man_page program description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAME;COMPONENT" "")
  set(name ${program})
  if(arg_NAME)
    set(name ${arg_NAME})
  endif()
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT kelvo)
  endif()
  set(include ${PROJECT_SOURCE_DIR}/dist/man/${name}.h2m)
  set(page ${KELVO_MAN_DIR}/${name}.1)
  set(run $<TARGET_FILE:${program}>)
  set(link)
  if(NOT name STREQUAL program)
    set(run ${KELVO_MAN_DIR}/${name})
    set(link COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${program}> ${run})
  endif()
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVO_MAN_DIR}
    ${link}
    # In English, and without a display.
    COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
            ${KELVO_HELP2MAN} --no-info --version-string=${PROJECT_VERSION}
            --name=${description} --include=${include} --output=${page} ${run}
    COMMAND ${KELVO_GZIP} -9nkf ${page}
    DEPENDS ${program} ${include}
    COMMENT "Writing the manual page of ${name}"
    VERBATIM)
  add_custom_target(kelvo_man_page_${name} DEPENDS ${page}.gz)
  add_dependencies(kelvo_man_pages kelvo_man_page_${name})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${arg_COMPONENT})
endfunction()
