// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Read-only copies of backups for opening with their applications, so the backups
// themselves are never edited. Copies live in a private folder and are removed a day
// after they were made.
class OpenedCopies final
{
public:
    struct Made
    {
        QStringList paths;    // the copies made, to open
        QStringList failures; // "NAME: reason" for each backup that could not be copied
    };
    // Copies the named backups of `backupFolder`; blocks, so it runs on the background queue.
    static Made make(const QByteArray &backupFolder, const QStringList &names);
    // Where the copies are made.
    static QString folder();
};
