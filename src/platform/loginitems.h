// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

// Programs started when the user logs in: the desktop's autostart entries,
// $XDG_CONFIG_HOME/autostart/<id>.desktop (XDG Autostart).
namespace LoginItems {

// The user's autostart folder.
QString autostartFolder();
// Where the entry for `id` lives.
QString entryPath(const QString &id);

// One map per entry of the user's autostart folder, in file-name order: "Label" (the
// entry's id, its file name without ".desktop"), "OnDemand" (true when the desktop
// starts it: not Hidden and not switched off with X-GNOME-Autostart-enabled=false),
// "Program" (the Exec line). Nothing when the folder cannot be read.
std::optional<QVariantList> jobs();

// Writes (atomically) the entry that starts `program` at login, or removes it.
// Answers whether the folder now says what was asked.
bool setEnabled(const QString &id, const QString &name, const QString &program, bool enabled);

// `path` as one argument of an entry's Exec key: quoted when it holds anything
// beyond plain characters, with the escapes the desktop-entry format asks for.
QString execArgument(const QString &path);

} // namespace LoginItems
