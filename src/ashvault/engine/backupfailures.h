// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <platform/reason.h>

#include <QList>
#include <QString>
#include <QStringList>

// The Trash items the engine could not back up, with the reasons, as of the latest
// pass. An entry goes when its item is backed up or leaves the Trash. Every change is
// announced with "BackupStatusChanged".
struct BackupFailure
{
    BackupFailure() = default;
    BackupFailure(const QString &itemName, const Reason &reason) : itemName(itemName), reason(reason) {}
    // The system's words, as they came.
    BackupFailure(const QString &itemName, const QString &words) : itemName(itemName), reason(words) {}

    QString itemName; // the item's name in the Trash
    // In English for the log ("No space left on device"), shown in the user's language: the
    // engine's own reasons marked with QT_TRANSLATE_NOOP("BackupFailure", …), the copy's with
    // theirs; the system's words as they came.
    Reason reason;

    // A reason of the engine's own: `text` filled in.
    static BackupFailure because(const QString &itemName, const char *text, const QStringList &arguments = {},
                                 int count = -1);
};

namespace BackupFailures {

// Safe from any thread.
QList<BackupFailure> current();
// The engine's pass replaces the whole list at its end.
void replace(const QList<BackupFailure> &failures);

// The Trash items the settings kept from being backed up (their type, their size), with
// the reasons, as of the latest pass; kept and announced the same way.
QList<BackupFailure> skipped();
void replaceSkipped(const QList<BackupFailure> &skipped);

} // namespace BackupFailures
