# Manual pages, written at build time by each program from its own command
# line (`PROGRAM --manual`: the synopsis, every verb with its operands and
# options, the exit status), so the page and --help cannot drift apart;
# dist/man/NAME.sections adds what the command line does not say
# (environment, files, examples).
find_program(KELVO_GZIP gzip)
if(NOT KELVO_GZIP)
  message(FATAL_ERROR "The manual pages need gzip (scripts/install-deps.sh build)")
endif()

set(KELVO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
add_custom_target(kelvo_man_pages ALL)

# kelvo_add_man_page(PROGRAM [NAME INSTALLED] [COMPONENT C]):
# man1/INSTALLED.1 (and .1.gz, installed), INSTALLED being the name PROGRAM
# is installed under (PROGRAM itself unless given); the program says that
# name in its help when it is started by it.
function(kelvo_add_man_page program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;COMPONENT" "")
  set(name ${program})
  if(arg_NAME)
    set(name ${arg_NAME})
  endif()
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT kelvo)
  endif()
  set(sections ${PROJECT_SOURCE_DIR}/dist/man/${name}.sections)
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
            ${CMAKE_COMMAND} -DPROGRAM=${run} -DSECTIONS=${sections} -DPAGE=${page}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KelvoManPage.cmake
    COMMAND ${KELVO_GZIP} -9nkf ${page}
    DEPENDS ${program} ${sections} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KelvoManPage.cmake
    COMMENT "Writing the manual page of ${name}"
    VERBATIM)
  add_custom_target(kelvo_man_page_${name} DEPENDS ${page}.gz)
  add_dependencies(kelvo_man_pages kelvo_man_page_${name})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${arg_COMPONENT})
endfunction()
