// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Names of items as the windows, menus and questions show them: always on one line and
// never blank, so no row, menu title or question hides which item is meant.
//
// A line break (also a line or paragraph separator) shows as "↵" ("line↵break.txt"), a
// tab as "→", any other control character as U+FFFD, and white space at the start or end
// (all of a name of only spaces) as "␣". Everything else is kept, so an ordinary name
// shows as it is.
QString oneLine(const QString &text);

// A record's name as displayName shows it, on one line.
QString shownName(const QString &recordText);

// The item's own name of a backup (the name it is restored under), on one line.
QString shownItemName(const QString &record);

// A byte path as displayPath shows it, on one line, each folder name as oneLine shows it.
QString shownPath(const QByteArray &path);
// The same with the home folder as "~" ("~/Documents/report.txt"), as file managers show it.
QString shownHomePath(const QByteArray &path);

// A name or path inside a sentence of a question, with a line break allowed (U+200B)
// every 40 characters of a run that has none (no space, "/" or "-"): a name of 255
// letters would otherwise stretch the question past the screen's edge, its buttons with
// it. Shorter names and ordinary paths stay as they are.
QString breakable(const QString &text);
