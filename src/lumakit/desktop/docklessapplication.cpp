// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "docklessapplication.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {
// Set on the windows this object made tool windows, so it turns back only those.
constexpr char kTaskbarlessProperty[] = "_kt_taskbarless";
} // namespace

KTDocklessApplication *KTDocklessApplication::instance()
{
    // Owned by the application object; made again should that ever be replaced.
    static QPointer<KTDocklessApplication> shared;
    if (!shared)
        shared = new KTDocklessApplication;
    return shared;
}

KTDocklessApplication::KTDocklessApplication() : QObject(qApp)
{
    if (qApp)
        qApp->installEventFilter(this);
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        apply(window, window->isVisible());
}

void KTDocklessApplication::setTaskbarEntryVisible(bool visible)
{
    m_taskbarEntryVisible = visible;
    // Visible windows change a moment later: the switch often comes from a window's own
    // close, and a window on its way out is not to be shown again.
    QList<QPointer<QWidget>> shown;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!isManaged(window))
            continue;
        if (window->isVisible())
            shown << window;
        else
            apply(window, false);
    }
    if (!shown.isEmpty())
        QMetaObject::invokeMethod(
            this,
            [this, shown] {
                for (const QPointer<QWidget> &window : shown)
                    if (window)
                        apply(window, window->isVisible());
            },
            Qt::QueuedConnection);
}

void KTDocklessApplication::setApplicationIcon(const QIcon &icon) { QApplication::setWindowIcon(icon); }

QIcon KTDocklessApplication::applicationIcon() { return QApplication::windowIcon(); }

void KTDocklessApplication::activate()
{
    QWidget *target = QApplication::activeWindow();
    if (!target) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            if (window->isVisible() && isManaged(window)) {
                target = window;
                break;
            }
    }
    if (target) {
        target->raise();
        target->activateWindow();
    }
}

bool KTDocklessApplication::hasTaskbarEntry(const QWidget *window)
{
    return window && window->isWindow() && window->windowType() == Qt::Window;
}

bool KTDocklessApplication::isManaged(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    // Windows outside the window manager's care (the tray icon's own, for one) have no
    // entry to lose, and remaking them would cut them off from their host.
    if (window->windowFlags() & Qt::BypassWindowManagerHint)
        return false;
    return window->windowType() == Qt::Window || window->property(kTaskbarlessProperty).toBool();
}

void KTDocklessApplication::apply(QWidget *window, bool reshow)
{
    if (!isManaged(window))
        return;
    const Qt::WindowType wanted = m_taskbarEntryVisible ? Qt::Window : Qt::Tool;
    if (window->windowType() == wanted)
        return;
    const Qt::WindowFlags flags = (window->windowFlags() & ~Qt::WindowType_Mask) | wanted;
    window->setProperty(kTaskbarlessProperty, !m_taskbarEntryVisible);
    if (reshow) {
        // A window changes its kind only while hidden: show it again where it was.
        const QPoint position = window->pos();
        const QSize size = window->size();
        window->setWindowFlags(flags);
        window->move(position);
        window->resize(size);
        window->show();
    } else {
        window->setWindowFlags(flags);
    }
}

bool KTDocklessApplication::eventFilter(QObject *watched, QEvent *event)
{
    // A window about to appear takes the current state before the window system sees it:
    // the show event comes after its native window exists and before it is mapped, so
    // the kind is changed in place instead of hiding and showing it again.
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (isManaged(window)) {
            const Qt::WindowType wanted = m_taskbarEntryVisible ? Qt::Window : Qt::Tool;
            if (window->windowType() != wanted) {
                const Qt::WindowFlags flags = (window->windowFlags() & ~Qt::WindowType_Mask) | wanted;
                window->setProperty(kTaskbarlessProperty, !m_taskbarEntryVisible);
                window->overrideWindowFlags(flags);
                if (QWindow *handle = window->windowHandle())
                    handle->setFlags(flags);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
