// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "visibilitymanager.h"

#include "docklessapplication.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/widgets/fakealertwindow.h>
#include <platform/notificationcenter.h>
#include <platform/userdefaults.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace {
// The workspace's notification when the user switches virtual desktops; no Linux source
// posts it yet, but a popover left open on another desktop should go when one does.
const QString kActiveSpaceDidChangeNotification = QStringLiteral("NSWorkspaceActiveSpaceDidChangeNotification");
constexpr int kPopupGap = 4; // pixels between the tray icon and a pop-up
// A pop-up closes on any click outside it, the tray icon's included; a click on the icon
// this soon after is the one that closed it.
constexpr qint64 kReopenGuardMs = 300;

// The globals are filled by the core object; the manager also works before it exists.
UserDefaults *store() { return UserDefaults::standardUserDefaults(); }
NotificationCenter *centre() { return NotificationCenter::defaultCenter(); }

// Dialogs and alert windows: the ones a popover's content opens and returns from.
bool isPanelOrAlert(const QWidget *window)
{
    return qobject_cast<const QDialog *>(window) || qobject_cast<const FakeAlertWindow *>(window);
}

// Tells the popover's content when a dialog or alert it used goes to the background:
// watches input to such windows while a popover is in use and reports, once per
// window, when that window loses activation.
class PanelResignMonitor final : public QObject
{
public:
    explicit PanelResignMonitor(const VisibilityManager *manager) : m_manager(manager)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched->isWidgetType() && m_manager->statusItemPopover() &&
            (type == QEvent::MouseButtonPress || type == QEvent::KeyPress)) {
            QWidget *window = static_cast<QWidget *>(watched)->window();
            if (isPanelOrAlert(window) && !window->property(kWatchedProperty).toBool()) {
                window->setProperty(kWatchedProperty, true);
                window->installEventFilter(this);
            }
        } else if (type == QEvent::WindowDeactivate && watched->property(kWatchedProperty).toBool()) {
            watched->removeEventFilter(this);
            watched->setProperty(kWatchedProperty, QVariant());
            centre()->post(kVisibilityAlertWindowDidResignNotificationKey);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr char kWatchedProperty[] = "_kt_resignwatched";
    const VisibilityManager *m_manager;
};
} // namespace

void VisibilityManager::registerDefaults() { store()->registerDefaults({{kVisibilityManagerValueKey, qint64(1)}}); }

VisibilityManager::VisibilityManager(QObject *parent) : QObject(parent)
{
    registerDefaults();
    m_visibilitySetting = 0;
    m_templateSetting = 0;
    // The process starts without a taskbar entry; a manager made later starts from
    // whatever the process shows now.
    m_dockIconIsCurrentlyVisible = KTDocklessApplication::instance()->taskbarEntryVisible();
    m_visibilityOption = quint8(defaultInt(kVisibilityManagerOptionValueKey));
    const auto stored = quint8(defaultInt(kVisibilityManagerValueKey));
    // Alt held at start brings a hidden application back into sight.
    if (stored == 0 && (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier))
        setVisibilitySetting(1);
    else
        setVisibilitySetting(stored);
}

VisibilityManager::~VisibilityManager()
{
    if (m_activeSpaceChangeObserver)
        NotificationCenter::workspaceCenter()->removeObserver(m_activeSpaceChangeObserver);
    hidePopover();
}

void VisibilityManager::setVisibilitySetting(quint8 setting)
{
    m_visibilitySetting = setting;
    redisplay();
    setDefaultInt(kVisibilityManagerValueKey, setting);
    store()->synchronize();
    centre()->post(kVisibilitySettingDidChangeNotificationKey, this);
}

void VisibilityManager::setVisibilityOption(quint8 option)
{
    m_visibilityOption = option;
    redisplay();
    setDefaultInt(kVisibilityManagerOptionValueKey, option);
    store()->synchronize();
    centre()->post(kVisibilitySettingDidChangeNotificationKey, this);
}

bool VisibilityManager::permanentlyVisibleInDock() const
{
    return m_visibilitySetting == 1 || m_visibilitySetting == 3;
}

bool VisibilityManager::currentlyVisibleInDock() const
{
    return permanentlyVisibleInDock() || (m_visibilitySetting == 2 && m_visibilityOption == 1 && m_windowIsOpen);
}

