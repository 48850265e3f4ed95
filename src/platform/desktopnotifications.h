#pragma once

#include <QList>
#include <QString>

#include <functional>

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

// A button on a notification; `run` runs on the main thread when the user picks it.
struct Action
{
    QString key; // unique within the notification; "default" is a click on the notification itself
    QString label;
    std::function<void()> run;
};
// The same with actions, where the server offers them.
void show(const QString &summary, const QString &body, const QList<Action> &actions);

} // namespace DesktopNotifications
