// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>

#include <memory>

// Posted on the default centre, with the manager as object, after every change of the
// setting or the option (also the one made at creation).
inline const QString kVisibilitySettingDidChangeNotificationKey =
    QStringLiteral("VisibilitySettingDidChangeNotification");
// Posted 0.3 s after a Shift-click on the tray icon while a popover is in use.
inline const QString kVisibilityShiftLeftClickNotificationKey = QStringLiteral("VisibilityShiftLeftClickNotification");
// Posted when a dialog or alert window, used while a popover is in use, loses activation.
inline const QString kVisibilityAlertWindowDidResignNotificationKey =
    QStringLiteral("VisibilityAlertWindowDidResignNotification");

// Defaults keys (integers): the setting, registered as 1, and the option.
inline const QString kVisibilityManagerValueKey = QStringLiteral("KTVisibilityManagerValue");
inline const QString kVisibilityManagerOptionValueKey = QStringLiteral("KTVisibilityManagerOptionValue");

// Decides where the application shows itself: a taskbar entry, a tray icon, both or
// neither, and keeps the user's choice.
//
//   setting  taskbar entry        tray icon
//   0        no                   no
//   1        yes                  no
//   2        no (option 1: while a window is open)  yes
//   3        yes                  yes
//
// The tray icon carries the status menu, or, when a popover is set, opens that widget
// as a frameless pop-up beside the icon on a left click (Alt-click or right-click opens
// the menu, Shift-click posts kVisibilityShiftLeftClickNotificationKey, Ctrl-click is
// left to the desktop). Without a system tray (a desktop without one, offscreen runs)
// the state is kept all the same and nothing is shown. Main thread only.
class VisibilityManager final : public QObject
{
    Q_OBJECT
public:
    // Restores the stored setting (1 instead of 0 while Alt is held) through the setter,
    // so it is written back and the change notification is posted.
    explicit VisibilityManager(QObject *parent = nullptr);
    ~VisibilityManager() override;

    // Registers the setting's default; done by the first manager, harmless again.
    static void registerDefaults();

    quint8 visibilitySetting() const { return m_visibilitySetting; }
    void setVisibilitySetting(quint8 setting);
    quint8 visibilityOption() const { return m_visibilityOption; }
    void setVisibilityOption(quint8 option);

    bool permanentlyVisibleInDock() const;
    bool currentlyVisibleInDock() const;
    bool visibleInMenubar() const;
    bool windowIsOpen() const { return m_windowIsOpen; }
    // What the last switch of the taskbar entry did (the process starts without one).
    bool dockIconIsCurrentlyVisible() const { return m_dockIconIsCurrentlyVisible; }

    // The taskbar entry's image, applied as the application icon while the entry shows.
    QIcon dockIcon() const { return m_dockIcon; }
    void setDockIcon(const QIcon &icon);
    // The tray icon's image; creates or removes the tray icon as the setting says.
    QIcon menubarIcon() const { return m_menubarIcon; }
    void setMenubarIcon(const QIcon &icon);
    // 0: the tray image is shown as drawn; 1: as a monochrome mask in the panel's text
    // colour under a dark palette only; 2: always as a mask. Takes effect at the next
    // setMenubarIcon.
    quint8 templateSetting() const { return m_templateSetting; }
    void setTemplateSetting(quint8 setting) { m_templateSetting = setting; }

    // Neither is owned; both take effect at the next redisplay or setMenubarIcon.
    QMenu *statusItemMenu() const { return m_statusItemMenu; }
    void setStatusItemMenu(QMenu *menu) { m_statusItemMenu = menu; }
    QWidget *statusItemPopover() const { return m_statusItemPopover; }
    void setStatusItemPopover(QWidget *popover) { m_statusItemPopover = popover; }

    // The tray icon's tool tip; null without a tray icon.
    QString menuTooltip() const;
    void setMenuTooltip(const QString &tooltip);

    void showPopoverWithAnimation(bool animate);
    void hidePopover();
    bool isPopoverShown() const;

    // The running application was started again: Alt held with setting 0 brings it back.
    void handleAppReopen();
    void handleWindowOpened();
    void handleWindowClosed();

    // The tray icon while the setting asks for one, else nullptr.
    QSystemTrayIcon *statusItem() const { return m_statusItem; }
    // What a click on the tray icon does, by button and the keys held. The tray reports
    // its clicks here; tests call it directly.
    void handleStatusItemClick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // Where a pop-up of this size goes: beside the tray icon, inside its screen.
    QPoint popupPosition(const QSize &size) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redisplay();
    void showOrHideDockIcon();
    void transform(bool show);
    void popUpStatusItemMenu();
    QIcon displayedMenubarIcon() const;
    bool menubarIconIsTemplate() const;
    void installLocalEventMonitor();

    quint8 m_visibilitySetting = 0;
    quint8 m_visibilityOption = 0;
    QIcon m_dockIcon;
    QIcon m_menubarIcon;
    bool m_windowIsOpen = false;
    bool m_dockIconIsCurrentlyVisible = false;
    quint8 m_templateSetting = 0;
    QPointer<QMenu> m_statusItemMenu;
    QPointer<QWidget> m_statusItemPopover;
    QSystemTrayIcon *m_statusItem = nullptr;
    std::unique_ptr<QObject> m_localEventMonitor;
    quint64 m_activeSpaceChangeObserver = 0;
    // When the popover last closed: a click on the tray icon closes it by itself, and
    // that same click must not open it again.
    QElapsedTimer m_popoverClosed;
};
