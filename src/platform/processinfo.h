// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Facts about this process and its host that never change while it runs.
class ProcessInfo final
{
public:
    static ProcessInfo *processInfo();

    QStringList arguments() const;
    qint64 processIdentifier() const;
    QString hostName() const;
    QString operatingSystemVersionString() const;
};

// Stand-in for the desktop's shared file manager; it holds no state.
class FileManager final
{
public:
    static FileManager *defaultManager();
};
