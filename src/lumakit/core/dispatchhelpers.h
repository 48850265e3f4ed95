#pragma once

#include <QVariant>

#include <functional>

// Moving work between the main thread and the background queue. Delays and
// timeouts are seconds; "back" is the process-wide background pool.
using dispatch_block_t = std::function<void()>;

void dispatch_async_main(dispatch_block_t task);              // queued, returns at once (also on main)
void dispatch_sync_main(dispatch_block_t task);               // inline on main, else queued and awaited
void dispatch_after_main(dispatch_block_t task, float delay); // on main after the delay
void dispatch_async_back(dispatch_block_t task);
void dispatch_sync_back(dispatch_block_t task);
void dispatch_after_back(dispatch_block_t task, float delay);
// Waits at most `timeout` for the task; true when the wait timed out (the task goes on).
bool dispatch_sync_back_timeout(dispatch_block_t task, float timeout);

// Runs a task that starts asynchronous work, which hands its result to
// dispatch_async_to_sync_resulthandler exactly once; waits for it and returns it.
// One such call at a time in the whole process.
QVariant dispatch_async_to_sync(dispatch_block_t task);
void dispatch_async_to_sync_resulthandler(const QVariant &result);
