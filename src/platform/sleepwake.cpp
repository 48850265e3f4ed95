// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sleepwake.h"

#include "notificationcenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QMutex>
#include <QObject>

namespace {

class SleepWakeListener final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public Q_SLOTS:
    void prepareForSleep(bool goingToSleep)
    {
        NotificationCenter::workspaceCenter()->post(goingToSleep ? NSWorkspaceWillSleepNotification
                                                                 : NSWorkspaceDidWakeNotification);
    }
};

QBasicMutex g_startMutex;
bool g_started = false;
bool g_connected = false;

} // namespace

bool startSleepWakeNotifications()
{
    QMutexLocker lock(&g_startMutex);
    if (g_started)
        return g_connected;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    g_started = true;
    // By its address, as libdbus would find it: asking libdbus for "the system bus"
    // would make it read and keep every bus address now, the session bus's included.
    const QString address =
        qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral("unix:path=/var/run/dbus/system_bus_socket"));
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("ashvault-sleepwake"));
    if (!bus.isConnected())
        return false;
    // Owned by the application object, so the signal arrives on the main thread.
    auto *listener = new SleepWakeListener;
    listener->moveToThread(app->thread());
    listener->setParent(app);
    g_connected = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                              listener, SLOT(prepareForSleep(bool)));
    return g_connected;
}

#include "sleepwake.moc"
