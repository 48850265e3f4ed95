// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

// Starting the application when the user logs in. The application is not registered
// itself: its launch helper (libexec/NAME/<name>LaunchHelper) is, as the autostart
// entry <identifier>LaunchHelper.desktop. The same helper restarts the application.
class LoginItemManager final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static QString appIDCleaned();   // the bundle identifier
    static QString appNameCleaned(); // the application's name without spaces
    static QString launchHelperIdentifier();
    static QString launchHelperPath();
    // The helper of the install tree at bundlePath (a moved tree has its own).
    static QString launchHelperPath(const QString &bundlePath);

    // Read afresh from the autostart entries on every call: the entry of the launch
    // helper exists and the desktop starts it.
    bool launchesAtLogin() const;
    // Writes or removes the entry, only when that changes the answer above; then
    // tells what launchesAtLogin reads (a failed write leaves it as it was).
    void setLaunchesAtLogin(bool launches);

    // An entry that starts a helper elsewhere (the application was moved or installed
    // anew) is pointed at this one's, so that the login start still works while the
    // setting says so. Called at launch.
    void updateLaunchHelperPath();

    // Starts the launch helper with this process's id, which starts the application
    // again once this process has ended, and quits without asking.
    static void restartApp();

Q_SIGNALS:
    void launchesAtLoginChanged(bool launches);
};
