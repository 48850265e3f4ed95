// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logincheck.h"

#include <lumakit/services/loginitemmanager.h>

#include <QCheckBox>
#include <QEvent>
#include <QPointer>
#include <QSignalBlocker>

namespace {
// Reads the manager again when the box's window comes up.
class LoginCheckRefresher final : public QObject
{
public:
    // The refresher is a child of the box and goes with it, which is why m_check can be a plain
    // pointer while the manager and the window are guarded.
    LoginCheckRefresher(QCheckBox *check, LoginItemManager *manager)
        : QObject(check), m_check(check), m_manager(manager)
    {
        refresh();
    }

    void refresh()
    {
        if (!m_manager)
            return;
        // Reading the state again is not a change by the user, so listeners to the box's toggled()
        // hear nothing of it.
        const QSignalBlocker blocker(m_check);
        m_check->setChecked(m_manager->launchesAtLogin());
    }

    void watch(QObject *window)
    {
        if (m_window == window)
            return;
        // A box moved to another window stops listening to the old one, so at most one window is
        // watched.
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        m_window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
            refresh();
        // The box is shown in the window it ended up in: that one's activations count.
        if (watched == m_check && event->type() == QEvent::Show)
            watch(m_check->window());
        return QObject::eventFilter(watched, event);
    }

private:
    QCheckBox *m_check;
    QPointer<LoginItemManager> m_manager;
    QPointer<QObject> m_window;
};
} // namespace

void bindLoginCheck(QCheckBox *check, LoginItemManager *manager)
{
    check->setEnabled(manager != nullptr);
    if (!manager) {
        check->setChecked(false);
        return;
    }
    auto *refresher = new LoginCheckRefresher(check, manager);
    check->installEventFilter(refresher);
    // clicked() comes from the user and not from setChecked(), so the updates below never write
    // back to the manager. The manager is also the context object: the connection ends with it,
    // and the captured pointer is not used afterwards.
    QObject::connect(check, &QCheckBox::clicked, manager, [manager](bool on) { manager->setLaunchesAtLogin(on); });
    QObject::connect(manager, &LoginItemManager::launchesAtLoginChanged, check, [check](bool on) {
        const QSignalBlocker blocker(check);
        check->setChecked(on);
    });
}
