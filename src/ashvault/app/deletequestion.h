// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The questions asked before backups are deleted for good. The headline asks it
// ("Delete “report.txt”?"), the message names the backup by its item's own name and
// size, and the button names the action for the count ("Delete 3 Backups"); Cancel is
// the default. No "Do not ask again": a deletion cannot be undone.
class DeleteQuestion final
{
    Q_DECLARE_TR_FUNCTIONS(DeleteQuestion)
public:
    // The selected backups; `bytes`: their size. True when the user confirmed.
    static bool ask(const QStringList &names, quint64 bytes);
    // Every backup (the tray's Delete All Backups…).
    static bool askAll(qsizetype count, quint64 bytes);
    // "Delete Backup", "Delete 3 Backups".
    static QString buttonTitle(qsizetype count);
    // The defaults key under which older versions kept "do not ask again"; no longer read.
    static QString withoutAskingKey();
};
