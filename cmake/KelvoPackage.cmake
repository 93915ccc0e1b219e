# `cpack -G DEB`: kelvo_<version>_<arch>.deb and kelvo-handheld_<version>_<arch>.deb,
# one a component of cmake/KelvoInstall.cmake, installing under /usr, their
# Depends worked out by dpkg-shlibdeps from the programs' shared libraries.
#
#   cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
#   cmake --build build/release
#   (cd build/release && cpack -G DEB)

set(KELVO_PACKAGE_MAINTAINER "Brumfel <kelvo@brumfel.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

# A Debian package's documentation holds a Debian changelog (changelog.gz);
# it is written from CHANGELOG.md, so there is one change log to keep.
set(kelvo_debian_changelog ${CMAKE_BINARY_DIR}/changelog)
add_custom_command(
  OUTPUT ${kelvo_debian_changelog}.gz
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/debian-changelog.sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          kelvo ${KELVO_PACKAGE_MAINTAINER} ${kelvo_debian_changelog}
  COMMAND ${KELVO_GZIP} -9nf ${kelvo_debian_changelog}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian-changelog.sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  COMMENT "Writing the Debian changelog"
  VERBATIM)
add_custom_target(kelvo_debian_changelog ALL DEPENDS ${kelvo_debian_changelog}.gz)
# Both packages are of the one source package, kelvo, whose changelog this is.
install(FILES ${kelvo_debian_changelog}.gz DESTINATION ${KELVO_INSTALL_DOCDIR})
install(FILES ${kelvo_debian_changelog}.gz DESTINATION ${KELVO_HANDHELD_INSTALL_DOCDIR}
        COMPONENT handheld)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VENDOR Brumfel)
set(CPACK_PACKAGE_CONTACT ${KELVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed into a DESTDIR with the prefix /usr, so that what is written as
# it is installed (the systemd service's ExecStart) names /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# One package a component: kelvo (the program) and kelvo-handheld.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kelvo handheld)
set(CPACK_DEBIAN_PACKAGE_SOURCE kelvo)
set(CPACK_DEBIAN_KELVO_PACKAGE_NAME kelvo)
set(CPACK_DEBIAN_HANDHELD_PACKAGE_NAME kelvo-handheld)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not a shared library, so dpkg-shlibdeps cannot know it: the windows' font.
set(CPACK_DEBIAN_KELVO_PACKAGE_DEPENDS fonts-liberation2)
# A face with Chinese glyphs, which Liberation Sans lacks, for the Chinese texts.
set(CPACK_DEBIAN_KELVO_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_KELVO_PACKAGE_SUGGESTS kelvo-handheld)
set(CPACK_DEBIAN_HANDHELD_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Each package's description, its summary the first line.
set(CPACK_COMPONENT_KELVO_DESCRIPTION
    "back up and restore the contacts of a Windows Mobile handheld
Kelvo Assistant backs up the contacts of a cradled Windows Mobile 5 handheld
and of its SIM card to a backup file, restores them from such a file, and
puts a mobile operator's network settings on the handheld. The kelvo command
runs the same jobs without a window, and can back up whenever the handheld
is cradled. The package kelvo-handheld has an emulated handheld to try it
with.")
set(CPACK_COMPONENT_HANDHELD_DESCRIPTION
    "emulated Windows Mobile handheld for Kelvo Assistant
kelvo-handheld is an emulated Windows Mobile 5 handheld: a folder with its
files, registry, contact store, SIM card and connection settings, served on
the remote API socket where Kelvo Assistant and kelvo look for a cradled
handheld. It stands in for a real phone, to try the program or test it.")

include(CPack)