bool VisibilityManager::visibleInMenubar() const { return m_visibilitySetting == 2 || m_visibilitySetting == 3; }

void VisibilityManager::handleAppReopen()
{
    if (m_visibilitySetting == 0 && (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier))
        setVisibilitySetting(1);
}

void VisibilityManager::handleWindowOpened()
{
    m_windowIsOpen = true;
    redisplay();
}

void VisibilityManager::handleWindowClosed()
{
    m_windowIsOpen = false;
    redisplay();
}

void VisibilityManager::redisplay()
{
    showOrHideDockIcon();
    setMenubarIcon(m_menubarIcon);
    setDockIcon(m_dockIcon);
}

void VisibilityManager::showOrHideDockIcon()
{
    const bool wanted = currentlyVisibleInDock();
    if (m_dockIconIsCurrentlyVisible != wanted)
        transform(wanted);
}

void VisibilityManager::transform(bool show)
{
    KTDocklessApplication::instance()->setTaskbarEntryVisible(show);
    // Either way the application comes forward, as after the user brought it up.
    dispatch_after_main([] { KTDocklessApplication::activate(); }, 0.1f);
    m_dockIconIsCurrentlyVisible = show;
}

void VisibilityManager::setDockIcon(const QIcon &icon)
{
    m_dockIcon = icon;
    if (currentlyVisibleInDock() && !icon.isNull())
        KTDocklessApplication::setApplicationIcon(icon);
}

bool VisibilityManager::menubarIconIsTemplate() const
{
    switch (m_templateSetting) {
    case 1: // only on a dark panel, taken from the palette's window colour
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    case 2:
        return true;
    default:
        return false;
    }
}

// A mask image is drawn in the panel's text colour, the way trays tint symbolic icons.
QIcon VisibilityManager::displayedMenubarIcon() const
{
    if (m_menubarIcon.isNull() || !m_menubarIcon.isMask())
        return m_menubarIcon;
    const QColor colour = QGuiApplication::palette().color(QPalette::WindowText);
    QIcon tinted;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = m_menubarIcon.pixmap(QSize(side, side));
        if (pixmap.isNull())
            continue;
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), colour);
        painter.end();
        tinted.addPixmap(pixmap);
    }
    return tinted;
}

void VisibilityManager::setMenubarIcon(const QIcon &icon)
{
    QIcon image = icon;
    const bool asTemplate = menubarIconIsTemplate();
    if (!image.isNull() && image.isMask() != asTemplate)
        image.setIsMask(asTemplate);
    m_menubarIcon = image;

    if (!visibleInMenubar()) {
        if (m_statusItem) {
            hidePopover();
            m_statusItem->hide();
            delete m_statusItem;
            m_statusItem = nullptr;
        }
        return;
    }

    if (!m_statusItem) {
        m_statusItem = new QSystemTrayIcon(this);
        m_statusItem->setToolTip(QGuiApplication::applicationDisplayName());
        connect(m_statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
            if (reason == QSystemTrayIcon::Trigger)
                handleStatusItemClick(Qt::LeftButton, held);
            else if (reason == QSystemTrayIcon::Context && m_statusItemPopover)
                handleStatusItemClick(Qt::RightButton, held);
        });
    }
    if (m_statusItemPopover) {
        if (m_activeSpaceChangeObserver)
            NotificationCenter::workspaceCenter()->removeObserver(m_activeSpaceChangeObserver);
        m_activeSpaceChangeObserver = NotificationCenter::workspaceCenter()->addObserver(
            kActiveSpaceDidChangeNotification, [self = QPointer(this)](const NotificationCenter::Notification &) {
                dispatch_async_main([self] {
                    if (self)
                        self->hidePopover();
                });
            });
        // Clicks decide between popover and menu, so the tray gets no menu of its own.
        m_statusItem->setContextMenu(nullptr);
        if (isPopoverShown())
            dispatch_after_main(
                [self = QPointer(this)] {
                    if (self && self->isPopoverShown())
                        self->m_statusItemPopover->move(self->popupPosition(self->m_statusItemPopover->size()));
                },
                0.25f);
        if (!m_localEventMonitor)
            installLocalEventMonitor();
    } else {
        m_statusItem->setContextMenu(m_statusItemMenu);
    }
    const QIcon shown = displayedMenubarIcon();
    m_statusItem->setIcon(shown);
    // A tray entry without an image is an empty slot in the panel: it waits for one.
    m_statusItem->setVisible(!shown.isNull());
}

