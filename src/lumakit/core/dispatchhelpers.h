// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QVariant>

#include <functional>
#include <optional>

// Moving work between the main thread and the background queue ("back": the
// process-wide background pool, see platform/dispatch.h). A task is a closure without
// arguments; an empty task is ignored (the synchronous forms return at once).
//
// Delays and timeouts are seconds as a 32-bit float, multiplied by 1e9 in 32-bit
// arithmetic and truncated to whole nanoseconds, counted from the moment of the call.
// Zero, negative and NaN mean "now"; +inf and anything beyond the 64-bit nanosecond
// range mean "never" (a delayed task does not run, a timeout never expires).
using dispatch_block_t = std::function<void()>;

// Queues the task on the main thread and returns at once, also when called there.
void dispatch_async_main(dispatch_block_t task);
// On the main thread runs the task at once; from any other thread queues it there and
// waits until it has run. Without an application object there is no main event loop:
// the task is dropped with a warning instead of waiting forever.
void dispatch_sync_main(dispatch_block_t task);
void dispatch_after_main(dispatch_block_t task, float delay);
void dispatch_async_back(dispatch_block_t task);
// Runs the task on the background queue and waits until it has run.
void dispatch_sync_back(dispatch_block_t task);
void dispatch_after_back(dispatch_block_t task, float delay);
// Queues the task on the background queue and waits at most `timeout`: true when the
// wait timed out, false when the task finished in time. A task that times out goes
// on running; nothing cancels it.
bool dispatch_sync_back_timeout(dispatch_block_t task, float timeout);

// Runs the task on the calling thread, then waits without limit for the result that
// the asynchronous work it started hands to dispatch_async_to_sync_resulthandler
// (exactly once, from any thread, possibly before the task returns), and returns it.
// The pending result is process-wide state, so calls run one at a time: a call from
// another thread waits for the running one to finish; a call from inside the running
// one (same thread) would wait on itself, so it logs an error and returns an invalid
// QVariant. A caller waiting on the main thread must not need the main thread to
// deliver its result.
QVariant dispatch_async_to_sync(dispatch_block_t task);
// Delivers the result of the call in progress. Only the first delivery counts; one
// that arrives when no call is waiting for it is dropped with a warning, so a late
// result never answers a later call.
void dispatch_async_to_sync_resulthandler(const QVariant &result);

// The delay in whole nanoseconds as the helpers compute it; nullopt for "never".
std::optional<qint64> _dispatch_delay_nanoseconds(float seconds);
