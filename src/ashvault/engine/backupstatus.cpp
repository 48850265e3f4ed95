// The engine's on/off state, the checks that decide whether backup can work here,
// and the operations on the backup folder as a whole.
#include "ashvault.h"

#include "backuprecords.h"
#include "keys.h"
#include "settings.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/toolrunner.h>
#include <platform/mounttable.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>

#include <QFile>

#include <sys/stat.h>

bool Ashvault::isPersistentLocalFileSystem(const QString &type)
{
    static const QStringList persistent{"ext2", "ext3", "ext4",   "xfs",     "btrfs", "zfs",    "bcachefs",
                                        "f2fs", "jfs",  "nilfs2", "overlay", "apfs",  "hfsplus"};
    return persistent.contains(type.trimmed().toLower());
}

namespace {
// Where the backups really go: through a linked backup folder, or the data folder
// while the backup folder does not exist yet.
QString backupVolumePath()
{
    const QString folder = QFile::decodeName(BackupRecords::folderPath());
    return QFile::exists(folder) ? folder : StandardFolders::dataHome();
}

} // namespace

bool Ashvault::haveAPFS()
{
    // The volume that holds the Trash and the backup folder.
    // From the mount table: the window asks on every opening, and starting a tool for
    // it stalled the opening for tens of milliseconds on a busy machine. No mount has the
    // path's device for a nested btrfs subvolume: then the tool decides.
    if (const auto mount = MountTable::mountOf(QFile::encodeName(backupVolumePath()), MountTable::read()))
        return isPersistentLocalFileSystem(mount->type);
    qint64 status = -1;
    const std::optional<QString> output = runAsTaskWithTerminationStatus(
        {QStringLiteral("/usr/bin/findmnt"), QStringLiteral("-n"), QStringLiteral("-o"),
         QStringLiteral("FSTYPE"), QStringLiteral("-T"), backupVolumePath()},
        &status);
    if (!output || status != 0)
        return false;
    return isPersistentLocalFileSystem(output->section(QLatin1Char('\n'), 0, 0));
}

bool Ashvault::hasFullDiskAccess()
{
    // A desktop makes the Trash on its first deletion; so do we, before listing it.
    StandardFolders::ensureTrashFolders();
    return folderEntryNames(QFile::encodeName(StandardFolders::trashFilesFolder())).has_value();
}

void Ashvault::refreshStatus()
{
    if (Settings::backupStatus.isOn()) {
        QString why;
        if (!haveAPFS())
            why = QStringLiteral("the backup folder's volume is not a persistent local file system");
        else if (!hasFullDiskAccess())
            why = QStringLiteral("the Trash cannot be read");
        if (!why.isEmpty()) {
            lw_log_level(LogWarning, QStringLiteral("Warning: automatic backup switched off: %@"), why);
            Settings::backupStatus.set(false);
        }
    }
    notificationCenter->post(kBackupStatusChangedKey);
}

void Ashvault::toggleStatus()
{
    Settings::backupStatus.set(!Settings::backupStatus.isOn());
    refreshStatus();
}

Ashvault::BackupsTotal Ashvault::measureBackups()
{
    const QStringList names = BackupRecords::backups();
    const QByteArray folder = BackupRecords::folderPath();
    BackupsTotal total;
    total.count = quint64(names.size());
    total.bytes = BackupRecords::measuredBytes(folder, names);
    return total;
}

void Ashvault::_deleteAllBackups(std::function<void(int missing)> missing)
{
    // Only recorded backups go; what else lies in the folder stays.
    deleteBackups(BackupRecords::backups(), std::move(missing));
}

void Ashvault::deleteBackups(const QStringList &names, std::function<void(int missing)> done,
                             BackupRecords::RemovalProgress progress)
{
    dispatch_async_back([names, done = std::move(done), progress = std::move(progress)] {
        QList<std::optional<quint64>> freed;
        inFolderOrder([&] { freed = BackupRecords::removeBackupsNow(names, progress); });
        int missing = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (freed.at(i))
                lw_log_level(LogNotice, QStringLiteral("deleted backup: %@"), names.at(i));
            else
                ++missing;
        }
        dispatch_async_main([missing, done] {
            if (done)
                done(missing);
        });
    });
}
