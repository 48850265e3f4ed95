// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The user's folders after the XDG base-directory rules: each variable when it holds
// an absolute path, else its default under the home folder. Read afresh on every call.
namespace StandardFolders {
QString home();                 // $HOME, else the user database entry
QString homeFromUserDatabase(); // the user database entry for the real user id
QString configHome();           // $XDG_CONFIG_HOME or ~/.config
QString dataHome();             // $XDG_DATA_HOME or ~/.local/share
QString stateHome();            // $XDG_STATE_HOME or ~/.local/state
QString cacheHome();            // $XDG_CACHE_HOME or ~/.cache
QString documents();            // the XDG documents folder, else ~/Documents
QString desktop();              // the XDG desktop folder, else ~/Desktop

// The home trash of the freedesktop Trash specification.
QString trashFolder();      // dataHome()/Trash
QString trashFilesFolder(); // dataHome()/Trash/files  (the trashed items)
QString trashInfoFolder();  // dataHome()/Trash/info   (NAME.trashinfo per item)
// Makes Trash/files and Trash/info (mode 0700) when missing; true when both exist.
bool ensureTrashFolders();

// "~" or "~/…" expanded to home(); anything else unchanged.
QString expandTilde(const QString &path);
} // namespace StandardFolders
