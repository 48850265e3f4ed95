// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <mutex>

// What a counted progress sheet says of a batch: items done of all, and bytes done of
// all where the total is known (0: not known yet).
struct BatchProgress
{
    qsizetype done = 0;
    qsizetype total = 0;
    quint64 bytesDone = 0;
    quint64 bytesTotal = 0;

    // "3 of 50 – 12.0 MiB of 456.8 MiB", or "3 of 50" without a byte total.
    QString text() const;
    // 0 to 100: by bytes where their total is known, else by items.
    double percent() const;
};

// Lets through about 20 progress reports a second from background work, and the last one,
// however many items: the main thread is not flooded. Any thread.
class ProgressPace
{
public:
    bool due(qsizetype done, qsizetype total);

private:
    std::mutex m_lock;
    std::chrono::steady_clock::time_point m_last;
};

// A batch of more than this many backups shows its progress on a sheet.
inline constexpr qsizetype kBatchWithoutProgress = 3;

// Deletes recorded backups in the background (Ashvault::deleteBackups); a batch of
// more than a few shows a counted sheet on `window` (a separate small window when there
// is none) until it is done. `bytesTotal`: their size when measured, else 0. `done` runs
// on the main thread with how many items were already missing.
void deleteBackupsShowingProgress(const QStringList &names, quint64 bytesTotal, QPointer<QWidget> window,
                                  std::function<void(int missing)> done);
