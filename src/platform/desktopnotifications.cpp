#include "desktopnotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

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
constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";

// The actions of the notifications shown, by the server's id, until the user picks one
// or the notification closes.
class ActionListener final : public QObject
{
    Q_OBJECT
public:
    QHash<quint32, QList<Action>> shown;

    void listen(QDBusConnection bus)
    {
        if (m_listening)
            return;
        m_listening = true;
        const QString service = QString::fromLatin1(kService);
        const QString path = QString::fromLatin1(kPath);
        bus.connect(service, path, service, QStringLiteral("ActionInvoked"), this, SLOT(invoked(quint32, QString)));
        bus.connect(service, path, service, QStringLiteral("NotificationClosed"), this, SLOT(closed(quint32, quint32)));
    }

public Q_SLOTS:
    void invoked(quint32 id, const QString &key)
    {
        const QList<Action> actions = shown.take(id);
        for (const Action &action : actions)
            if (action.key == key && action.run)
                action.run();
    }
    void closed(quint32 id, quint32) { shown.remove(id); }

private:
    bool m_listening = false;
};

ActionListener &listener()
{
    static ActionListener *shared = new ActionListener; // lives as long as the bus connection
    return *shared;
}

QDBusMessage notifyCall(const QString &summary, const QString &body, const QList<Action> &actions)
{
    const Application &app = application();
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kService), QStringLiteral("Notify"));
    QVariantMap hints;
    if (!app.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), app.desktopEntry);
    QStringList pairs;
    for (const Action &action : actions)
        pairs << action.key << action.label;
    call << app.name << quint32(0) << app.iconName << summary << escapedBody(body) << pairs << hints << qint32(-1);
    return call;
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

void show(const QString &summary, const QString &body, const QList<Action> &actions)
{
    if (actions.isEmpty()) {
        show(summary, body);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    listener().listen(bus);
    // The reply names the notification the actions belong to; it is not waited for.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(notifyCall(summary, body, actions)), &listener());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &listener(),
                     [actions](QDBusPendingCallWatcher *call) {
                         const QDBusPendingReply<quint32> reply = *call;
                         if (reply.isValid())
                             listener().shown.insert(reply.value(), actions);
                         call->deleteLater();
                     });
}

} // namespace DesktopNotifications

#include "desktopnotifications.moc"
