// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;

// The process's mount table (/proc/self/mountinfo) and its changes.
namespace MountTable {

struct Mount
{
    QByteArray device;     // "major:minor"
    QByteArray mountPoint; // as the file system has it (escapes undone)
    QString type;          // "ext4", "btrfs", …
    QByteArray source;     // "/dev/sdb1", a server share, "tmpfs", …
    bool readOnly = false;
};

// The table's mounts in order (the later of two at one point is the one on top); empty
// when it cannot be read.
QList<Mount> read(const QByteArray &path = "/proc/self/mountinfo");
// One mountinfo line's mount; nullopt for a line that is not one.
std::optional<Mount> parseLine(const QByteArray &line);

// The mount a path lives on: the one whose device is the path's (the last such).
std::optional<Mount> mountOf(const QByteArray &path, const QList<Mount> &mounts);

// A disk a user takes away: its block device says it is removable (a USB stick, a card),
// or it is mounted where desktops mount such disks (/media, /run/media).
bool isRemovable(const Mount &mount);

// Whether the file system keeps its metadata in one ordered log, so that a sync of any
// file commits every entry made before it: xfs always, ext3/ext4 while the kernel runs a
// journal for the disk (an ext4 made without one has none).
bool keepsOneOrderedLog(const Mount &mount);

} // namespace MountTable

// Says when the mount table changes (a disk mounted or unmounted), on the thread that
// made it.
class MountWatcher final : public QObject
{
    Q_OBJECT
public:
    explicit MountWatcher(QObject *parent = nullptr, const QByteArray &path = "/proc/self/mountinfo");
    ~MountWatcher() override;

Q_SIGNALS:
    void changed();

private:
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
