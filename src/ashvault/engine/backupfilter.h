// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "backupfailures.h"

#include <lumakit/foundation/filesystem.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What the user chose to leave out of backups (types, large items), and what is never
// backed up (backups moved back into the Trash, unfinished copies).
struct BackupFilter
{
    bool skipTypes = false;
    QStringList types;
    bool skipLarge = false;
    quint64 largeLimit = 0;

    // The settings as they are now: read afresh for each question, or once for a whole pass.
    static BackupFilter current();

    // Why an item is not backed up: never (Internal: a backup or copy of Ashvault's own),
    // or by the user's settings (its type, its size).
    enum class Skip { No, Internal, Type, Large };

    // The cheap name tests first, the size walk last; a walk it makes is kept in `measured`
    // for the caller.
    Skip skipOf(const QByteArray &path, std::optional<TreeSummary> &measured) const;
    bool skips(const QByteArray &path, std::optional<TreeSummary> &measured) const
    {
        return skipOf(path, measured) != Skip::No;
    }
    // Extensions match without regard to case ("x.MOV" is a "mov").
    Skip skipOfName(const QString &name) const;
    bool skipsName(const QString &name) const { return skipOfName(name) != Skip::No; }
    // The item the settings skip, with the reason, for the list in the window ("files of
    // type .mov are left out…").
    static BackupFailure skipped(Skip skip, const QString &name);
};

// The separators of "yyyy-MM-dd_HH.mm.ss__": the shape of a backup name.
bool hasBackupNameShape(const QString &name);

// A limit in MiB as bytes; 0 for none, saturating.
quint64 mebibytesToBytes(qint64 mebibytes);
