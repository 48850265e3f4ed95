// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "trashdisks.h"

#include "ashvault.h"
#include "keys.h"

#include <lumakit/core/defaults.h>
#include <platform/standardfolders.h>
#include <platform/trash.h>

#include <QFile>
#include <QSet>

#include <unistd.h>

namespace TrashDisks {
namespace {
// Choices and offers are both stored under this text, so every reader and writer has to convert
// the mount point here for its entries to be found again.
QString keyOf(const QByteArray &mountPoint) { return QFile::decodeName(mountPoint); }
} // namespace

// Lists each device once, under the first mount in `mounts` that passes the checks; the device
// holding the user's data folder is left out.
QList<Disk> find(const QList<MountTable::Mount> &mounts, bool withoutTrash)
{
    QList<Disk> disks;
    const std::optional<MountTable::Mount> home =
        MountTable::mountOf(QFile::encodeName(StandardFolders::dataHome()), mounts);
    const QVariantMap choices = defaultDict(kTrashDisksKey).value_or(QVariantMap());
    QSet<QByteArray> devices;
    if (home)
        devices.insert(home->device);
    for (const MountTable::Mount &mount : mounts) {
        // A mount skipped for being read-only or of an unsuitable type does not record its device,
        // so a later, writable mount of the same device can still be listed.
        if (mount.readOnly || !Ashvault::isPersistentLocalFileSystem(mount.type) || devices.contains(mount.device))
            continue;
        devices.insert(mount.device);
        Disk disk;
        disk.mount = mount;
        disk.removable = MountTable::isRemovable(mount);
        disk.trashes = Trash::trashFoldersOfTopDir(mount.mountPoint, getuid());
        const auto choice = choices.constFind(keyOf(mount.mountPoint));
        disk.chosen = choice != choices.cend();
        // A stored choice wins either way; without one, fixed disks are covered and removable ones
        // are not.
        disk.covered = disk.chosen ? choice.value().toInt() != 0 : !disk.removable;
        if (!disk.trashes.isEmpty() || withoutTrash)
            disks << disk;
    }
    return disks;
}

// The home Trash carries an empty mount point, unlike the sources of other disks.
QList<Source> home()
{
    const QByteArray trash = QFile::encodeName(StandardFolders::trashFolder());
    if (!Trash::trashContentsAreUsable(trash, getuid()))
        return {};
    return {Source{trash, {}}};
}

// The home Trash, when usable, comes first; a covered disk adds one source for each of its trash
// folders.
QList<Source> sources(const QList<MountTable::Mount> &mounts)
{
    QList<Source> list = home();
    for (const Disk &disk : find(mounts))
        if (disk.covered)
            for (const QByteArray &trash : disk.trashes)
                list << Source{trash, disk.mount.mountPoint};
    return list;
}

// The whole dictionary is read, changed and written back, which keeps the other disks' choices. A
// refusal is stored as 0 rather than removed, so find() still sees it as chosen.
void setCovered(const QByteArray &mountPoint, bool covered)
{
    QVariantMap choices = defaultDict(kTrashDisksKey).value_or(QVariantMap());
    choices.insert(keyOf(mountPoint), covered ? 1 : 0);
    setDefaultDict(kTrashDisksKey, choices);
}

bool wasOffered(const QByteArray &mountPoint)
{
    return defaultArray(kTrashDisksOfferedKey).value_or(QVariantList()).contains(keyOf(mountPoint));
}

void setOffered(const QByteArray &mountPoint)
{
    QVariantList offered = defaultArray(kTrashDisksOfferedKey).value_or(QVariantList());
    // Written only when the disk is new to the list, so repeated calls add no duplicates.
    if (!offered.contains(keyOf(mountPoint)))
        setDefaultArray(kTrashDisksOfferedKey, offered << keyOf(mountPoint));
}

} // namespace TrashDisks
