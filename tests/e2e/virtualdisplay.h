// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A virtual X display of the test's own for the real binary's windows (never :0).

#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <unistd.h>

inline bool haveTool(const char *name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

// A virtual display (Xvfb) for the test's children; ends with the object. The number is
// chosen here, away from :0 and from any display with a lock, a socket file or an
// abstract socket (another server in another /tmp still answers on that one), and the
// display is used only once a client has connected to it.
class VirtualDisplay final
{
public:
    VirtualDisplay()
    {
        QByteArray sockets;
        if (QFile table(QStringLiteral("/proc/net/unix")); table.open(QIODevice::ReadOnly))
            sockets = table.readAll();
        int tries = 0;
        for (int number = 90 + getpid() % 50; number < 400 && tries < 4; ++number) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) || QFile::exists(socket) ||
                sockets.contains(('@' + socket + '\n').toLatin1()))
                continue;
            ++tries;
            if (start(number))
                return;
            stop();
        }
    }
    ~VirtualDisplay() { stop(); }
    QString display() const { return m_display; }
    // This process's environment with Qt's X11 platform on this display, for the app and
    // the X tools a test runs against it.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        return environment;
    }

private:
    bool start(int number)
    {
        const QString display = QStringLiteral(":%1").arg(number);
        m_server.start(QStringLiteral("Xvfb"),
                       {display, QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-noreset"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return false;
        // The number is written once the server accepts connections.
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running)
            if (!m_server.waitForReadyRead(20000))
                break;
        if (QString::fromLatin1(m_server.readLine()).trimmed() != QString::number(number))
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        if (haveTool("xdpyinfo") && runProcess(QStringLiteral("xdpyinfo"), {}, environment, 20000).exitCode != 0)
            return false;
        m_display = display;
        return true;
    }
    void stop()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(10000)) {
                m_server.kill();
                m_server.waitForFinished(5000);
            }
        }
    }

    QProcess m_server;
    QString m_display;
};
