// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "backuprecords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What the records know of each backup (when it was made, where its item was and when it
// was trashed, the item's own name, the incomplete mark), kept a second time beside the
// backups, where a lost or damaged settings file cannot take it: backups found without a
// record are adopted with it. One hidden file in the backup folder, appended to: a line
// per backup made or given its origin later, a line per backup removed; the last line of
// a name is what holds. Its name is hidden, so the pass, adoption, trimming and the totals
// never take it for a backup. Written by the record store; outside input when read
// (lines that do not read are skipped).
namespace BackupJournal {

inline constexpr char kFileName[] = ".ashvault-journal";

// Appends a line for each backup (the file is made when missing). Logged when it cannot.
void recordMade(const QByteArray &folder, const QList<BackupRecords::NewRecord> &records);
// The same, and the lines are synced to the disk: 0, or the errno when they could not be
// (logged). Where the disk keeps its metadata in one ordered log (ext4, xfs) the sync also
// commits every entry made there before it, as flushCopies counts on.
int recordMadeSynced(const QByteArray &folder, const QList<BackupRecords::NewRecord> &records);
// Appends a removal line for each name, to a file that exists (never made for it).
void recordRemoved(const QByteArray &folder, const QStringList &names);

struct Contents
{
    QHash<QString, BackupRecords::NewRecord> backups; // by backup name; the removed left out
    qsizetype lines = 0;
};
Contents read(const QByteArray &folder);

// Rewrites the file (atomically) with the lines of the backups still in the folder,
// once what it holds besides them outgrows them.
void compact(const QByteArray &folder, const Contents &contents, const QSet<QString> &present);

} // namespace BackupJournal
