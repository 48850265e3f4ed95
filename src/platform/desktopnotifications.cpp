// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktopnotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

namespace DesktopNotifications {
namespace {
struct Application
{
    QString name;
    QString desktopEntry;
    QString iconName;
};
Application &application()
{
    static Application shared;
    return shared;
}
// Servers may read a little markup in the body; the three characters that start it are escaped.
QString escapedBody(const QString &body)
{
    QString escaped = body;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage notifyCall(const QString &summary, const QString &body, const QStringList &actions, uint replacing = 0)
{
    const Application &app = application();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!app.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), app.desktopEntry);
    call << app.name << quint32(replacing) << app.iconName << summary << escapedBody(body) << actions << hints
         << qint32(-1);
    return call;
}

// The notifications with buttons still shown, by the id the server gave each, and what
// their buttons do; the server's signals come here.
class ActionListener final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QHash<uint, QList<Action>> pending;
    QHash<QString, uint> shownWithTag; // the latest notification of each tag

public Q_SLOTS:
    // Keys are the actions' places; "default" is a click on the notification itself.
    void actionInvoked(uint id, const QString &key)
    {
        const QList<Action> actions = pending.value(id);
        qsizetype index = -1;
        if (key == QLatin1String("default")) {
            const auto marked =
                std::find_if(actions.cbegin(), actions.cend(), [](const Action &a) { return a.onClick; });
            index = marked == actions.cend() ? 0 : marked - actions.cbegin();
        } else {
            bool isNumber = false;
            index = key.toLongLong(&isNumber);
            if (!isNumber)
                index = -1;
        }
        // At most once: a second click (or a server that repeats itself) does nothing.
        if (index >= 0 && index < actions.size() && actions.at(index).invoked) {
            pending.remove(id);
            actions.at(index).invoked();
        }
    }
    void notificationClosed(uint id, uint) { pending.remove(id); }
};

// Made on first use, listening on the session bus; lives with the application object.
ActionListener *actionListener(QDBusConnection &bus)
{
    static QPointer<ActionListener> listener;
    if (!listener && QCoreApplication::instance()) {
        listener = new ActionListener(QCoreApplication::instance());
        bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), listener,
                    SLOT(actionInvoked(uint, QString)));
        bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), listener,
                    SLOT(notificationClosed(uint, uint)));
    }
    return listener;
}
} // namespace

void setApplication(const QString &appName, const QString &desktopEntry, const QString &iconName)
{
    application() = {appName, desktopEntry, iconName};
}

void show(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Sent without waiting for the reply: a missing server only costs an error reply, dropped.
    bus.send(notifyCall(summary, body, {}));
}

void show(const QString &summary, const QString &body, const QList<Action> &actions, const QString &tag)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ActionListener *listener = bus.isConnected() ? actionListener(bus) : nullptr;
    if (!listener)
        return;
    QStringList keys;
    if (!actions.isEmpty()) {
        const auto marked = std::find_if(actions.cbegin(), actions.cend(), [](const Action &a) { return a.onClick; });
        keys << QStringLiteral("default") << (marked == actions.cend() ? actions.first() : *marked).title;
    }
    for (qsizetype i = 0; i < actions.size(); ++i)
        keys << QString::number(i) << actions.at(i).title;
    const uint replacing = tag.isEmpty() ? 0 : listener->shownWithTag.value(tag);
    listener->pending.remove(replacing);
    // The reply (the id the buttons' signals carry) comes back later; nothing waits for it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(notifyCall(summary, body, keys, replacing)), listener);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, listener,
                     [listener, tag, actions](QDBusPendingCallWatcher *call) {
                         const QDBusPendingReply<uint> reply = *call;
                         if (!reply.isError()) {
                             listener->pending.insert(reply.value(), actions);
                             if (!tag.isEmpty())
                                 listener->shownWithTag.insert(tag, reply.value());
                         }
                         call->deleteLater();
                     });
}

} // namespace DesktopNotifications

#include "desktopnotifications.moc"
