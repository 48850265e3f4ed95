// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dispatch.h"

#include "platformlog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace dispatch {
namespace {

using Clock = std::chrono::steady_clock;

// Far beyond any delay the application asks for; keeps the arithmetic below finite.
constexpr double kMaxDelaySeconds = 100.0 * 365 * 24 * 3600;

std::chrono::nanoseconds toDuration(double seconds)
{
    if (!(seconds > 0)) // also catches NaN
        return std::chrono::nanoseconds::zero();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(std::min(seconds, kMaxDelaySeconds)));
}

QThreadPool *makeBackPool()
{
    // Never deleted: a destructor at exit would wait for tasks that may wait forever.
    auto *pool = new QThreadPool;
    // A new thread starts whenever a task arrives and none is idle, so tasks that
    // block (waiters, sleeps, slow disks) cannot hold up the others.
    pool->setMaxThreadCount(64);
    pool->setExpiryTimeout(30 * 1000);
    pool->setObjectName(QStringLiteral("back"));
    return pool;
}

// One thread that holds the background pool's delayed tasks until they are due, so
// their timing depends neither on the main event loop nor on a pool thread.
class BackTimer final
{
public:
    void schedule(Clock::time_point due, Task task)
    {
        std::lock_guard lock(m_mutex);
        m_queue.emplace(due, std::move(task));
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "back-timer");
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_queue.empty()) {
                m_wake.wait(lock);
                continue;
            }
            auto first = m_queue.begin();
            if (Clock::now() < first->first) {
                m_wake.wait_until(lock, first->first);
                continue;
            }
            Task task = std::move(first->second);
            m_queue.erase(first);
            lock.unlock();
            asyncBack(std::move(task));
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, Task> m_queue; // equal times keep their order
    bool m_started = false;
};

BackTimer &backTimer()
{
    // Never deleted: its detached thread uses it until the process ends.
    static BackTimer *timer = new BackTimer;
    return *timer;
}

// On the main thread: run task once the deadline has passed. QTimer takes int
// milliseconds, so very long delays are covered by re-arming.
void armMainTimer(QDeadlineTimer deadline, Task task)
{
    const qint64 remaining = deadline.remainingTime(); // rounded up, so never early
    const int interval = int(std::min<qint64>(std::max<qint64>(remaining, 0), INT_MAX / 2));
    QTimer::singleShot(interval, Qt::PreciseTimer, qApp, [deadline, task = std::move(task)]() mutable {
        if (deadline.hasExpired())
            task();
        else
            armMainTimer(deadline, std::move(task));
    });
}

} // namespace

QThreadPool *backPool()
{
    static QThreadPool *pool = makeBackPool();
    return pool;
}

bool isMainThread()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    // Before the application object exists, the main thread is the process's first one.
    return gettid() == getpid();
}

void asyncMain(Task task)
{
    if (!task)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        platformLog(4, QStringLiteral("Warning: dispatch: no application object, main-thread task dropped"));
        return;
    }
    // Queued even on the main thread: the task runs from the event loop, after the caller returns.
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

void afterMain(Task task, double delaySeconds)
{
    if (!task)
        return;
    // The clock starts now, whichever thread the call comes from.
    const QDeadlineTimer deadline(toDuration(delaySeconds), Qt::PreciseTimer);
    if (isMainThread() && qApp) {
        armMainTimer(deadline, std::move(task));
        return;
    }
    asyncMain([deadline, task = std::move(task)]() mutable { armMainTimer(deadline, std::move(task)); });
}

void asyncBack(Task task)
{
    if (!task)
        return;
    backPool()->start(std::move(task));
}

void afterBack(Task task, double delaySeconds)
{
    if (!task)
        return;
    const auto due = Clock::now() + toDuration(delaySeconds);
    backTimer().schedule(due, std::move(task));
}

} // namespace dispatch
