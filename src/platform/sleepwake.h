// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Sleep and wake of the machine, posted on NotificationCenter::workspaceCenter().
// The source is logind's PrepareForSleep signal on the system bus; without a system
// bus (or without logind) the notifications simply never come.
inline const QString NSWorkspaceWillSleepNotification = QStringLiteral("NSWorkspaceWillSleepNotification");
inline const QString NSWorkspaceDidWakeNotification = QStringLiteral("NSWorkspaceDidWakeNotification");

// Connects to the source once per process (later calls do nothing); needs the
// application object. Answers whether the system bus could be reached.
bool startSleepWakeNotifications();
