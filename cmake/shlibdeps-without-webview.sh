#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# dpkg-shlibdeps for the package, without the help's web view library: the help falls
# back to text pages without the web engine, so the package recommends it instead of
# depending on it (see Packaging.cmake).
for argument; do
    shift
    case "$argument" in
    *libashvault_lumakit_webview.so*) ;;
    *) set -- "$@" "$argument" ;;
    esac
done
exec dpkg-shlibdeps "$@"
