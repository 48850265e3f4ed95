// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QObject>

class QWidget;

// The application's presence in the taskbar, the counterpart of a dock icon. While the
// entry is hidden, the application's ordinary windows are shown as tool windows, which
// desktops leave out of their taskbars and window lists; while it is shown they are
// plain windows again. The entry's image is the application's window icon.
//
// The process starts without an entry, as a background utility does. The object is
// created on first use and watches every window the application shows from then on,
// so windows opened later follow the current state without being told.
class KTDocklessApplication final : public QObject
{
    Q_OBJECT
public:
    static KTDocklessApplication *instance();

    // Switches every ordinary window of the application. Visible ones follow as soon as
    // the event loop runs, shown again at their place, since a window changes its kind
    // only while it is hidden.
    void setTaskbarEntryVisible(bool visible);
    bool taskbarEntryVisible() const { return m_taskbarEntryVisible; }

    // The image of the taskbar entry (and of every window).
    static void setApplicationIcon(const QIcon &icon);
    static QIcon applicationIcon();

    // Brings the application's frontmost visible window forward and gives it the focus.
    static void activate();

    // Whether this top-level window carries a taskbar entry of its own.
    static bool hasTaskbarEntry(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KTDocklessApplication();
    // Ordinary windows and the ones this object turned into tool windows; dialogs,
    // menus, pop-ups, real tool windows and windows that bypass the window manager keep
    // their kind.
    static bool isManaged(const QWidget *window);
    void apply(QWidget *window, bool reshow);

    bool m_taskbarEntryVisible = false;
};
