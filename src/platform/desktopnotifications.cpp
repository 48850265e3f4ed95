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

// The notifications with buttons still shown, by the server's id, and what their
// buttons do; the server's signals come here.
class Actions final : public QObject
{
    Q_OBJECT
public:
    static Actions &instance()
    {
        static Actions *shared = new Actions;
        return *shared;
    }
    void listen(QDBusConnection bus)
    {
        if (m_listening)
            return;
        m_listening = bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                                  SLOT(actionInvoked(uint, QString))) &&
                      bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                                  SLOT(closed(uint, uint)));
    }
    QHash<uint, std::function<void(const QString &)>> pending;
    QHash<QString, uint> shownWithTag; // the latest notification of each tag

public Q_SLOTS:
    void actionInvoked(uint id, const QString &key)
    {
        if (const auto invoked = pending.take(id))
            invoked(key);
    }
    void closed(uint id, uint) { pending.remove(id); }

private:
    bool m_listening = false;
};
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

void show(const QString &summary, const QString &body, const QList<std::pair<QString, QString>> &actions,
          std::function<void(const QString &key)> invoked, const QString &tag)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QStringList pairs;
    for (const auto &[key, label] : actions)
        pairs << key << label;
    Actions &known = Actions::instance();
    known.listen(bus);
    // The reply (the id the buttons' signals carry) comes back later; nothing waits for it.
    const uint replacing = tag.isEmpty() ? 0 : known.shownWithTag.value(tag);
    known.pending.remove(replacing);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(notifyCall(summary, body, pairs, replacing)), &known);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &known,
                     [&known, tag, invoked = std::move(invoked)](QDBusPendingCallWatcher *call) {
                         const QDBusPendingReply<uint> reply = *call;
                         if (!reply.isError()) {
                             known.pending.insert(reply.value(), invoked);
                             if (!tag.isEmpty())
                                 known.shownWithTag.insert(tag, reply.value());
                         }
                         call->deleteLater();
                     });
}

} // namespace DesktopNotifications

#include "desktopnotifications.moc"
