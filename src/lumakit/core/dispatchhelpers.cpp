// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dispatchhelpers.h"

#include "log.h"

#include <platform/dispatch.h>

#include <QCoreApplication>
#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A one-shot signal that a waiter can wait for, with or without a deadline.
class Completion final
{
public:
    // False when it had been signalled before.
    bool signal()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_done)
                return false;
            m_done = true;
        }
        m_changed.notify_all();
        return true;
    }

    bool isSignalled()
    {
        std::lock_guard lock(m_mutex);
        return m_done;
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
    }

    // True when signalled before the deadline.
    bool waitUntil(Clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, deadline, [this] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
};

// The platform takes seconds as a double; "never" becomes +inf, which it holds forever.
double platformDelay(float delay)
{
    const std::optional<qint64> nanoseconds = _dispatch_delay_nanoseconds(delay);
    return nanoseconds ? double(*nanoseconds) / 1e9 : std::numeric_limits<double>::infinity();
}

// The state of dispatch_async_to_sync: the pending call's completion (null when none)
// and the result delivered for it, both guarded by g_asyncToSyncState.
std::mutex g_asyncToSyncState;
std::shared_ptr<Completion> lwAsyncToSyncSema;
QVariant lwAsyncToSyncResult;
// Held for the whole of a call, so calls from different threads take turns.
std::mutex g_asyncToSyncTurn;
std::atomic<std::thread::id> g_asyncToSyncOwner{};

} // namespace

std::optional<qint64> _dispatch_delay_nanoseconds(float seconds)
{
    const float nanoseconds = seconds * 1000000000.0f; // 32-bit on purpose
    if (std::isnan(nanoseconds) || nanoseconds <= 0.0f)
        return 0;
    if (nanoseconds >= 9223372036854775808.0f) // 2^63: beyond qint64, and +inf
        return std::nullopt;
    return static_cast<qint64>(nanoseconds);
}

void dispatch_async_main(dispatch_block_t task) { dispatch::asyncMain(std::move(task)); }

void dispatch_sync_main(dispatch_block_t task)
{
    if (!task)
        return;
    if (dispatch::isMainThread()) {
        task();
        return;
    }
    if (!QCoreApplication::instance()) {
        lw_log_level(LogWarning, "Warning: dispatch_sync_main: no main event loop yet, task not run");
        return;
    }
    auto done = std::make_shared<Completion>();
    dispatch::asyncMain([task = std::move(task), done] {
        const auto signal = qScopeGuard([&done] { done->signal(); });
        task();
    });
    done->wait();
}

void dispatch_after_main(dispatch_block_t task, float delay)
{
    dispatch::afterMain(std::move(task), platformDelay(delay));
}

void dispatch_async_back(dispatch_block_t task) { dispatch::asyncBack(std::move(task)); }

void dispatch_sync_back(dispatch_block_t task)
{
    if (!task)
        return;
    auto done = std::make_shared<Completion>();
    dispatch::asyncBack([task = std::move(task), done] {
        const auto signal = qScopeGuard([&done] { done->signal(); });
        task();
    });
    done->wait();
}

void dispatch_after_back(dispatch_block_t task, float delay)
{
    dispatch::afterBack(std::move(task), platformDelay(delay));
}

bool dispatch_sync_back_timeout(dispatch_block_t task, float timeout)
{
    const Clock::time_point start = Clock::now();
    if (!task)
        return false;
    // The background pool runs every task at the default priority, which is the only
    // quality of service there is to inherit here; the task needs no wrapping for it.
    auto done = std::make_shared<Completion>();
    dispatch::asyncBack([task = std::move(task), done] {
        const auto signal = qScopeGuard([&done] { done->signal(); });
        task();
    });
    const std::optional<qint64> nanoseconds = _dispatch_delay_nanoseconds(timeout);
    if (!nanoseconds || *nanoseconds >= (Clock::time_point::max() - start).count()) {
        done->wait();
        return false;
    }
    return !done->waitUntil(start + std::chrono::nanoseconds(*nanoseconds));
}

QVariant dispatch_async_to_sync(dispatch_block_t task)
{
    if (g_asyncToSyncOwner.load() == std::this_thread::get_id()) {
        lw_log_level(LogError, "Error: dispatch_async_to_sync called while its own call is in progress");
        return {};
    }
    if (!task) {
        lw_log_level(LogError, "Error: dispatch_async_to_sync without a task: no result would ever arrive");
        return {};
    }
    std::lock_guard turn(g_asyncToSyncTurn);
    g_asyncToSyncOwner = std::this_thread::get_id();
    const auto release = qScopeGuard([] { g_asyncToSyncOwner = std::thread::id(); });

    auto sema = std::make_shared<Completion>();
    {
        std::lock_guard lock(g_asyncToSyncState);
        lwAsyncToSyncSema = sema;
        lwAsyncToSyncResult = QVariant();
    }
    task();
    sema->wait();
    std::lock_guard lock(g_asyncToSyncState);
    lwAsyncToSyncSema.reset();
    return std::exchange(lwAsyncToSyncResult, QVariant());
}

void dispatch_async_to_sync_resulthandler(const QVariant &result)
{
    std::lock_guard lock(g_asyncToSyncState);
    if (!lwAsyncToSyncSema || lwAsyncToSyncSema->isSignalled()) {
        lw_log_level(LogWarning, "Warning: dispatch_async_to_sync_resulthandler: no call is waiting, result %@ dropped",
                     result);
        return;
    }
    lwAsyncToSyncResult = result;
    lwAsyncToSyncSema->signal();
}
