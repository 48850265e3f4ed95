# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Read by cpack when it makes a package (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
    set(SHLIBDEPS_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/shlibdeps-without-webview.sh)
endif()
