# cmake -DPROGRAM=... -DSECTIONS=... -DPAGE=... -P KelvoManPage.cmake
# One manual page: what PROGRAM --manual writes from its own command line,
# then the sections of dist/man/NAME.sections ("[FILES]" heads a section).
execute_process(COMMAND ${PROGRAM} --manual OUTPUT_VARIABLE page RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR page STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --manual wrote no manual page (exit code ${code})")
endif()
file(READ ${SECTIONS} sections)
string(REGEX REPLACE "(^|\n)\\[([A-Z ]+)\\]\n" "\\1.SH \\2\n" sections "${sections}")
file(WRITE ${PAGE} "${page}${sections}")
