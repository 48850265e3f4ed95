// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The "StatusMenu" layout: the tray icon's menu. Its owner is the application delegate,
// whose statusItemMenu, statusMenuItem (the status line) and backupsMenuItem (the item
// whose submenu lists the backups) it fills. The backups submenu starts with three
// fixed items; the tray presenter lists the backups below them.
//
// Also makes the compiled-in images (":/icons/…") available, so call it before any
// named image is looked up.
void registerStatusMenuInterface();
