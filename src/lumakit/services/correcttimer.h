// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <platform/notificationcenter.h>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>

// Runs a handler once at a wall-clock date, and copes with the machine sleeping in
// between. A plain timer counts awake time only, so it would fire late by the length
// of the sleep; this one is torn down at the workspace centre's will-sleep notice and
// re-armed at did-wake. When the date passed during the sleep, the handler is not run
// late: the drop handler runs instead (once), and the timer is done.
//
// Lives on the thread that made it (it needs that thread's event loop); sleep and wake
// notices posted on other threads are handed over to it.
class KTCorrectTimer final : public QObject
{
    Q_OBJECT
public:
    using Block = std::function<void()>;
    using Clock = std::function<QDateTime()>;

    // dropBlock may be empty: a date missed in sleep then leaves the timer idle.
    KTCorrectTimer(const QDateTime &date, Block timerBlock, Block dropBlock, QObject *parent = nullptr);
    KTCorrectTimer() = delete;
    ~KTCorrectTimer() override;

    // Cancels for good: no handler runs after this.
    void invalidate();
    // The ten counters, then the identities of the armed timer and the two handlers.
    QString info() const;

    QDateTime date() const { return m_date; }
    bool isArmed() const { return m_timer != nullptr; }

    // The wall clock the date is compared with; tests move it instead of waiting.
    // An empty function restores the real one.
    static void setClock(Clock clock);
    static QDateTime now();

    // Counters of what happened, for diagnosis: i1 made, i2 armed, i3 invalidated,
    // i4 fired, i5 sleep notices, i6 wake notices, i7 destroyed, i8 wakes past the
    // date, i9 drop handlers run, i10 re-armed after a wake.
    std::atomic<qint32> i1{0}, i2{0}, i3{0}, i4{0}, i5{0}, i6{0}, i7{0}, i8{0}, i9{0}, i10{0};

private:
    void scheduleTimer();
    void timerFired();
    void receiveSleepNote();
    void receiveWakeNote();
    void stopObservingSleep();
    void dropTimer();

    QDateTime m_date;
    Block m_timerBlock;
    Block m_dropBlock;
    QTimer *m_timer = nullptr;
    NotificationCenter::Token m_sleepToken = 0;
    NotificationCenter::Token m_wakeToken = 0;
};
