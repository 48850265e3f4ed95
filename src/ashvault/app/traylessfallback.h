// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class AppDelegate;
class QAction;

// Where the desktop has no system tray, the tray icon is not a way back to the
// application: closing its main window then minimises it instead (the window keeps its
// taskbar entry), the window gets a Quit shortcut (Ctrl+Q, with the usual question), and
// the first such close says why, once per settings file. With a tray, nothing changes;
// quitting closes the window as before.
class TraylessFallback final : public QObject
{
    Q_OBJECT
public:
    // trayAvailable is asked at each close (a tray host may come and go); by default
    // QSystemTrayIcon::isSystemTrayAvailable.
    explicit TraylessFallback(AppDelegate *delegate, std::function<bool()> trayAvailable = {},
                              QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void explainOnce();

    QPointer<AppDelegate> m_delegate;
    std::function<bool()> m_trayAvailable;
    bool m_quitting = false;
};
