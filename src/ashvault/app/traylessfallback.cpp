// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "traylessfallback.h"

#include "appdelegate.h"

#include <ashvault/engine/keys.h>
#include <ashvault/engine/settings.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/docklessapplication.h>
#include <lumakit/widgets/nonmodalalert.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {
// Filters the application's events to change how the main window closes while no system tray is
// available. A show gives the window its quit action; a close is refused and turned into
// minimising, with a one-time explanation. A quit event sets a flag that lets closes through until
// the event loop runs again.
constexpr char kQuitActionName[] = "traylessQuitAction";
}

TraylessFallback::TraylessFallback(AppDelegate *delegate, std::function<bool()> trayAvailable, QObject *parent)
    : QObject(parent), m_delegate(delegate), m_trayAvailable(trayAvailable ? std::move(trayAvailable) : [] {
          return QSystemTrayIcon::isSystemTrayAvailable();
      })
{
    // A filter on the application object sees the events of all objects in the main thread, so the
    // filter itself has to pick out the main window's.
    qApp->installEventFilter(this);
}

bool TraylessFallback::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Quitting closes every window first and gives up when one stays: those closes go
    // through. Should something else refuse, the quit ends and closes are caught again.
    if (type == QEvent::Quit && watched == qApp) {
        m_quitting = true;
        // The zero timer fires only when control is back in the event loop, after the closes made
        // while the quit event is handled.
        QTimer::singleShot(0, this, [this] { m_quitting = false; });
        return false;
    }
    // The delegate is tested before its window is read, since it may already be gone.
    if ((type != QEvent::Close && type != QEvent::Show) || !m_delegate || m_quitting ||
        watched != m_delegate->mainWindow.data())
        return false;
    // Asked last, so the query runs for the main window's shows and closes and not for every
    // event.
    if (m_trayAvailable())
        return false;
    QWidget *window = m_delegate->mainWindow;
    if (type == QEvent::Show) {
        // A window can be shown many times; finding the action by name keeps it to one, as two
        // with the same shortcut would be ambiguous and neither would trigger.
        if (!window->findChild<QAction *>(QString::fromLatin1(kQuitActionName), Qt::FindDirectChildrenOnly)) {
            auto *quit = new QAction(tr("Quit Ashvault"), window);
            quit->setObjectName(QString::fromLatin1(kQuitActionName));
            quit->setShortcut(QKeySequence::Quit);
            quit->setShortcutContext(Qt::WindowShortcut);
            connect(quit, &QAction::triggered, this, [this] {
                if (m_delegate)
                    m_delegate->terminate(m_delegate);
            });
            window->addAction(quit);
        }
        return false;
    }
    // A close event starts out accepted. Ignoring it keeps the window open, and returning true
    // below keeps it from the window's own handler.
    event->ignore();
    // The taskbar entry is the way back to a minimised window when there is no tray icon.
    KTDocklessApplication::instance()->setTaskbarEntryVisible(true);
    window->showMinimized();
    explainOnce();
    return true;
}

void TraylessFallback::explainOnce()
{
    if (Settings::traylessCloseExplained.isOn())
        return;
    // Stored before the alert is put up, so a further close finds it already set.
    Settings::traylessCloseExplained.set(true);
    alert_nonmodal(lw ? lw->appName() : QStringLiteral("Ashvault"),
                   tr("This desktop has no system tray, so Ashvault cannot keep its icon there. Its window "
                      "stays in the taskbar instead: closing it minimises it, and backups go on in the "
                      "background. To quit Ashvault, press Ctrl+Q in its window."),
                   tr("OK"));
}
