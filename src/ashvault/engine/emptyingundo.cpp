// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "emptyingundo.h"

#include "backuppass.h"
#include "restoration.h"

#include <lumakit/core/log.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filesystem.h>
#include <platform/mounttable.h>

#include <algorithm>

namespace EmptyingUndo {

// Counts from 1, so n = 1 reads index 0; zero, a negative n or one past the end gives nullopt.
std::optional<BackupRecords::Emptying> nth(qsizetype n)
{
    const QList<BackupRecords::Emptying> emptyings = BackupRecords::emptyings();
    if (n < 1 || n > emptyings.size())
        return std::nullopt;
    return emptyings.at(n - 1);
}

std::optional<BackupRecords::Emptying> withDate(const QDateTime &date)
{
    for (const BackupRecords::Emptying &emptying : BackupRecords::emptyings())
        if (emptying.date == date)
            return emptying;
    return std::nullopt;
}

// Starts from the marks, not from a list of backups: each marked path is looked up on disk and its
// present identity compared with the mark's. Two marks of one backup give one entry.
QSet<QString> putBackAndThere()
{
    QSet<QString> putBack;
    const QHash<QString, BackupRecords::PutBackMark> marks = BackupRecords::putBackMarks();
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        if (const std::optional<QByteArray> item = Restoration::markedItem(it.key());
            item && it->holds(identityOf(*item)))
            putBack.insert(it->backup);
    return putBack;
}

// Two sources are needed: the marks are checked against the disk now, while isInTrash only knows
// what was last noted in memory.
QSet<QString> inTrash(const QStringList &backups)
{
    QSet<QString> found;
    const QSet<QString> putBack = putBackAndThere();
    for (const QString &backup : backups)
        if (putBack.contains(backup) || BackupRecords::isInTrash(backup))
            found.insert(backup);
    return found;
}

// A backup recorded without an identity adds 0, so the sum can be lower than what the items held:
// 100, unknown and 50 give 150.
quint64 recordedBytes(const BackupRecords::Emptying &emptying)
{
    quint64 bytes = 0;
    for (const QString &backup : emptying.backups)
        bytes += BackupRecords::identity(backup).value_or(BackupRecords::Identity()).bytes;
    return bytes;
}

namespace {
// Only marks the text for translation; the context here must match the one given to
// Reason::because in undo.
const char *const kNameTaken = QT_TRANSLATE_NOOP("EmptyingUndo", "its name in the Trash was taken meanwhile");
} // namespace

Outcome undo(const BackupRecords::Emptying &emptying, const std::function<void(qsizetype, qsizetype)> &progress,
             std::atomic<bool> *cancel)
{
    Outcome outcome;
    outcome.gone = emptying.gone;
    const qsizetype total = emptying.backups.size();
    // An empty disk means the home Trash, which needs no mount check. This comes before any item
    // is handled, so the early return leaves only missingDisk and the earlier gone names set.
    if (!emptying.disk.isEmpty()) {
        const QList<MountTable::Mount> mounts = MountTable::read();
        if (std::none_of(mounts.cbegin(), mounts.cend(),
                         [&](const MountTable::Mount &mount) { return mount.mountPoint == emptying.disk; })) {
            outcome.missingDisk = emptying.disk;
            lw_log_level(
                LogWarning,
                QStringLiteral("Warning: did not undo the emptying of the Trash on %@: the disk is not mounted"),
                displayPath(emptying.disk));
            return outcome;
        }
    }
    // Marks are read once: an item put back by this very run is not met again.
    const QSet<QString> alreadyThere = inTrash(emptying.backups);
    QStringList back;
    // The items wait under hidden names and get theirs together: one flush of each disk for
    // a batch, not one per item.
    Restoration::Batch batch;
    // Successes are recorded only here, since a batched item has its final name only after the
    // flush. The name is taken from the target actually reached.
    const auto flush = [&] {
        for (const Restoration::Batch::Done &done : batch.flush()) {
            if (done.outcome.ok()) {
                outcome.putBack.append({done.record, nameOfPath(done.outcome.target)});
                back << done.record;
            } else {
                outcome.failed.append({done.record, done.outcome.status == Restoration::Outcome::Status::Exists
                                                        ? Reason::because("EmptyingUndo", kNameTaken)
                                                        : done.outcome.reason});
            }
        }
    };
    for (qsizetype i = 0; i < total; ++i) {
        if (cancel && cancel->load()) {
            outcome.cancelled = true;
            break;
        }
        const QString &backup = emptying.backups.at(i);
        if (alreadyThere.contains(backup)) {
            outcome.alreadyInTrash << backup;
        } else if (!BackupRecords::contains(backup)) {
            // The record went after this emptying was read. With its stored name dropped too, the
            // name comes from the backup name: "date__a.txt" gives "a.txt".
            outcome.gone << BackupRecords::originalName(backup);
        } else {
            const Restoration::PutBackOutcome put = Restoration::putBack(backup, cancel, true, &batch);
            // A failure while cancel is set counts as the cancellation, so this backup is not
            // listed as failed.
            if (!put.ok() && cancel && cancel->load()) {
                outcome.cancelled = true;
                break;
            }
            if (!put.ok())
                outcome.failed.append({backup, put.reason});
        }
        if (batch.isDue())
            flush();
        // Counts backups handled, which may still be waiting in the batch.
        if (progress)
            progress(i + 1, total);
    }
    // Finishes the last partial batch, also after a cancel, which is why the loop breaks instead
    // of returning. It must precede the next call, as it fills the list passed there.
    flush();
    BackupRecords::noteBackInTrash(back);
    lw_log_level(LogNotice,
                 QStringLiteral(
                     "undid an emptying of the Trash: %lli items put back, %lli already there, %lli gone, %lli failed"),
                 qint64(outcome.putBack.size()), qint64(outcome.alreadyInTrash.size()), qint64(outcome.gone.size()),
                 qint64(outcome.failed.size()));
    return outcome;
}

} // namespace EmptyingUndo
