// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QString>

#include <functional>

// Non-modal alerts: a FakeAlertWindow with the title, the message, an icon and one
// button (Return presses it) is centred and brought to the front, and the call returns
// at once. The window lives until its button is pressed; it grows with the message.
// Each logs a line at level 3. Called off the main thread, the window is made there.

void alert_nonmodal(const QString &title, const QString &message, const QString &button);
// A null icon shows the application's icon.
void alert_nonmodal_customicon(const QString &title, const QString &message, const QString &button, const QIcon &icon);
// The button closes the window, then calls the completion (if any).
void alert_nonmodal_customicon_block(const QString &title, const QString &message, const QString &button,
                                     const QIcon &icon, std::function<void()> completion = {});
// With a check box under the message. The button calls the completion with the box's
// state (1 ticked, 0 not), then closes the window.
void alert_nonmodal_checkbox(const QString &title, const QString &message, const QString &button,
                             const QString &checkboxTitle, int initialState, std::function<void(qint32)> completion);
