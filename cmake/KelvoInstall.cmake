# What `cmake --install` and the .deb put where (GNU install directories,
# relative to any prefix; the programs find the rest from their own folder):
#
#   bin/                               KelvoAssistant, kelvo; kelvo-handheld
#   libexec/kelvo/                     Tolvane, kelvo-carddav; handheld-provision:
#                                      started by the programs, never by a user
#   share/kelvo/                       the language modules
#   share/applications/, metainfo/, mime/packages/, icons/hicolor/
#                                      desktop entry, AppStream metadata, the
#                                      backup file type, the program icon
#   share/man/man1/                    manual pages
#   share/bash-completion/completions/ kelvo, kelvo-handheld (and the same for
#   share/zsh/vendor-completions/,     zsh and fish)
#   share/fish/vendor_completions.d/
#   share/systemd/user/                kelvo-backup.path and .service: the
#                                      automatic backup, disabled
#   share/doc/kelvo/                   README, LICENSE, CHANGELOG.md, copyright,
#                                      changelog.gz (cmake/KelvoPackage.cmake)
#   share/doc/kelvo-handheld/          copyright, changelog.gz
#
# after a semicolon, the files of the `handheld` component (the package
# kelvo-handheld); the rest are the `kelvo` component's.
#
#   cmake --install build/default --prefix ~/.local

set(KELVO_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelvo)
set(KELVO_HANDHELD_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelvo-handheld)

# Two components, one Debian package each (cmake/KelvoPackage.cmake): `kelvo`,
# the program (everything not named otherwise), and `handheld`, the emulated
# handheld, a demo and test tool installed as `kelvo-handheld` (it is
# `handheld` in the build tree).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME kelvo)
set(KELVO_USER_PROGRAMS KelvoAssistant kelvo)
set(KELVO_HELPER_PROGRAMS Tolvane kelvo-carddav)
install(TARGETS ${KELVO_USER_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${KELVO_HELPER_PROGRAMS} RUNTIME DESTINATION ${KELVO_INSTALL_HELPERDIR})
install(TARGETS handheld-provision RUNTIME DESTINATION ${KELVO_INSTALL_HELPERDIR}
        COMPONENT handheld)
install(PROGRAMS $<TARGET_FILE:handheld> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME kelvo-handheld COMPONENT handheld)
# Stripped as the targets are (install(PROGRAMS) is not).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelvo-handheld\")
  endif()" COMPONENT handheld)
# `cmake --build DIR --target kelvo_programs` builds just these (and what
# they need), without the tests: what scripts/run.sh builds.
add_custom_target(kelvo_programs)
add_dependencies(kelvo_programs ${KELVO_USER_PROGRAMS} ${KELVO_HELPER_PROGRAMS}
  handheld handheld-provision kelvo_language_modules_beside_program)

get_target_property(kelvo_module_files kelvo_language_modules KELVO_MODULE_FILES)
install(FILES ${kelvo_module_files} DESTINATION ${KELVO_INSTALL_DATADIR})

set(dist ${PROJECT_SOURCE_DIR}/dist)
install(FILES ${dist}/${KELVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The homepage and the screenshots' place come from project().
configure_file(${dist}/${KELVO_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${KELVO_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${KELVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist}/${KELVO_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${KELVO_APP_ID}.xml)

# The skin painter paints the icon in every size of the hicolor theme.
get_directory_property(kelvo_skin_dir DIRECTORY ${PROJECT_SOURCE_DIR}/desktop/resources
                       DEFINITION KELVO_SKIN_DIR)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${kelvo_skin_dir}/icon128_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${KELVO_APP_ID}.png)
endforeach()
# And at any size: the same picture drawn as SVG.
install(FILES ${dist}/icons/${KELVO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# One completion script serves both commands; it reads their --help.
# zsh and fish read --help the same way; zsh's one file names both
# commands, fish takes the command from the file's name.
foreach(program kelvo kelvo-handheld)
  set(component kelvo)
  if(program STREQUAL kelvo-handheld)
    set(component handheld)
  endif()
  install(FILES ${dist}/bash-completion/kelvo
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program}
          COMPONENT ${component})
  install(FILES ${dist}/fish-completion/kelvo.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d RENAME ${program}.fish
          COMPONENT ${component})
endforeach()
install(FILES ${dist}/zsh-completion/_kelvo DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

# The systemd user units of the automatic backup, installed disabled, in
# the data folder's systemd/user, which the user's manager reads under /usr
# as under ~/.local. The service names kelvo by its full path, known only
# as it is installed (cmake --install --prefix, the .deb's /usr).
set(KELVO_INSTALL_USERUNITDIR ${CMAKE_INSTALL_DATADIR}/systemd/user)
install(FILES ${dist}/systemd/kelvo-backup.path DESTINATION ${KELVO_INSTALL_USERUNITDIR})
install(CODE "
  set(KELVO_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KELVO_INSTALL_USERUNITDIR}/kelvo-backup.service\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${dist}/systemd/kelvo-backup.service.in\" \"\${unit}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")")

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${dist}/copyright
        DESTINATION ${KELVO_INSTALL_DOCDIR})
install(FILES ${dist}/copyright DESTINATION ${KELVO_HANDHELD_INSTALL_DOCDIR} COMPONENT handheld)
# lintian's notes on what it cannot tell from the binaries, one file a package.
install(FILES ${dist}/lintian/kelvo DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
install(FILES ${dist}/lintian/kelvo-handheld DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        COMPONENT handheld)

include(${CMAKE_CURRENT_LIST_DIR}/KelvoManPages.cmake)
kelvo_add_man_page(KelvoAssistant)
kelvo_add_man_page(kelvo)
kelvo_add_man_page(handheld NAME kelvo-handheld COMPONENT handheld)
