// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

// The questions asked before backups go back where they came from: what to do when
// an item of the same name is in the way (keep both / choose a folder / cancel), and
// what to do with backups whose origin the Trash did not tell. Each shows one alert
// and returns the answer; the caller checks it still exists afterwards.
class RestoreQuestions final
{
    Q_DECLARE_TR_FUNCTIONS(RestoreQuestions)
public:
    enum class KeepBothAnswer { KeepBoth, ChooseFolder, Cancel };
    // `taken`: the backups (records in `backupFolder`) whose place is taken: in `intoFolder`
    // for a Restore To…, else where they were. The question names the items that clash.
    static KeepBothAnswer askKeepBoth(const QByteArray &backupFolder, const QStringList &taken,
                                      const QByteArray &intoFolder = {});
    // Where a backup goes: into `intoFolder`, else where it was (empty when not known).
    static QByteArray targetOf(const QString &record, const QByteArray &intoFolder);
    // `unknown`: the backups of no known origin; `others`: whether the selection holds
    // more (then they can be skipped, else only cancelled). True: restore them into a
    // chosen folder.
    static bool askRestoreUnknown(const QStringList &unknown, bool others);
    // The message of the restore folder panel.
    static QString restorePanelMessage();
};
