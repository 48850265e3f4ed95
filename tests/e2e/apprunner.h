// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "testsupport.h"

#include <platform/propertylist.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

// The real ashvault binary, started in this test process's temporary home.
class AppRunner final
{
public:
    ~AppRunner()
    {
        // A test that returns early at a failed check still leaves no application running behind
        // it.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The build tree's program unless another is named (an installed one).
    void start(const QStringList &arguments = {}, const QString &program = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program.isEmpty() ? buildDirectory() + "/bin/ashvault" : program, arguments);
        QVERIFY(m_process.waitForStarted(10000));
    }

    // Sends SIGTERM and waits for the exit; returns the exit code (-1 on a crash).
    int terminate()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        // -2 means it was still running after 20 seconds; the destructor then kills it.
        if (!m_process.waitForFinished(20000))
            return -2;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    QProcess &process() { return m_process; }

    static QString dataHome() { return qEnvironmentVariable("XDG_DATA_HOME"); }
    static QString backupFolder() { return dataHome() + "/Ashvault"; }
    static QString trashFiles() { return dataHome() + "/Trash/files"; }
    static QString prefsFile() { return qEnvironmentVariable("XDG_CONFIG_HOME") + "/io.ashvault.Ashvault.plist"; }

    static QVariantMap readPrefs()
    {
        QFile file(prefsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A missing or unreadable file gives an empty map, so callers can look up keys without
        // checking first.
        return propertyListFromData(file.readAll()).value_or(QVariant()).toMap();
    }

    // Replaces the whole file: settings not in the map are gone afterwards.
    static void writePrefs(const QVariantMap &values)
    {
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
        QFile file(prefsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(propertyListXMLData(values));
    }

private:
    QProcess m_process;
};
