# A Debian package of the install tree (`cpack -G DEB` in the build folder, or
# scripts/package.sh): the program, its resources and the desktop files under /usr.
# Tests and benchmarks have no install rules, so they are never in it.
set(CPACK_PACKAGE_NAME ashvault)
set(CPACK_PACKAGE_VENDOR "The Ashvault developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps a safety copy of everything moved to the Trash")
set(CPACK_PACKAGE_DESCRIPTION
    "Ashvault runs in the background with a tray icon and copies every item that reaches the Trash into a "
    "backup folder of its own, so that emptying the Trash is not the end of a file. It trims and expires "
    "old backups, and restores or copies them into a folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ASHVAULT_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Ashvault developers <>")
# The shared libraries it links (Qt, with its X11 display plugin, and the C++ runtime) are
# found by dpkg-shlibdeps; what it loads or runs by name is listed: Qt's SVG plugins (every
# icon is an SVG), findmnt (the disk check) and xdg-open (opening folders and files).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, util-linux, xdg-utils")
# The toolbar's pictures come from the icon theme. The help's web view library
# (lib/ashvault) needs the web engine, but the help falls back to text pages without
# it: recommended, and left out of the libraries the dependencies are read from.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme, libqt6webenginewidgets6")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")

set(CPACK_GENERATOR DEB)
include(CPack)
