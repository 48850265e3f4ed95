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

    void aButtonChosenOnTheServerIsHeardOnce()
    {
        FakeNotificationServer server(m_bus->connection());
        QVERIFY(server.isRegistered());
        QStringList heard;
        DesktopNotifications::show(
            QStringLiteral("Trash emptied"), QStringLiteral("12 items"),
            {{QStringLiteral("undo"), QStringLiteral("Undo")}, {QStringLiteral("show"), QStringLiteral("Show")}},
            [&heard](const QString &key) { heard << key; });
        QTRY_COMPARE_WITH_TIMEOUT(server.callsTo(QStringLiteral("Notify")).size(), 1, 10000);
        QCOMPARE(server.callsTo(QStringLiteral("Notify")).first().at(5).toStringList(),
                 (QStringList{"undo", "Undo", "show", "Show"}));
        const auto signal = [this](const QString &name, const QVariantList &arguments) {
            QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                              QStringLiteral("org.freedesktop.Notifications"), name);
            message.setArguments(arguments);
            QVERIFY(m_bus->connection().send(message));
        };
        // Another notification's button is not this one's.
        signal(QStringLiteral("ActionInvoked"), {2u, QStringLiteral("undo")});
        // The id arrives with the reply; the server's signal may come only after it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                signal(QStringLiteral("ActionInvoked"), {1u, QStringLiteral("undo")});
                QCoreApplication::processEvents();
                return !heard.isEmpty();
            }(),
            10000);
        signal(QStringLiteral("ActionInvoked"), {1u, QStringLiteral("show")});
        QCoreApplication::processEvents();
        QCOMPARE(heard, QStringList{QStringLiteral("undo")});

        // News that grew take the place of the notification of the same tag.
        for (int i = 0; i < 2; ++i)
            DesktopNotifications::show(QStringLiteral("Trash emptied"), QString::number(i), {}, {},
                                       QStringLiteral("t"));
        QTRY_COMPARE_WITH_TIMEOUT(server.callsTo(QStringLiteral("Notify")).size(), 3, 10000);
        QCOMPARE(server.callsTo(QStringLiteral("Notify")).at(1).at(1).toUInt(), 0u);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                DesktopNotifications::show(QStringLiteral("Trash emptied"), QStringLiteral("more"), {}, {},
                                           QStringLiteral("t"));
                QCoreApplication::processEvents();
                return server.callsTo(QStringLiteral("Notify")).last().at(1).toUInt() == 1u;
            }(),
            10000);
    }

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
};

ASHVAULT_TEST_MAIN(TestDesktopNotifications)
#include "tst_desktopnotifications.moc"
