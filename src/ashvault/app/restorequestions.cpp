#include "restorequestions.h"

#include "shownnames.h"

#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/restoration.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/widgets/alert.h>

RestoreQuestions::KeepBothAnswer RestoreQuestions::askKeepBoth(const QByteArray &backupFolder, const QStringList &taken)
{
    const QByteArray first = *Restoration::originalLocation(taken.first());
    const QByteArray folder = folderOfPath(first);
    const std::optional<QByteArray> source = BackupRecords::itemPath(backupFolder, taken.first());
    const std::optional<ItemStat> sourceStat = source ? statItem(*source) : std::nullopt;
    const QString example = breakable(shownName(nameFromBytes(Restoration::keepBothName(
        folder, nameOfPath(first), sourceStat && sourceStat->type == ItemStat::Type::Directory))));
    const QString title =
        taken.size() == 1
            ? tr("An item named “%1” already exists in “%2”.")
                  .arg(breakable(shownName(nameFromBytes(nameOfPath(first)))), breakable(shownPath(folder)))
            : tr("%1 of the selected backups have an item of the same name where they were.").arg(taken.size());
    const QString message = taken.size() == 1
                                ? tr("Ashvault never replaces an item. Keep Both restores the backup beside it "
                                     "under a new name "
                                     "such as “%1”; Choose Folder… restores it into a folder of your choice.")
                                      .arg(example)
                                : tr("Ashvault never replaces an item. Keep Both restores those backups beside "
                                     "them under new "
                                     "names such as “%1”; Choose Folder… restores them into a folder of your "
                                     "choice. The others "
                                     "go back where they were.")
                                      .arg(example);
    const int answer = alert(title, message, tr("Keep Both"), tr("Choose Folder…"), tr("Cancel"));
    if (answer == AlertFirstButton)
        return KeepBothAnswer::KeepBoth;
    if (answer == AlertSecondButton)
        return KeepBothAnswer::ChooseFolder;
    return KeepBothAnswer::Cancel;
}

bool RestoreQuestions::askRestoreUnknown(const QStringList &unknown, bool others)
{
    const QString title =
        unknown.size() == 1
            ? tr("Where “%1” was before it was trashed is not known.")
                  .arg(breakable(shownName(nameFromBytes(Restoration::restoredName(unknown.first())))))
            : tr("Where %1 of the selected backups were before they were trashed is not known.").arg(unknown.size());
    const QString message = unknown.size() == 1 ? tr("The Trash did not say where it came from. You can restore it "
                                                     "into a folder of your choice.")
                                                : tr("The Trash did not say where they came from. You can restore "
                                                     "them into a folder of your choice.");
    return alert(title, message, tr("Restore To…"), others ? tr("Skip") : tr("Cancel")) == AlertFirstButton;
}

QString RestoreQuestions::restorePanelMessage()
{
    return QStringLiteral("Please select a folder to restore/copy the selected backups to:");
}
