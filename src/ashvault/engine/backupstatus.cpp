// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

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

#include <atomic>

#include <sys/stat.h>
#include <sys/statfs.h>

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

// 0: not checked yet, 1: connected, 2: away.
std::atomic<int> g_backupDisk{0};

const QString kFileSystemField = QStringLiteral("FileSystem");
const QString kMountPointField = QStringLiteral("MountPoint");
// How many of the newest backups are looked for in a folder on another file system.
constexpr qsizetype kNewestLookedFor = 16;

// The file system holding the path: its kind and the id statfs(2) gives it. For ext2/3/4,
// btrfs, f2fs, jfs, nilfs2, bcachefs and zfs the id is made from the file system's own
// UUID, so it holds across reboots, replugging and a device that comes back under another
// name, where st_dev, the device's name and the mount's id all change. (xfs and hfsplus
// give the device number: should it change, the folder is recognised by its backups.)
std::optional<QString> fileSystemOf(const QByteArray &path)
{
    struct statfs fs = {};
    if (statfs(path.constData(), &fs) != 0)
        return std::nullopt;
    quint64 id = (quint64(quint32(fs.f_fsid.__val[0])) << 32) | quint32(fs.f_fsid.__val[1]);
    if (id == 0) {
        // A kind without an id: its device number, the best there is.
        struct stat st = {};
        if (stat(path.constData(), &st) != 0)
            return std::nullopt;
        id = quint64(st.st_dev);
    }
    return QStringLiteral("%1:%2").arg(quint64(fs.f_type), 0, 16).arg(id, 16, 16, QLatin1Char('0'));
}

// The path or, when it is missing, the nearest folder above it that exists.
QByteArray nearestExisting(QByteArray path)
{
    struct stat st = {};
    while (path.size() > 1 && stat(path.constData(), &st) != 0)
        path = folderOfPath(path);
    return path;
}

bool holdsANewestBackup(const QByteArray &folder, const QStringList &records)
{
    for (qsizetype i = records.size() - 1; i >= 0 && i >= records.size() - kNewestLookedFor; --i)
        if (const std::optional<QByteArray> item = BackupRecords::itemPath(folder, records.at(i));
            item && statItem(*item))
            return true;
    return false;
}
} // namespace

bool Ashvault::checkBackupDisk()
{
    const QByteArray folder = BackupRecords::folderPath();
    const QVariantMap noted = defaultDict(kBackupFolderDiskKey).value_or(QVariantMap());
    const QString notedSystem = noted.value(kFileSystemField).toString();
    const QStringList records = BackupRecords::backups();
    struct stat st = {};
    const bool folderThere = stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    const std::optional<QString> system = fileSystemOf(folderThere ? folder : nearestExisting(folder));
    bool connected = true;
    if (!system) {
        connected = records.isEmpty();
    } else if (*system != notedSystem) {
        if (!folderThere)
            // Made again by the next pass where nothing is recorded, or where its disk is
            // the one noted (the folder was removed, not its disk).
            connected = records.isEmpty() || notedSystem.isEmpty();
        else if (records.isEmpty() || holdsANewestBackup(folder, records)) {
            const QByteArray mountPoint =
                MountTable::mountOf(folder, MountTable::read()).value_or(MountTable::Mount()).mountPoint;
            if (!notedSystem.isEmpty())
                lw_log_level(LogNotice, QStringLiteral("the backup folder is on another disk now (%@, was %@)"),
                             *system, notedSystem);
            setDefaultDict(kBackupFolderDiskKey,
                           {{kFileSystemField, *system}, {kMountPointField, QFile::decodeName(mountPoint)}});
        } else {
            connected = false;
        }
    }
    const int state = connected ? 1 : 2;
    // Said when it changes; a first look that finds the disk there changes nothing.
    if (const int previous = g_backupDisk.exchange(state); previous != state && !(previous == 0 && connected)) {
        if (!connected)
            lw_log_level(LogWarning,
                         QStringLiteral("Warning: the disk that holds the backups is not connected (%@): backup "
                                        "paused"),
                         backupDiskMountPoint().isEmpty() ? QFile::decodeName(folder) : backupDiskMountPoint());
        else if (previous == 2)
            lw_log_level(LogNotice, QStringLiteral("the disk that holds the backups is connected again"));
        dispatch_async_main([] { notificationCenter->post(kBackupStatusChangedKey); });
    }
    return connected;
}

bool Ashvault::backupDiskAway() { return g_backupDisk.load() == 2; }

QString Ashvault::backupDiskMountPoint()
{
    return defaultDict(kBackupFolderDiskKey).value_or(QVariantMap()).value(kMountPointField).toString();
}

bool Ashvault::haveAPFS()
{
    // The volume that holds the Trash and the backup folder.
    // From the mount table: the window asks on every opening, and starting a tool for
    // it stalled the opening for tens of milliseconds on a busy machine. No mount has the
    // path's device for a nested btrfs subvolume: then the tool decides.
    if (const auto mount = MountTable::mountOf(QFile::encodeName(backupVolumePath()), MountTable::read()))
        return isPersistentLocalFileSystem(mount->type);
    qint64 status = -1;
    const std::optional<QString> output =
        runAsTaskWithTerminationStatus({QStringLiteral("/usr/bin/findmnt"), QStringLiteral("-n"), QStringLiteral("-o"),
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
