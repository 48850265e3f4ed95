// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "apprunner.h"

#include <ashvault/engine/backupjournal.h>
#include <lumakit/foundation/fileoperations.h>

#include <QDateTime>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Putting items into the Trash of the test's home as a desktop does, byte-exactly.
namespace trashing {
inline QList<QByteArray> entries(const QString &folder)
{
    return folderEntryNames(QFile::encodeName(folder)).value_or(QList<QByteArray>());
}

// What the backup folder holds, but Ashvault's journal of the backups' origins.
// The entries of a backup folder, without the application's journal beside the backups.
inline QList<QByteArray> backupEntries(const QString &folder = AppRunner::backupFolder())
{
    QList<QByteArray> names = entries(folder);
    names.removeAll(QByteArray(BackupJournal::kFileName));
    return names;
}

// No copy under way: nothing in the backup folder under the application's temporary
// name for a copy (its name, not this test program's).
inline bool backupsComplete()
{
    const QList<QByteArray> names = backupEntries();
    return std::none_of(names.begin(), names.end(),
                        [](const QByteArray &name) { return name.startsWith(partialCopyPrefix()); });
}

inline void makeFile(const QByteArray &path, const QByteArray &content) { QVERIFY(writeFile(path, content)); }
// Moves an item into the home trash the way a desktop does: info file first, then a rename.
// The deletion date is now unless given ("2026-01-02T03:04:05", local time).
inline void trashItem(const QByteArray &path, QByteArray deletionDate = {})
{
    if (deletionDate.isEmpty())
        deletionDate = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8();
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const QByteArray trash = QFile::encodeName(AppRunner::trashFiles());
    makeFile(QFile::encodeName(AppRunner::dataHome()) + "/Trash/info/" + name + ".trashinfo",
             "[Trash Info]\nPath=" + path.toPercentEncoding("/") + "\nDeletionDate=" + deletionDate + "\n");
    QVERIFY(rename(path.constData(), (trash + "/" + name).constData()) == 0);
}

inline QByteArray staging()
{
    const QByteArray dir = QFile::encodeName(qEnvironmentVariable("HOME")) + "/staging";
    QDir().mkpath(QFile::decodeName(dir));
    return dir;
}

// A fresh start for each case: an empty Trash, no backups, no settings (nor their
// previous copy), nothing staged. Byte-exact removal: names need not be UTF-8.
inline void resetHome()
{
    removeItem(QFile::encodeName(AppRunner::backupFolder()));
    removeItem(QFile::encodeName(AppRunner::dataHome() + "/Trash"));
    QDir().mkpath(AppRunner::trashFiles());
    QDir().mkpath(AppRunner::dataHome() + "/Trash/info");
    removeItem(staging());
    QFile::remove(AppRunner::prefsFile());
    QFile::remove(AppRunner::prefsFile() + ".previous");
}

} // namespace trashing
