// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "correcttimer.h"

#include <lumakit/core/log.h>
#include <platform/sleepwake.h>

#include <QMutex>
#include <QThread>

#include <limits>

namespace {
// Holds at most one single-shot QTimer, m_timer, which is null whenever nothing is armed.
// scheduleTimer arms it, timerFired either arms it again or runs the handler, a sleep notice drops
// it, and a wake notice chooses between arming again and the drop handler. Handlers are copied
// before they are called, because a handler may invalidate or delete the object it was called
// from.
QMutex g_clockMutex;
KTCorrectTimer::Clock g_clock;

// How late a wake may come and still count as on time.
constexpr qint64 kWakeGraceMilliseconds = 10;

// Runs the member on the timer's own thread: at once when already there.
void onTimerThread(const QPointer<KTCorrectTimer> &timer, void (KTCorrectTimer::*member)())
{
    if (!timer)
        return;
    // A QTimer may only be started and stopped on its own thread, so a notice posted elsewhere is
    // queued to that thread's event loop.
    if (timer->thread() == QThread::currentThread())
        (timer.data()->*member)();
    else
        QMetaObject::invokeMethod(
            timer.data(),
            [timer, member] {
                if (timer)
                    (timer.data()->*member)();
            },
            Qt::QueuedConnection);
}
} // namespace

void KTCorrectTimer::setClock(Clock clock)
{
    QMutexLocker lock(&g_clockMutex);
    g_clock = std::move(clock);
}

QDateTime KTCorrectTimer::now()
{
    // The clock is copied under the lock and called outside it, so a clock function that itself
    // calls setClock does not deadlock.
    Clock clock;
    {
        QMutexLocker lock(&g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

KTCorrectTimer::KTCorrectTimer(const QDateTime &date, Block timerBlock, Block dropBlock, QObject *parent)
    : QObject(parent), m_date(date), m_timerBlock(std::move(timerBlock)), m_dropBlock(std::move(dropBlock))
{
    ++i1;
    scheduleTimer();
    NotificationCenter *workspace = NotificationCenter::workspaceCenter();
    // The observers hold a guarded pointer, so a notice that arrives after destruction finds null
    // and does nothing.
    const QPointer<KTCorrectTimer> self(this);
    m_sleepToken = workspace->addObserver(NSWorkspaceWillSleepNotification, [self](const auto &) {
        onTimerThread(self, &KTCorrectTimer::receiveSleepNote);
    });
    m_wakeToken = workspace->addObserver(NSWorkspaceDidWakeNotification, [self](const auto &) {
        onTimerThread(self, &KTCorrectTimer::receiveWakeNote);
    });
}

KTCorrectTimer::~KTCorrectTimer()
{
    ++i7;
    stopObservingSleep();
}

void KTCorrectTimer::scheduleTimer()
{
    // Expects m_timer to be null, since it overwrites it; callers drop the old timer first.
    ++i2;
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Within a tenth of a second of the date; a coarse timer could be off by 5%.
    m_timer->setTimerType(Qt::PreciseTimer);
    // A past date gives 0 and fires at the next pass of the event loop. A date 30 days ahead is
    // cut to 2147483647 ms; timerFired then finds it still ahead and waits the remaining 5 days or
    // so.
    const qint64 wait = std::clamp<qint64>(now().msecsTo(m_date), 0, std::numeric_limits<int>::max());
    m_timer->setInterval(int(wait));
    connect(m_timer, &QTimer::timeout, this, &KTCorrectTimer::timerFired);
    m_timer->start();
}

void KTCorrectTimer::timerFired()
{
    // A date beyond the longest single wait (about 24 days): wait again.
    if (now() < m_date) {
        dropTimer();
        scheduleTimer();
        return;
    }
    ++i4;
    const Block block = m_timerBlock;
    const QPointer<KTCorrectTimer> self(this);
    if (block)
        block();
    // The handler may have deleted this object; only a surviving one is closed down.
    if (self)
        invalidate();
}

void KTCorrectTimer::invalidate()
{
    // May be called again at no harm: a null timer and zero tokens are skipped, and only the
    // counter moves.
    ++i3;
    dropTimer();
    m_timerBlock = nullptr;
    m_dropBlock = nullptr;
    stopObservingSleep();
}

void KTCorrectTimer::receiveSleepNote()
{
    ++i5;
    // Handlers and observers stay, as receiveWakeNote needs them to decide what happens next.
    dropTimer();
}

void KTCorrectTimer::receiveWakeNote()
{
    ++i6;
    if (m_timer) {
        lw_log_level(LogNotice, QStringLiteral("Error: KTCorrectTimer: receiveWakeNote but timer"));
        dropTimer();
    }
    // Waking 5 ms after the date gives -5, which passes: the timer is armed with a wait of 0 and
    // the normal handler runs. Waking 50 ms after gives -50 and leads to the drop handler.
    if (now().msecsTo(m_date) >= -kWakeGraceMilliseconds) {
        scheduleTimer();
        ++i10;
        return;
    }
    ++i8;
    // Without a drop handler the observers stay registered, so the next wake notice compares the
    // date again.
    if (!m_dropBlock)
        return;
    const Block block = m_dropBlock;
    m_timerBlock = nullptr;
    m_dropBlock = nullptr;
    stopObservingSleep();
    ++i9;
    // Comes last and uses the local copy, since the handler may delete this object.
    block();
}

void KTCorrectTimer::stopObservingSleep()
{
    NotificationCenter *workspace = NotificationCenter::workspaceCenter();
    for (NotificationCenter::Token *token : {&m_sleepToken, &m_wakeToken}) {
        if (*token)
            workspace->removeObserver(*token);
        *token = 0;
    }
}

void KTCorrectTimer::dropTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    // timerFired gets here from within this timer's own timeout signal, so deleting it on the spot
    // would pull it from under the emitting code.
    m_timer->deleteLater();
    m_timer = nullptr;
}

QString KTCorrectTimer::info() const
{
    return QString::asprintf("%i %i %i %i %i %i %i %i %i %i - %p %p %p", i1.load(), i2.load(), i3.load(), i4.load(),
                             i5.load(), i6.load(), i7.load(), i8.load(), i9.load(), i10.load(),
                             static_cast<const void *>(m_timer),
                             m_timerBlock ? static_cast<const void *>(&m_timerBlock) : nullptr,
                             m_dropBlock ? static_cast<const void *>(&m_dropBlock) : nullptr);
}
