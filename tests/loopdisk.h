// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "testsupport.h"

#include <QDir>
#include <QString>

#include <sched.h>
#include <sys/mount.h>

// A small ext4 file system of its own, loop-mounted at a folder for the test's life
// (as root; where mounting is refused, skipReason() says why).
class LoopDisk final
{
public:
    LoopDisk(const QString &mountPoint, int mebibytes, const QStringList &mkfsOptions = {})
        : m_mountPoint(mountPoint), m_image(mountPoint + ".img")
    {
        // Mounts of this test (and the programs it starts) stay its own: the apps of tests
        // running beside it would otherwise see the disk, and back up its Trash. Only the
        // calling thread moves, and the threads it starts later: make the first disk before
        // any other thread that must see it.
        static const bool isolated =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        Q_UNUSED(isolated);
        QDir().mkpath(mountPoint);
        if (runProcess("truncate", {"-s", QString::number(mebibytes) + "M", m_image}).exitCode != 0 ||
            runProcess("/sbin/mkfs.ext4", QStringList{"-q", "-F"} + mkfsOptions + QStringList{m_image}).exitCode != 0) {
            m_skipReason = "cannot make an ext4 image here (mkfs.ext4 missing)";
            return;
        }
        if (!mount()) {
            m_skipReason = "mounting a loop image is not permitted here";
            return;
        }
        QDir(mountPoint).rmdir("lost+found");
    }
    ~LoopDisk()
    {
        unmount();
        QFile::remove(m_image);
    }
    LoopDisk(const LoopDisk &) = delete;
    LoopDisk &operator=(const LoopDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_mountPoint; }
    QByteArray bytes() const { return QFile::encodeName(m_mountPoint); }
    // Mounts the image again (after unmount()), as a disk plugged in again comes back.
    bool mount()
    {
        if (!m_mounted)
            m_mounted = runProcess("mount", {"-o", "loop", m_image, m_mountPoint}).exitCode == 0;
        return m_mounted;
    }
    void unmount()
    {
        if (m_mounted)
            runProcess("umount", {"-l", m_mountPoint});
        m_mounted = false;
    }

private:
    QString m_mountPoint;
    QString m_image;
    QString m_skipReason;
    bool m_mounted = false;
};
