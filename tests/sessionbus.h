// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A session bus of the test's own (dbus-daemon), open to every user, so a child run as
// another user can reach it too. The daemon ends with the object.
class PrivateSessionBus final
{
public:
    // Writes a configuration, starts the daemon and connects to the address it prints. A step that
    // fails returns early and leaves m_connection unconnected, so callers learn of it through
    // isValid().
    PrivateSessionBus()
    {
        if (!m_folder.isValid())
            return;
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // The socket goes to /tmp because the temporary folder is open to its owner only, and
        // another user could not reach a socket inside it. The policy lets every user connect and
        // any name be owned, which is what allows the fakes to take the desktop's service names.
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\" "
                   "eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        // With --nofork the daemon stays the very process that QProcess started, so the destructor
        // can end it. --print-address=1 sends the chosen address to standard output, where it is
        // read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(10000))
            return;
        // Output may come in pieces, so this waits for a whole line. It gives up when the daemon
        // ends or stays silent for ten seconds; with nothing printed the address is empty and no
        // connection is tried.
        while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running)
            if (!m_daemon.waitForReadyRead(10000))
                break;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (m_address.isEmpty())
            return;
        // The connection name is a key in a table that Qt keeps for the whole process. A second
        // PrivateSessionBus alive at the same time would get the first one's connection back, so a
        // process may have only one at a time.
        m_connection = QDBusConnection::connectToBus(m_address, QStringLiteral("test-session-bus"));
    }
    // Drops the name from Qt's table, so that a later object can use it again, then asks the
    // daemon to end. If that takes more than five seconds it is killed, and the last wait collects
    // the ended process before QProcess is destroyed.
    ~PrivateSessionBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("test-session-bus"));
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(5000);
            }
        }
    }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isValid() const { return m_connection.isConnected(); }
    // For the children's DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return m_address; }
    // The test's own connection to it.
    QDBusConnection connection() const { return m_connection; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    // An empty name gives an unconnected connection, so isValid() is false until the constructor
    // has reached its end.
    QDBusConnection m_connection{QString()};
};

// An object on a bus that answers the calls given as a table (method → reply
// arguments) and records each call's arguments; Properties.Get/GetAll are answered from
// `properties`. Registered under a service name, as the desktop's own would be.
class FakeBusObject : public QDBusVirtualObject
{
public:
    // The object is registered before the service name, so whoever sees the name appear finds the
    // object in place; if the path cannot be had, the name is not asked for. The name belongs to
    // the connection and is not given up when the object goes: a test that needs it free again
    // must unregister it.
    FakeBusObject(QDBusConnection connection, const QString &service, const QString &path, QString introspection)
        : m_connection(connection), m_introspection(std::move(introspection))
    {
        m_registered = m_connection.registerVirtualObject(path, this) && m_connection.registerService(service);
    }

    bool isRegistered() const { return m_registered; }
    // Looked up at each call, so a test may change it in between. A method without an entry gets
    // an empty reply, not an error.
    QMap<QString, QVariantList> replies;
    QVariantMap properties;
    // Each call's method and arguments, in order.
    QList<QPair<QString, QVariantList>> calls;

    // Gives the arguments in the order of arrival, or an empty list if the method was not called,
    // so a test can poll its size before taking the first.
    QList<QVariantList> callsTo(const QString &method) const
    {
        QList<QVariantList> found;
        for (const auto &call : calls)
            if (call.first == method)
                found << call.second;
        return found;
    }

    QString introspect(const QString &) const override { return m_introspection; }

