// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "processinfo.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <unistd.h>

// Gives access to two shared objects, each built on first use, and answers questions about the
// process and host by asking Qt or the system on each call.
ProcessInfo *ProcessInfo::processInfo()
{
    static ProcessInfo info;
    return &info;
}

// Qt returns an empty list while no QCoreApplication exists.
QStringList ProcessInfo::arguments() const { return QCoreApplication::arguments(); }
qint64 ProcessInfo::processIdentifier() const { return qint64(getpid()); }
QString ProcessInfo::hostName() const { return QSysInfo::machineHostName(); }
QString ProcessInfo::operatingSystemVersionString() const { return QSysInfo::prettyProductName(); }

FileManager *FileManager::defaultManager()
{
    static FileManager manager;
    return &manager;
}
