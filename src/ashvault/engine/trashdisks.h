// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <platform/mounttable.h>

#include <QByteArray>
#include <QList>
#include <QString>

// The Trashes of the disks other than the home one: a file deleted on a second disk or a
// USB drive goes to that disk's own Trash ("TOP/.Trash/UID" or "TOP/.Trash-UID"). Each
// disk is covered or not by the user's choice, kept in "TrashDisks" (mount point →
// 1/0); without one, fixed disks are covered and removable ones are not.
namespace TrashDisks {

// One Trash the backup pass covers.
struct Source
{
    QByteArray root;   // the trash folder (holding files/ and info/)
    QByteArray topDir; // the disk's top folder; empty for the home Trash
    QByteArray files() const { return root + "/files"; }
};

struct Disk
{
    MountTable::Mount mount;
    bool removable = false;
    QList<QByteArray> trashes; // those of the user, valid and existing
    bool covered = false;      // the user's choice, else the default
    bool chosen = false;       // the user has chosen
};

// The mounted disks of persistent local kinds other than the home Trash's, each once (a
// disk mounted twice counts at its first mount point), with the user's trashes on them;
// disks without one are listed too when `withoutTrash` (the settings page shows them).
QList<Disk> find(const QList<MountTable::Mount> &mounts, bool withoutTrash = false);

// The home Trash, while its "files" and "info" may be used (Trash::trashContentsAreUsable,
// as for the disks' trashes by find()); else nothing.
QList<Source> home();

// The home Trash, then the trashes of the covered disks.
QList<Source> sources(const QList<MountTable::Mount> &mounts);

void setCovered(const QByteArray &mountPoint, bool covered);

// Removable disks whose Trash the user was told about (once each).
bool wasOffered(const QByteArray &mountPoint);
void setOffered(const QByteArray &mountPoint);

} // namespace TrashDisks
