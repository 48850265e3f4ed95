#include "desktopnotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusError>
#include <QHash>
#include <QObject>
#include <QPointer>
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
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The actions of the notifications shown, by the id the server gave each, until it is closed.
class ActionListener final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QHash<quint32, QList<Action>> pending;
    // Sent, the server's id not known yet; replies come in the order of the calls.
    QList<QList<Action>> sent;

public Q_SLOTS:
    void notified(uint id)
    {
        if (!sent.isEmpty())
            pending.insert(id, sent.takeFirst());
    }
    void notFound()
    {
        if (!sent.isEmpty())
            sent.removeFirst();
    }
    void actionInvoked(uint id, const QString &key)
    {
        const QList<Action> actions = pending.value(id);
        bool isNumber = false;
        const qsizetype index = key == QLatin1String("default") ? 0 : key.toLongLong(&isNumber);
        if ((isNumber || key == QLatin1String("default")) && index >= 0 && index < actions.size() &&
            actions.at(index).invoked)
            actions.at(index).invoked();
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

QDBusMessage notifyCall(const QString &summary, const QString &body, const QStringList &actions)
{
    const Application &app = application();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!app.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), app.desktopEntry);
    call << app.name << quint32(0) << app.iconName << summary << escapedBody(body) << actions << hints << qint32(-1);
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
    QDBusConnection bus = QDBusConnection::sessionBus();
    ActionListener *listener = bus.isConnected() ? actionListener(bus) : nullptr;
    if (!listener)
        return;
    // Keys are the actions' places; "default" is a click on the notification itself.
    QStringList keys{QStringLiteral("default"), actions.isEmpty() ? QString() : actions.first().title};
    for (qsizetype i = 0; i < actions.size(); ++i)
        keys << QString::number(i) << actions.at(i).title;
    // The id comes with the reply, read when it arrives (before any signal sent after it):
    // nothing waits for the server.
    QDBusMessage call = notifyCall(summary, body, keys);
    listener->sent.append(actions);
    bus.callWithCallback(call, listener, SLOT(notified(uint)), SLOT(notFound()));
}

} // namespace DesktopNotifications

#include "desktopnotifications.moc"
