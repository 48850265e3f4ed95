// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Notifications reach the desktop's server on the session bus as the protocol says, and
// sending never waits for a server that is not there.
#include "sessionbus.h"
#include "testmain.h"

#include <platform/desktopnotifications.h>

#include <QDBusConnectionInterface>
#include <QStandardPaths>

#include <memory>

class TestDesktopNotifications : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY(m_bus->isValid());
        // The process's own session bus is the private one from here on.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        DesktopNotifications::setApplication(QStringLiteral("Ashvault"), QStringLiteral("io.ashvault.Ashvault"),
                                             QStringLiteral("io.ashvault.Ashvault"));
    }

    void withoutAServerNothingWaitsOrFails()
    {
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.Notifications")));
        DesktopNotifications::show(QStringLiteral("nobody listens"), QStringLiteral("fine"));
        // A server that comes later gets only what is sent from then on.
        FakeNotificationServer server(m_bus->connection());
        QVERIFY(server.isRegistered());
        DesktopNotifications::show(QStringLiteral("after"), QStringLiteral("listened to"));
        QTRY_COMPARE_WITH_TIMEOUT(server.shown().size(), 1, 10000);
        QCOMPARE(server.shown().first().first, QStringLiteral("after"));
    }

    void aNotificationCarriesTheApplicationAndPlainText()
    {
        FakeNotificationServer server(m_bus->connection());
        QVERIFY(server.isRegistered());
        DesktopNotifications::show(QStringLiteral("Could not back up “a<b>.txt”"),
                                   QStringLiteral("Permission denied & more <i>"));
        QTRY_COMPARE_WITH_TIMEOUT(server.callsTo(QStringLiteral("Notify")).size(), 1, 10000);
        const QVariantList arguments = server.callsTo(QStringLiteral("Notify")).first();
        QCOMPARE(arguments.size(), 8);
        QCOMPARE(arguments.at(0).toString(), QStringLiteral("Ashvault"));
        QCOMPARE(arguments.at(1).toUInt(), 0u); // a new notification, replacing none
        QCOMPARE(arguments.at(2).toString(), QStringLiteral("io.ashvault.Ashvault"));
        QCOMPARE(arguments.at(3).toString(), QStringLiteral("Could not back up “a<b>.txt”"));
        // The body may be read as markup: what would start it is escaped.
        QCOMPARE(arguments.at(4).toString(), QStringLiteral("Permission denied &amp; more &lt;i&gt;"));
        const QVariantMap hints = qdbus_cast<QVariantMap>(arguments.at(6));
        QCOMPARE(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("io.ashvault.Ashvault"));
        QCOMPARE(arguments.at(7).toInt(), -1); // the server's own timeout
    }

    void aClickRunsItsOwnAction_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("ran");
        QTest::newRow("first button") << 1u << "0"
                                      << "Open";
        QTest::newRow("second button") << 1u << "1"
                                       << "Show";
        QTest::newRow("the notification itself: the first") << 1u << "default"
                                                            << "Open";
        QTest::newRow("no such button") << 1u << "7"
                                        << "";
        QTest::newRow("another notification's") << 2u << "0"
                                                << "";
    }

    void aClickRunsItsOwnAction()
    {
        QFETCH(quint32, id);
        QFETCH(QString, key);
        QFETCH(QString, ran);
        FakeNotificationServer server(m_bus->connection());
        QVERIFY(server.isRegistered());
        // What each row's buttons did, kept by row: a previous row's notification may still answer.
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        const auto action = [this, row](const QString &name) {
            return DesktopNotifications::Action{name, [this, row, name] { m_runs[row] << name; }};
        };
        DesktopNotifications::show(QStringLiteral("Ashvault is running"), QStringLiteral("in the background"),
                                   {action("Open"), action("Show"), action("End")});
        QTRY_COMPARE_WITH_TIMEOUT(server.callsTo(QStringLiteral("Notify")).size(), 1, 10000);
        const QStringList actions = server.callsTo(QStringLiteral("Notify")).first().at(5).toStringList();
        QCOMPARE(actions, (QStringList{"default", "Open", "0", "Open", "1", "Show", "2", "End"}));
        const auto invoke = [this](quint32 notification, const QString &button) {
            QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                              QStringLiteral("org.freedesktop.Notifications"),
                                                              QStringLiteral("ActionInvoked"));
            message << notification << button;
            return m_bus->connection().send(message);
        };
        // The server's reply and its signals arrive in the order it sent them; the last button
        // marks when the click under test has been handled.
        QVERIFY(invoke(id, key));
        // A button runs once; until one ran, the notification's buttons stay.
        QTRY_VERIFY_WITH_TIMEOUT(ran.isEmpty() ? invoke(1, QStringLiteral("2")) && m_runs.value(row).contains("End")
                                               : invoke(id, key) && !m_runs.value(row).isEmpty(),
                                 10000);
        QCOMPARE(m_runs.value(row).first(), ran.isEmpty() ? QStringLiteral("End") : ran);
    }

    void aButtonChosenOnTheServerIsHeardOnce()
    {
        FakeNotificationServer server(m_bus->connection());
        QVERIFY(server.isRegistered());
        QStringList heard;
        DesktopNotifications::show(QStringLiteral("Trash emptied"), QStringLiteral("12 items"),
                                   {{QStringLiteral("Undo"), [&heard] { heard << QStringLiteral("undo"); }},
                                    {QStringLiteral("Show"), [&heard] { heard << QStringLiteral("show"); }, true}});
        QTRY_COMPARE_WITH_TIMEOUT(server.callsTo(QStringLiteral("Notify")).size(), 1, 10000);
        QCOMPARE(server.callsTo(QStringLiteral("Notify")).first().at(5).toStringList(),
                 (QStringList{"default", "Show", "0", "Undo", "1", "Show"}));
        const auto signal = [this](const QString &name, const QVariantList &arguments) {
            QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                              QStringLiteral("org.freedesktop.Notifications"), name);
            message.setArguments(arguments);
            QVERIFY(m_bus->connection().send(message));
        };
        // Another notification's button is not this one's.
        signal(QStringLiteral("ActionInvoked"), {2u, QStringLiteral("0")});
        // The id arrives with the reply; the server's signal may come only after it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                signal(QStringLiteral("ActionInvoked"), {1u, QStringLiteral("0")});
                QCoreApplication::processEvents();
                return !heard.isEmpty();
            }(),
            10000);
        signal(QStringLiteral("ActionInvoked"), {1u, QStringLiteral("1")});
        QCoreApplication::processEvents();
        QCOMPARE(heard, QStringList{QStringLiteral("undo")});

        // News that grew take the place of the notification of the same tag.
        for (int i = 0; i < 2; ++i)
            DesktopNotifications::show(QStringLiteral("Trash emptied"), QString::number(i), {}, QStringLiteral("t"));
        QTRY_COMPARE_WITH_TIMEOUT(server.callsTo(QStringLiteral("Notify")).size(), 3, 10000);
        QCOMPARE(server.callsTo(QStringLiteral("Notify")).at(1).at(1).toUInt(), 0u);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                DesktopNotifications::show(QStringLiteral("Trash emptied"), QStringLiteral("more"), {},
                                           QStringLiteral("t"));
                QCoreApplication::processEvents();
                return server.callsTo(QStringLiteral("Notify")).last().at(1).toUInt() == 1u;
            }(),
            10000);
    }

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    QHash<QString, QStringList> m_runs;
};

ASHVAULT_TEST_MAIN(TestDesktopNotifications)
#include "tst_desktopnotifications.moc"