QString VisibilityManager::menuTooltip() const { return m_statusItem ? m_statusItem->toolTip() : QString(); }

void VisibilityManager::setMenuTooltip(const QString &tooltip)
{
    if (m_statusItem)
        m_statusItem->setToolTip(tooltip);
}

void VisibilityManager::installLocalEventMonitor() { m_localEventMonitor = std::make_unique<PanelResignMonitor>(this); }

void VisibilityManager::handleStatusItemClick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!m_statusItemPopover) {
        // The tray shows its menu on a right click by itself; a left click opens it too.
        if (button == Qt::LeftButton)
            popUpStatusItemMenu();
        return;
    }
    if (button == Qt::LeftButton && (modifiers & Qt::ControlModifier))
        return; // left to the desktop
    if (button == Qt::LeftButton && (modifiers & Qt::ShiftModifier)) {
        dispatch_after_main([] { centre()->post(kVisibilityShiftLeftClickNotificationKey); }, 0.3f);
        return;
    }
    if ((modifiers & Qt::AltModifier) || button == Qt::RightButton) {
        popUpStatusItemMenu();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (isPopoverShown())
        hidePopover();
    else if (!m_popoverClosed.isValid() || m_popoverClosed.elapsed() > kReopenGuardMs)
        showPopoverWithAnimation(false);
}

bool VisibilityManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_statusItemPopover && event->type() == QEvent::Hide)
        m_popoverClosed.start();
    return QObject::eventFilter(watched, event);
}

void VisibilityManager::popUpStatusItemMenu()
{
    if (!m_statusItemMenu)
        return;
    m_statusItemMenu->popup(popupPosition(m_statusItemMenu->sizeHint()));
}

QPoint VisibilityManager::popupPosition(const QSize &size) const
{
    const QRect icon = m_statusItem ? m_statusItem->geometry() : QRect();
    const QPoint anchor = icon.isValid() ? icon.center() : QCursor::pos();
    const QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return anchor;
    const QRect area = screen->availableGeometry();
    const QRect around = icon.isValid() ? icon : QRect(anchor, QSize(1, 1));
    QPoint position;
    if (around.center().y() < area.center().y())
        position.ry() = around.bottom() + kPopupGap; // a panel at the top: below it
    else
        position.ry() = around.top() - size.height() - kPopupGap; // at the bottom: above it
    position.rx() = around.center().x() - size.width() / 2;
    // A panel at a side edge: beside it.
    if (icon.isValid() && (icon.left() <= area.left() || icon.right() >= area.right()) &&
        (icon.top() > area.top() && icon.bottom() < area.bottom())) {
        position.rx() = icon.left() <= area.left() ? icon.right() + kPopupGap : icon.left() - size.width() - kPopupGap;
        position.ry() = icon.center().y() - size.height() / 2;
    }
    position.rx() = qBound(area.left(), position.x(), qMax(area.left(), area.right() + 1 - size.width()));
    position.ry() = qBound(area.top(), position.y(), qMax(area.top(), area.bottom() + 1 - size.height()));
    return position;
}

bool VisibilityManager::isPopoverShown() const { return m_statusItemPopover && m_statusItemPopover->isVisible(); }

void VisibilityManager::showPopoverWithAnimation(bool animate)
{
    Q_UNUSED(animate); // pop-ups appear as the window system draws them
    if (!m_statusItemPopover || isPopoverShown() || !m_statusItem)
        return;
    QWidget *popover = m_statusItemPopover;
    // A frameless pop-up: the window system closes it on a click elsewhere or Escape.
    if (popover->windowFlags() != (Qt::Popup | Qt::FramelessWindowHint))
        popover->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    popover->removeEventFilter(this);
    popover->installEventFilter(this);
    popover->adjustSize();
    popover->move(popupPosition(popover->size()));
    popover->show();
    popover->raise();
    popover->activateWindow();
}

void VisibilityManager::hidePopover()
{
    if (isPopoverShown())
        m_statusItemPopover->close();
}
