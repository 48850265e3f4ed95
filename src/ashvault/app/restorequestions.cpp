// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "restorequestions.h"

#include "shownnames.h"

#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/restoration.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/widgets/alert.h>

// Works out where a backup would land and words the alerts shown when that place is taken or not
// known. Both askKeepBoth() and its list of clashing names rely on targetOf(), so the question
// speaks of the same paths that it resolves. An empty intoFolder means throughout that backups go
// back where they were. Nothing is copied or changed here: the answers are only returned to the
// caller.
QByteArray RestoreQuestions::targetOf(const QString &record, const QByteArray &intoFolder)
{
    if (!intoFolder.isEmpty())
        return joinedPath(intoFolder, Restoration::restoredName(record));
    return Restoration::originalLocation(record).value_or(QByteArray());
}

RestoreQuestions::KeepBothAnswer RestoreQuestions::askKeepBoth(const QByteArray &backupFolder, const QStringList &taken,
                                                               const QByteArray &intoFolder)
{
    // The list must hold at least one record, as first() is called without a check. The first one
    // also supplies the example name in the question for several.
    const QByteArray first = targetOf(taken.first(), intoFolder);
    const QByteArray folder = folderOfPath(first);
    const std::optional<QByteArray> source = BackupRecords::itemPath(backupFolder, taken.first());
    // Whether the item is a folder is passed on to the naming. A record without a valid path, or
    // an item that cannot be examined, counts as not a folder.
    const std::optional<ItemStat> sourceStat = source ? statItem(*source) : std::nullopt;
    const QString example = breakable(shownName(nameFromBytes(Restoration::keepBothName(
        folder, nameOfPath(first), sourceStat && sourceStat->type == ItemStat::Type::Directory))));
    const QString firstName = breakable(shownName(nameFromBytes(nameOfPath(first))));
    QString title;
    QString message;
    if (taken.size() == 1) {
        title = tr("Keep both “%1”?").arg(firstName);
        // All values go into one arg() call, which fills the places in a single pass: a file name
        // that itself contains "%1" is shown as it is and not filled in again.
        message = tr("“%1” already exists in “%2”. Ashvault never replaces files or folders: Keep Both restores the "
                     "backup beside it as “%3”; Choose Folder… restores it into a folder of your choice.")
                      .arg(firstName, breakable(shownPath(folder)), example);
    } else {
        // The items that clash, by name; a long list is counted.
        constexpr qsizetype kListed = 5;
        QStringList names;
        // mid() stops at the end of a shorter list. With seven clashes five are named and "and 2
        // more" follows; with exactly five there is no such ending.
        for (const QString &record : taken.mid(0, kListed))
            names << tr("“%1”").arg(breakable(shownName(nameFromBytes(nameOfPath(targetOf(record, intoFolder))))));
        QString listed = names.join(tr(", "));
        if (taken.size() > kListed)
            listed = tr("%1 and %n more", nullptr, int(taken.size() - kListed)).arg(listed);
        title = tr("Keep both for %n backups?", nullptr, int(taken.size()));
        // Only the restore to former places promises that the others go back where they were; with
        // a chosen folder they go into that folder.
        message = intoFolder.isEmpty()
                      ? tr("Items of the same names already exist where these backups were: %1. Ashvault never "
                           "replaces files or folders: Keep Both restores the backups beside them under new names "
                           "such as “%2”; Choose Folder… restores them into a folder of your choice. The others go "
                           "back where they were.")
                            .arg(listed, example)
                      : tr("Items of the same names already exist in “%1”: %2. Ashvault never replaces files or "
                           "folders: Keep Both restores the backups beside them under new names such as “%3”; "
                           "Choose Folder… restores them into a folder of your choice.")
                            .arg(breakable(shownPath(intoFolder)), listed, example);
    }
    const int answer = alert(title, message, tr("Keep Both"), tr("Choose Folder…"), tr("Cancel"));
    if (answer == AlertFirstButton)
        return KeepBothAnswer::KeepBoth;
    if (answer == AlertSecondButton)
        return KeepBothAnswer::ChooseFolder;
    // Whatever is not one of the first two buttons counts as Cancel, so an unexpected answer
    // restores nothing.
    return KeepBothAnswer::Cancel;
}

// The name is shown only for a single backup; several are just counted.
bool RestoreQuestions::askRestoreUnknown(const QStringList &unknown, bool others)
{
    // The headline asks; the message says why it is asked.
    const QString title =
        unknown.size() == 1
            ? tr("Restore “%1” into a folder of your choice?")
                  .arg(breakable(shownName(nameFromBytes(Restoration::restoredName(unknown.first())))))
            : tr("Restore %n of the selected backups into a folder of your choice?", nullptr, int(unknown.size()));
    const QString message = unknown.size() == 1
                                ? tr("Where it was before it was trashed is not known: the Trash did not say.")
                                : tr("Where they were before they were trashed is not known: the Trash did not say.");
    // Skip and Cancel both return false. The caller has to tell them apart by the value it passed
    // as others.
    return alert(title, message, tr("Restore To…"), others ? tr("Skip") : tr("Cancel")) == AlertFirstButton;
}

QString RestoreQuestions::restorePanelMessage()
{
    return tr("Please select a folder to restore/copy the selected backups to:");
}
