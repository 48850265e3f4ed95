// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backupfailures.h"

#include "keys.h"

#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/lumakit.h>
#include <platform/notificationcenter.h>

#include <QCoreApplication>
#include <QMutex>

namespace {
// One pass over the text (up to three arguments), so that an argument's own "%2" stays as it is.
QString filledIn(QString text, const QStringList &arguments)
{
    switch (arguments.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(arguments.at(0));
    case 2:
        return text.arg(arguments.at(0), arguments.at(1));
    default:
        return text.arg(arguments.at(0), arguments.at(1), arguments.at(2));
    }
}
} // namespace

BackupFailure BackupFailure::because(const QString &itemName, const char *text, const QStringList &arguments, int count)
{
    QString english = QString::fromUtf8(text);
    if (count >= 0)
        english.replace(QStringLiteral("%n"), QString::number(count));
    return {itemName, filledIn(english, arguments), text, arguments, count};
}

QString BackupFailure::shownReason() const
{
    return text ? filledIn(QCoreApplication::translate("BackupFailure", text, nullptr, count), arguments) : reason;
}

namespace BackupFailures {
namespace {
QMutex g_lock;
QList<BackupFailure> g_failures;
QList<BackupFailure> g_skipped;

QList<BackupFailure> read(const QList<BackupFailure> &list)
{
    QMutexLocker lock(&g_lock);
    return list;
}

// Announced only when the list changes.
void store(QList<BackupFailure> &list, const QList<BackupFailure> &entries)
{
    {
        QMutexLocker lock(&g_lock);
        const bool same =
            entries.size() == list.size() && std::equal(entries.cbegin(), entries.cend(), list.cbegin(),
                                                        [](const BackupFailure &a, const BackupFailure &b) {
                                                            return a.itemName == b.itemName && a.reason == b.reason;
                                                        });
        if (same)
            return;
        list = entries;
    }
    dispatch_async_main([] { notificationCenter->post(kBackupStatusChangedKey); });
}
} // namespace

QList<BackupFailure> current() { return read(g_failures); }

void replace(const QList<BackupFailure> &failures) { store(g_failures, failures); }

QList<BackupFailure> skipped() { return read(g_skipped); }

void replaceSkipped(const QList<BackupFailure> &skipped) { store(g_skipped, skipped); }

} // namespace BackupFailures
