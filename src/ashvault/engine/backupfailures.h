// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The Trash items the engine could not back up, with the reasons, as of the latest
// pass. An entry goes when its item is backed up or leaves the Trash. Every change is
// announced with "BackupStatusChanged".
struct BackupFailure
{
    QString itemName; // the item's name in the Trash
    QString reason;   // in English, as the log has it: "No space left on device"
    // The engine's own reasons keep their text (marked with QT_TRANSLATE_NOOP("BackupFailure",
    // …), QT_TRANSLATE_N_NOOP with a %n) and what fills its %1, %2 and %n, so the window shows
    // them in the user's language. Without one (the system's or the copy's own words), the
    // reason is shown as it is.
    const char *text = nullptr;
    QStringList arguments = {};
    int count = -1;

    // A reason of the engine's own: `text` filled in, in English and in the user's language.
    static BackupFailure because(const QString &itemName, const char *text, const QStringList &arguments = {},
                                 int count = -1);
    QString shownReason() const;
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
