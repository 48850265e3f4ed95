// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backupfailures.h"

#include "keys.h"

#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/lumakit.h>
#include <platform/notificationcenter.h>

#include <QMutex>

// Keeps two process-wide lists behind one lock: the items the latest pass could not back up, and
// those the settings left out. A pass replaces a list whole through store, which ignores an equal
// list and otherwise has the main thread post the change. Readers get their own copy.
BackupFailure BackupFailure::because(const QString &itemName, const char *text, const QStringList &arguments, int count)
{
    return {itemName, Reason::because("BackupFailure", text, arguments, count)};
}

namespace BackupFailures {
namespace {
QMutex g_lock;
QList<BackupFailure> g_failures;
QList<BackupFailure> g_skipped;

QList<BackupFailure> read(const QList<BackupFailure> &list)
{
    QMutexLocker lock(&g_lock);
    // Copied while the lock is still held, so the caller can walk its list during a later store.
    return list;
}

// Announced only when the list changes.
void store(QList<BackupFailure> &list, const QList<BackupFailure> &entries)
{
    {
        QMutexLocker lock(&g_lock);
        const bool same = entries.size() == list.size() &&
                          std::equal(entries.cbegin(), entries.cend(), list.cbegin(),
                                     [](const BackupFailure &a, const BackupFailure &b) {
                                         // Entries are compared pairwise, so the same ones in
                                         // another order count as a change.
                                         return a.itemName == b.itemName && a.reason.english() == b.reason.english();
                                     });
        if (same)
            return;
        list = entries;
    }
    // Posted after the lock is released: an observer may call current() at once.
    dispatch_async_main([] { notificationCenter->post(kBackupStatusChangedKey); });
}
} // namespace

QList<BackupFailure> current() { return read(g_failures); }

void replace(const QList<BackupFailure> &failures) { store(g_failures, failures); }

QList<BackupFailure> skipped() { return read(g_skipped); }

void replaceSkipped(const QList<BackupFailure> &skipped) { store(g_skipped, skipped); }

} // namespace BackupFailures