    // Sorts calls by interface: introspection and properties are answered here and not recorded,
    // and everything else is recorded and answered from the table by its method name alone,
    // whatever its interface. Returning true tells Qt that the message was dealt with, so it sends
    // no error of its own.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString member = message.member();
        // A virtual object answers its introspection itself.
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) {
            connection.send(message.createReply(
                QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
                               "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>") +
                introspect(message.path()) +
                QStringLiteral("<interface name=\"org.freedesktop.DBus.Properties\">"
                               "<method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" "
                               "direction=\"in\"/>"
                               "<arg type=\"v\" direction=\"out\"/></method></interface></node>")));
            return true;
        }
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            // Get carries an interface name and then a property name. Only the second is looked
            // up, so all interfaces share one set of properties. D-Bus wants the answer wrapped as
            // a variant, hence QDBusVariant. Members other than Get and GetAll, such as Set, get
            // an empty reply and change nothing.
            if (member == QLatin1String("Get"))
                connection.send(message.createReply(
                    QVariant::fromValue(QDBusVariant(properties.value(message.arguments().value(1).toString())))));
            else if (member == QLatin1String("GetAll"))
                connection.send(message.createReply(QVariant(properties)));
            else
                connection.send(message.createReply());
            return true;
        }
        // Recorded before the reply is sent, so a caller that has its answer can rely on finding
        // the call in the list.
        calls.append({member, message.arguments()});
        connection.send(message.createReply(replies.value(member)));
        return true;
    }

private:
    QDBusConnection m_connection;
    QString m_introspection;
    bool m_registered = false;
};

// The desktop's notification server, as far as senders see it.
class FakeNotificationServer final : public FakeBusObject
{
public:
    explicit FakeNotificationServer(QDBusConnection connection)
        : FakeBusObject(connection, QStringLiteral("org.freedesktop.Notifications"),
                        QStringLiteral("/org/freedesktop/Notifications"),
                        QStringLiteral("<interface name=\"org.freedesktop.Notifications\">"
                                       "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" "
                                       "direction=\"in\"/>"
                                       "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg "
                                       "type=\"s\" direction=\"in\"/>"
                                       "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/><arg "
                                       "type=\"i\" direction=\"in\"/>"
                                       "<arg type=\"u\" direction=\"out\"/></method>"
                                       "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>"
                                       "</interface>"))
    {
        // The id must be a quint32 to go out as the unsigned type declared above; a plain int
        // would be sent as a signed one. Every notification gets the same id, 1.
        replies.insert(QStringLiteral("Notify"), {QVariant::fromValue(quint32(1))});
        // Announces body text alone, so a sender that asks finds no support for actions or markup.
        replies.insert(QStringLiteral("GetCapabilities"), {QStringList{QStringLiteral("body")}});
    }
    // Summary and body of each notification shown.
    QList<QPair<QString, QString>> shown() const
    {
        QList<QPair<QString, QString>> texts;
        // Notify takes the application name, the id to replace, the icon, the summary and the body
        // in that order, so the texts are arguments 3 and 4.
        for (const QVariantList &arguments : callsTo(QStringLiteral("Notify")))
            texts.append({arguments.value(3).toString(), arguments.value(4).toString()});
        return texts;
    }
};

// A tray host's registry of StatusNotifierItems, with a host registered.
class FakeStatusNotifierWatcher final : public FakeBusObject
{
public:
    explicit FakeStatusNotifierWatcher(QDBusConnection connection)
        : FakeBusObject(
              connection, QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
              QStringLiteral("<interface name=\"org.kde.StatusNotifierWatcher\">"
                             "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>"
                             "<method name=\"RegisterStatusNotifierHost\"><arg type=\"s\" direction=\"in\"/></method>"
                             "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
                             "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
                             "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
                             "</interface>"))
    {
        // Tells an application that asks that a tray is there to show its item.
        properties.insert(QStringLiteral("IsStatusNotifierHostRegistered"), true);
        properties.insert(QStringLiteral("ProtocolVersion"), 0);
        // Stays empty even after items register, because the fake only records those calls;
        // items() reads them from the record.
        properties.insert(QStringLiteral("RegisteredStatusNotifierItems"), QStringList());
    }
    // The service names of the items registered so far.
    QStringList items() const
    {
        QStringList names;
        // An item that registers twice is listed twice.
        for (const QVariantList &arguments : callsTo(QStringLiteral("RegisterStatusNotifierItem")))
            names << arguments.value(0).toString();
        return names;
    }
};
