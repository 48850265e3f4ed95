// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "batchprogress.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/keys.h>
#include <lumakit/foundation/bytesizes.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/widgets/progresssheets.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

// Turns the state of a batch into text and a percentage, and runs backup deletions with a progress
// sheet when the batch is large enough. The deletion's background reports first pass through a
// pace limiter; those let through fill a copy of the starting state, whose text goes to the sheet.
// Completion closes the sheet before the caller's callback runs.
QString BatchProgress::text() const
{
    const QString items = QCoreApplication::translate("BatchProgress", "%1 of %2").arg(done).arg(total);
    if (bytesTotal == 0)
        return items;
    return QCoreApplication::translate("BatchProgress", "%1 \u2013 %2 of %3")
        .arg(items, formattedByteSize(qint64(std::min(bytesDone, bytesTotal))), formattedByteSize(qint64(bytesTotal)));
}

double BatchProgress::percent() const
{
    if (bytesTotal > 0)
        return 100.0 * double(std::min(bytesDone, bytesTotal)) / double(bytesTotal);
    return total > 0 ? 100.0 * double(std::min(done, total)) / double(total) : 0.0;
}

bool ProgressPace::due(qsizetype done, qsizetype total)
{
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(m_lock);
    // A held-back report leaves m_last alone, so a steady stream cannot postpone the next one:
    // after a pass at 0 ms, 30 ms is refused and 55 ms passes. The lock makes test and update one
    // step.
    if (done < total && now - m_last < std::chrono::milliseconds(50))
        return false;
    m_last = now;
    return true;
}

void deleteBackupsShowingProgress(const QStringList &names, quint64 bytesTotal, QPointer<QWidget> window,
                                  std::function<void(int missing)> done)
{
    if (names.size() <= kBatchWithoutProgress) {
        Ashvault::deleteBackups(names, std::move(done));
        return;
    }
    // Without a window the sheet gets one of its own, gone with the sheet.
    QPointer<QWidget> host = window;
    if (!host) {
        host = new QWidget(nullptr, Qt::Window);
        host->setAttribute(Qt::WA_DontShowOnScreen);
    }
    beginCountedProgress(
        host, QCoreApplication::translate("BatchProgress", "Deleting %n Backups", nullptr, int(names.size())));
    BatchProgress start{0, names.size(), 0, bytesTotal};
    setCountedProgress(host, 0, start.text());
    // Shared because std::function copies its callable and the mutex makes ProgressPace
    // uncopyable; all copies keep one clock.
    auto pace = std::make_shared<ProgressPace>();
    Ashvault::deleteBackups(
        names,
        [host, ownHost = !window, done = std::move(done)](int missing) {
            endCountedProgress(host);
            // ownHost was fixed when the deletion began, so a caller's window closed meanwhile is
            // not mistaken for our own.
            if (ownHost && host)
                host->deleteLater();
            if (done)
                done(missing);
        },
        [host, start, pace](qsizetype count, quint64 bytesFreed) {
            if (!pace->due(count, start.total))
                return;
            BatchProgress progress = start;
            progress.done = count;
            progress.bytesDone = bytesFreed;
            // By items: the bytes a removal frees (blocks) need not add up to the sizes measured.
            setCountedProgress(host, 100.0 * double(count) / double(start.total), progress.text());
        });
}
