# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A Debian package of the install tree (`cpack -G DEB` in the build folder, or
# scripts/package.sh): the program, its resources and the desktop files under /usr.
# Tests and benchmarks have no install rules, so they are never in it.
set(CPACK_PACKAGE_NAME ashvault)
set(CPACK_PACKAGE_VENDOR "The Ashvault developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "safety copy of everything moved to the Trash")
# One text (a list would join its pieces with ";"), in lines of at most 80 characters:
# dpkg shows each as a line of the long description.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Ashvault runs in the background with a tray icon and copies every item that\n"
    "reaches the Trash into a backup folder of its own, so that emptying the Trash\n"
    "is not the end of a file. It trims and expires old backups, and its window\n"
    "restores backups where they were, copies them into a folder or deletes them.\n"
    "A command line lists, restores and puts back backups without a display, and a\n"
    "headless mode (a systemd user service, off by default) backs up without a\n"
    "desktop session.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A native package: the packaging is part of the project's own tree, so the version has no
# Debian revision and the changelog is usr/share/doc/ashvault/changelog.gz.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ASHVAULT_PACKAGE_MAINTAINER}")
# The shared libraries it links (Qt, with its X11 display plugin, and the C++ runtime) are
# found by dpkg-shlibdeps; what it loads or runs by name is listed: Qt's SVG plugins (every
# icon is an SVG) and xdg-open (opening folders and files). findmnt (the disk check) is in
# util-linux, an essential package, which Debian packages do not name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, xdg-utils")
# The toolbar's pictures come from the icon theme. The help's web view library
# (lib/ashvault) needs the web engine, but the help falls back to text pages without
# it: recommended, and left out of the libraries the dependencies are read from.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme, libqt6webenginewidgets6")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake)
# Qt's own catalogues translate its standard buttons and dialogs into the user's language.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland, qt6-translations-l10n")

set(CPACK_GENERATOR DEB)
include(CPack)
