// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "backuprecords.h"

#include <platform/reason.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Undoing an emptying of a Trash: every backup it took is put back into the Trash it came
// from, with its original path and deletion date, never replacing anything (see
// Restoration::putBack). Each item is whole or absent in the Trash at any instant, so a
// crash half-way leaves only unfinished copies, which the next start removes.
// GUI-free and synchronous: the window runs it in the background, the command line where
// it stands.
namespace EmptyingUndo {

struct Outcome
{
    QList<QPair<QString, QByteArray>> putBack; // backup → its name in the Trash
    QStringList alreadyInTrash;                // found in a Trash: nothing added for them
    QStringList gone;                          // items' own names whose backups went since (trimmed, deleted)
    QList<QPair<QString, Reason>> failed;      // backup → why it was not put back
    QByteArray missingDisk;                    // the emptied Trash's disk, not mounted: nothing was put back
    bool cancelled = false;
    bool complete() const { return gone.isEmpty() && failed.isEmpty() && missingDisk.isEmpty() && !cancelled; }
};

// The emptying `n` (1: the latest, as BackupRecords::emptyings() orders them), if kept.
std::optional<BackupRecords::Emptying> nth(qsizetype n);

// The kept emptying of that date (its key wherever one is named later).
std::optional<BackupRecords::Emptying> withDate(const QDateTime &date);

// The backups with an item put back from them that stands in its Trash now, still the item
// put back (looked at, not remembered from a pass): one edited or replaced since is not it.
QSet<QString> putBackAndThere();

// Those of the backups whose items are in a Trash now: put back from them and still
// there, or seen there by the latest pass.
QSet<QString> inTrash(const QStringList &backups);

// `progress` hears after each backup how many are done of how many.
Outcome undo(const BackupRecords::Emptying &emptying,
             const std::function<void(qsizetype done, qsizetype total)> &progress = {},
             std::atomic<bool> *cancel = nullptr);

// The bytes its backups' items held, as recorded (no walk).
quint64 recordedBytes(const BackupRecords::Emptying &emptying);

} // namespace EmptyingUndo
