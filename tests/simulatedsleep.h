// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <lumakit/services/correcttimer.h>
#include <platform/notificationcenter.h>
#include <platform/sleepwake.h>

#include <QDateTime>

#include <atomic>

// The machine's sleep, simulated for the sleep-aware timers while the object lives:
// their clock is the real one moved on by every sleep so far, and a sleep posts
// will-sleep, skips its length and posts did-wake. Nothing really waits.
class SimulatedSleep final
{
public:
    SimulatedSleep()
    {
        KTCorrectTimer::setClock([this] { return QDateTime::currentDateTimeUtc().addMSecs(m_skippedMs.load()); });
    }
    ~SimulatedSleep() { KTCorrectTimer::setClock({}); }
    SimulatedSleep(const SimulatedSleep &) = delete;
    SimulatedSleep &operator=(const SimulatedSleep &) = delete;

    void sleepFor(qint64 milliseconds)
    {
        NotificationCenter::workspaceCenter()->post(NSWorkspaceWillSleepNotification);
        m_skippedMs += milliseconds;
        NotificationCenter::workspaceCenter()->post(NSWorkspaceDidWakeNotification);
    }

private:
    std::atomic<qint64> m_skippedMs{0};
};
