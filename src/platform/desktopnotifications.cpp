#include "desktopnotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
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
    const Application &app = application();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    if (!app.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), app.desktopEntry);
    call << app.name << quint32(0) << app.iconName << summary << escapedBody(body) << QStringList() << hints
         << qint32(-1);
    // Sent without waiting for the reply: a missing server only costs an error reply, dropped.
    bus.send(call);
}

} // namespace DesktopNotifications
