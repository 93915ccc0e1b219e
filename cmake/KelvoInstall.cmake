# What `cmake --install` puts where a Linux desktop finds it: the programs,
# the language modules beside the desktop program (it looks for them in its
# own folder), a desktop entry and the program icon.
#
#   cmake --install build/default --prefix ~/.local

include(GNUInstallDirs)

# The programs a user runs: the desktop program, the command line, the
# emulated handheld with its provisioning process, and the device agent
# (the desktop program carries its own copy; this one is for `handheld run`).
set(KELVO_INSTALLED_PROGRAMS KelvoAssistant kelvo handheld handheld-provision Tolvane)
install(TARGETS ${KELVO_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# `cmake --build DIR --target kelvo_programs` builds just these (and what
# they need), without the tests: what scripts/run.sh builds.
add_custom_target(kelvo_programs)
add_dependencies(kelvo_programs ${KELVO_INSTALLED_PROGRAMS} kelvo_language_modules_beside_program)

# The language modules ("KelvoAssistant.<id>.MUI") lie beside the program.
get_target_property(kelvo_module_files kelvo_language_modules KELVO_MODULE_FILES)
install(FILES ${kelvo_module_files} DESTINATION ${CMAKE_INSTALL_BINDIR})

# Desktop entry and icon 128 in each size the skin painter paints.
install(FILES ${PROJECT_SOURCE_DIR}/dist/KelvoAssistant.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
get_directory_property(kelvo_skin_dir DIRECTORY ${PROJECT_SOURCE_DIR}/desktop/resources
                       DEFINITION KELVO_SKIN_DIR)
foreach(size 16 32 48)
  install(FILES ${kelvo_skin_dir}/icon128_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME KelvoAssistant.png)
endforeach()
