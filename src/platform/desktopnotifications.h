// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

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
// A button of a notification: its title, and what a click on it does (on the main thread).
struct Action
{
    QString title;
    std::function<void()> invoked;
    bool onClick = false; // also what a click on the notification itself does
};
// The same, with buttons where the server shows them. A click on the notification itself
// does what the action marked onClick does, or else the first one; nothing is called when
// the notification is dismissed. A notification with the `tag` of one shown before takes
// its place (news that grew).
void show(const QString &summary, const QString &body, const QList<Action> &actions, const QString &tag = {});

} // namespace DesktopNotifications
