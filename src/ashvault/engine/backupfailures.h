// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

// The Trash items the engine could not back up, with the reasons, as of the latest
// pass. An entry goes when its item is backed up or leaves the Trash. Every change is
// announced with "BackupStatusChanged".
struct BackupFailure
{
    QString itemName; // the item's name in the Trash
    QString reason;   // for people: "No space left on device"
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
