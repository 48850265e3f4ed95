// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

class QThreadPool;

// The two queues: "main" is the main thread's event loop, "back" one process-wide
// thread pool that starts another thread whenever a task arrives and none is idle,
// so a task that sleeps or waits never starves other background work.
namespace dispatch {

using Task = std::function<void()>;

QThreadPool *backPool();
bool isMainThread();

// Queue on the main thread's event loop (returns at once, also on the main thread).
void asyncMain(Task task);
// Run on the main thread after delaySeconds (counted from the call).
void afterMain(Task task, double delaySeconds);
// Queue on the background pool.
void asyncBack(Task task);
// Run on the background pool after delaySeconds.
void afterBack(Task task, double delaySeconds);

} // namespace dispatch
