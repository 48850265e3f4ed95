// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Sleep and wake from logind's PrepareForSleep signal, on a bus of the test's own that
// stands in for the system bus: posted on the workspace centre as will-sleep / did-wake,
// on the main thread, and only when logind (the name's owner) says so.
#include "sessionbus.h"
#include "testmain.h"

#include <platform/notificationcenter.h>
#include <platform/sleepwake.h>

#include <QDBusConnectionInterface>
#include <QStandardPaths>
#include <QThread>

class TestSleepWake final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void prepareForSleepIsPostedOnTheMainThread()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
        PrivateSessionBus bus;
        QVERIFY(bus.isValid());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());

        QStringList notes;
        NotificationCenter *workspace = NotificationCenter::workspaceCenter();
        const auto record = [&notes](const NotificationCenter::Notification &note) {
            QVERIFY(QThread::currentThread() == QCoreApplication::instance()->thread());
            notes << note.name;
        };
        const auto sleepToken = workspace->addObserver(NSWorkspaceWillSleepNotification, record);
        const auto wakeToken = workspace->addObserver(NSWorkspaceDidWakeNotification, record);
        QVERIFY(startSleepWakeNotifications());

        const auto prepare = [&bus](bool goingToSleep) {
            QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/login1",
                                                             "org.freedesktop.login1.Manager", "PrepareForSleep");
            signal << goingToSleep;
            QVERIFY(bus.connection().send(signal));
        };
        // Not logind yet: nobody owns its name, so the signal does not count.
        prepare(true);
        QVERIFY(bus.connection().interface()->registerService("org.freedesktop.login1").isValid());
        prepare(true);
        prepare(false);
        QTRY_COMPARE_WITH_TIMEOUT(notes.size(), 2, 10000);
        QCOMPARE(notes, (QStringList{NSWorkspaceWillSleepNotification, NSWorkspaceDidWakeNotification}));
        workspace->removeObserver(sleepToken);
        workspace->removeObserver(wakeToken);
    }
};

ASHVAULT_TEST_MAIN(TestSleepWake)
#include "tst_sleepwake.moc"
