#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <utility>

// Notifications on the desktop (org.freedesktop.Notifications on the session bus).
// Optional by nature: with no session bus or no notification server, nothing is shown
// and nothing is reported. Sending never waits for the server. Main thread only.
namespace DesktopNotifications {

// The application's name and its launcher's id (so the desktop shows the right icon and
// groups the notifications), given once before the first show.
void setApplication(const QString &appName, const QString &desktopEntry, const QString &iconName);
// Shows one notification; `body` is plain text (markup characters are escaped, since
// servers may read a little HTML).
void show(const QString &summary, const QString &body);
// The same with buttons (key → label, in order): `invoked` hears the key of the one the user
// chooses, on the main thread, at most once. A server that shows no buttons shows the text.
// A notification with the `tag` of one shown before takes its place (news that grew).
void show(const QString &summary, const QString &body, const QList<std::pair<QString, QString>> &actions,
          std::function<void(const QString &key)> invoked, const QString &tag = {});

} // namespace DesktopNotifications
