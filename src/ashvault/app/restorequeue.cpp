// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "restorequeue.h"

#include "shownnames.h"

#include <ashvault/engine/backuprecords.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/progresssheets.h>
#include <platform/standardfolders.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {
// A restore that takes longer than this shows its progress panel.
constexpr int kProgressDelayMilliseconds = 400;
// While the sheet is up, updateProgress() runs at this interval, ten times a second.
constexpr int kProgressRefreshMilliseconds = 100;
// How long a quit or a closing window waits for a cancelled copy to clean up.
constexpr std::chrono::milliseconds kStopTimeout{5000};

// Guards g_copyHook, which setCopyHookForTesting() writes and next() copies. A copy keeps the hook
// it was started with, even if another is set while it runs.
QMutex g_copyHookLock;
RestoreQueue::CopyHook g_copyHook;

} // namespace

// One copy, shared with the background task that runs it.
struct RestoreQueue::Copy
{
    // Set by stop() or the sheet's Cancel and read by the background task. It only asks: the copy
    // still ends by itself and reports back.
    std::atomic<bool> cancel{false};
    std::atomic<quint64> bytes{0}; // copied so far
    Restoration::Outcome result;
    // Outcomes of restores that waited in the batch, flushed after this copy.
    QList<Restoration::Batch::Done> flushed;
    // Held while the task publishes result, flushed and done, and by stop() while it waits on
    // finished.
    std::mutex lock;
    std::condition_variable finished;
    bool done = false; // guarded by lock
};

RestoreQueue::RestoreQueue(QByteArray backupFolder, std::function<QWidget *()> window, QObject *parent)
    : QObject(parent), m_folder(std::move(backupFolder)), m_window(std::move(window))
{
    // After the event loop has ended nothing may start again; what runs is cancelled.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // Set before stop(), so that a completion still reaching the main thread makes next()
            // end the batch instead of taking another job.
            m_quitting = true;
            stop(kStopTimeout);
        });
}

// Should the copy outlast the wait, it goes on with its own shared Copy, and its completion finds
// the QPointer null.
RestoreQueue::~RestoreQueue() { stop(kStopTimeout); }

void RestoreQueue::setCopyHookForTesting(CopyHook hook)
{
    QMutexLocker lock(&g_copyHookLock);
    g_copyHook = std::move(hook);
}

// Resets the state of the batch, then hands the first job to next(). A call during a batch, after
// quitting began or without jobs is dropped, and no finished() follows it.
void RestoreQueue::start(const QList<Job> &jobs)
{
    if (isRestoring() || m_quitting || jobs.isEmpty())
        return;
    m_queue = jobs;
    m_failures.clear();
    m_batch = Batch{};
    // Ids start at 1, and end() leaves a fresh Batch with id 0. Delayed callbacks compare the id
    // they captured, so one left over from batch 3 does nothing while batch 4 runs.
    m_batch.id = ++m_batchCount;
    m_batch.progress.total = jobs.size();
    // One restore among the jobs is enough to make this false and give the batch the wording for
    // restores.
    m_batch.putBack =
        std::all_of(jobs.cbegin(), jobs.cend(), [](const Job &job) { return job.kind == Job::Kind::PutBack; });
    // The bytes to copy, measured beside the copying; until then the sheet counts items.
    QStringList names;
    for (const Job &job : jobs)
        names << job.name;
    // The task gets copies of the folder and the names because it may outlive this object. The
    // pointer self is looked into only back on the main thread, where the result is dropped if the
    // batch is over.
    dispatch_async_back([self = QPointer(this), folder = m_folder, names, id = m_batch.id] {
        const quint64 bytes = BackupRecords::measuredBytes(folder, names);
        dispatch_async_main([self, id, bytes] {
            if (self && self->m_batch.id == id && self->isRestoring())
                self->m_batch.progress.bytesTotal = bytes;
        });
    });
    // A batch above the threshold gets its sheet at once; one of exactly that size or smaller gets
    // it only if it still runs after 400 ms.
    if (jobs.size() > kBatchWithoutProgress)
        showProgress();
    else
        showProgressLater();
    next();
}

void RestoreQueue::showProgressLater()
{
    // The batch may have ended by the time the timer fires, and another may have begun, so both
    // the id and the running state are checked.
    QTimer::singleShot(kProgressDelayMilliseconds, this, [this, id = m_batch.id] {
        if (m_batch.id == id && isRestoring())
            showProgress();
    });
}

void RestoreQueue::showProgress()
{
    if (m_batch.sheet || m_quitting || !m_window || !m_window())
        return;
    // While a question is up (one of this batch's alerts, the quit question) the sheet
    // waits: shown then, it would raise the window over the question and hide it.
    if (QWidget *modal = QApplication::activeModalWidget();
        modal && modal->objectName() != QLatin1String("ProgressSheet")) {
        // Tries again after another 400 ms, and so on until the question is gone or the batch is
        // over.
        showProgressLater();
        return;
    }
    m_batch.sheet = m_window();
    const qsizetype count = m_batch.progress.total;
    const QString message = m_batch.putBack ? tr("Putting %n Backup(s) Back into the Trash", nullptr, int(count))
                                            : tr("Restoring %n Backup(s)", nullptr, int(count));
    // Cancel does not end the batch itself. It empties the queue and flags the copy; that copy's
    // completion then reaches next(), which finds no job left and calls end().
    beginCountedProgress(m_batch.sheet, message, [self = QPointer(this), id = m_batch.id] {
        if (!self || self->m_batch.id != id)
            return;
        self->m_queue.clear();
        if (self->m_copy)
            self->m_copy->cancel = true;
    });
    updateProgress();
    // Made for the first sheet and reused by later batches; end() only stops it.
    if (!m_progressTimer) {
        m_progressTimer = new QTimer(this);
        m_progressTimer->setInterval(kProgressRefreshMilliseconds);
        connect(m_progressTimer, &QTimer::timeout, this, &RestoreQueue::updateProgress);
    }
    m_progressTimer->start();
}

void RestoreQueue::updateProgress()
{
    if (!m_batch.sheet)
        return;
    // The running copy's bytes are added to a local copy, for display only. With 30 MB finished
    // and 5 MB of the current item copied, the sheet gets 35 MB while the batch still holds 30.
    BatchProgress progress = m_batch.progress;
    if (m_copy)
        progress.bytesDone += m_copy->bytes.load();
    setCountedProgress(m_batch.sheet, progress.percent(), progress.text());
}

// Starts one job and returns. The chain goes on when that copy's completion calls copyFinished(),
// which calls this again, so two copies of a batch never overlap.
void RestoreQueue::next()
{
    if (m_queue.isEmpty() || m_quitting) {
        end();
        return;
    }
    const Job job = m_queue.takeFirst();
    const QPointer<RestoreQueue> self(this);
    auto copy = std::make_shared<Copy>();
    m_copy = copy;
    {
        QMutexLocker lock(&g_copyHookLock);
        // The closure holds shared pointers to the copy and the batch's restores, so the raw
        // pointers put into the options stay valid even if this object goes. The value last is
        // taken after the job has left the queue: for three jobs it is false, false, true.
        dispatch_async_back(
            [copy, job, hook = g_copyHook, self, restores = m_batch.restores, last = m_queue.isEmpty()] {
                Restoration::Options options;
                options.batch = restores.get();
                options.cancel = &copy->cancel;
                options.conflict = job.keepBoth ? Restoration::Conflict::KeepBoth : Restoration::Conflict::Refuse;
                options.progress = [&bytes = copy->bytes](quint64 copied) { bytes = copied; };
                if (hook)
                    options.testHook = [hook, &copy = *copy](CopyStep step, const QByteArray &path) {
                        return hook(step, path, copy.cancel);
                    };
                Restoration::Outcome result;
                switch (job.kind) {
                case Job::Kind::IntoFolder:
                    result = Restoration::restore(job.name, joinedPath(job.folder, Restoration::restoredName(job.name)),
                                                  options);
                    break;
                case Job::Kind::InPlace:
                    result = Restoration::restoreInPlace(job.name, options);
                    break;
                case Job::Kind::PutBack: {
                    const Restoration::PutBackOutcome put = Restoration::putBack(job.name, &copy->cancel);
                    // Success wins over a cancel that came too late: an item that is back in the
                    // Trash counts as done.
                    result.status = put.ok()              ? Restoration::Outcome::Status::Restored
                                    : copy->cancel.load() ? Restoration::Outcome::Status::Cancelled
                                                          : Restoration::Outcome::Status::Failed;
                    // This is a name within the Trash, not a full path as for the other kinds;
                    // noteDone() builds the path.
                    result.target = put.trashName;
                    result.reason = put.reason;
                    break;
                }
                }
                // The waiting restores get their names at the end, when cancelled and now and then.
                QList<Restoration::Batch::Done> flushed;
                // The cancel flag is tested as well because Cancel empties the queue after last
                // was computed as false. This copy is then the final one, and earlier restores
                // would otherwise stay waiting.
                if (last || copy->cancel.load() || restores->isDue())
                    flushed = restores->flush();
                {
                    // The results are stored before done is set, under the same lock, so whoever
                    // sees done as true also sees them complete.
                    const std::lock_guard lock(copy->lock);
                    copy->result = std::move(result);
                    copy->flushed = std::move(flushed);
                    copy->done = true;
                }
                copy->finished.notify_all();
                dispatch_async_main([self, copy, job] {
                    if (self)
                        self->copyFinished(copy, job);
                });
            });
    }
}

void RestoreQueue::copyFinished(const std::shared_ptr<Copy> &copy, const Job &job)
{
    if (copy != m_copy)
        return;
    // Let go before its bytes join the total below, so a timer tick during an alert cannot count
    // them twice.
    m_copy.reset();
    ++m_batch.progress.done;
    m_batch.progress.bytesDone += copy->bytes.load();
    const Restoration::Outcome &result = copy->result; // written before `done`, read after it
    const bool putBack = job.kind == Job::Kind::PutBack;
    // The remaining jobs are dropped, but the flushed outcomes below are still handled: they
    // belong to items copied earlier.
    if (result.status == Restoration::Outcome::Status::Cancelled) {
        m_queue.clear();
    } else {
        noteDone(putBack, result);
        if (!noteFailure(job.name, putBack, result))
            return;
    }
    for (const Restoration::Batch::Done &done : std::as_const(copy->flushed)) {
        noteDone(false, done.outcome);
        if (!noteFailure(done.record, false, done.outcome))
            return;
    }
    next();
}

// False when the controller went while its alert was up.
bool RestoreQueue::noteFailure(const QString &name, bool putBack, const Restoration::Outcome &result)
{
    using Status = Restoration::Outcome::Status;
    // A waiting restore is neither a success nor a failure yet; its final outcome arrives later in
    // a flushed list.
    if (result.status == Status::Restored || result.status == Status::Waiting || m_quitting)
        return true;
    const QPointer<RestoreQueue> self(this);
    // If three put-backs fail, all three are listed at the end. If three restores fail, the first
    // gets its own alert and the other two are listed as "2 more".
    if (putBack) {
        m_failures << makeString(QStringLiteral("%@: %@"), shownName(name), result.reason.shown());
    } else if (m_batch.failed) {
        // One alert per batch: a thousand items that all fail must not ask a thousand
        // times, each question blocking the sheet's Cancel and the tray's Quit.
        m_failures << makeString(QStringLiteral("%@: %@"), shownName(name),
                                 result.status == Status::Exists
                                     ? tr("an item is already at %1").arg(shownPath(result.target))
                                     : result.reason.shown());
    } else {
        // Set before the alert, because this object may no longer exist when the alert returns.
        m_batch.failed = true;
        // Something there already (also one made while the copy ran): it stays as it is.
        if (result.status == Status::Exists)
            alert(tr("“%1” was not restored").arg(breakable(shownName(nameFromBytes(nameOfPath(result.target))))),
                  tr("An item of the same name is already in “%1”. Ashvault never replaces files or folders: "
                     "restore it again to keep both, or into another folder.")
                      .arg(breakable(shownPath(folderOfPath(result.target)))),
                  tr("OK"));
        else
            alert_apptitled(tr("Restore of item failed with error %1").arg(breakable(result.reason.shown())),
                            tr("D'Oh"));
    }
    return bool(self);
}

QString RestoreQueue::Report::summary() const
{
    if (paths.isEmpty())
        return {};
    const qsizetype count = paths.size();
    const QByteArray folder = folderOfPath(paths.first());
    // Compares each parent folder with that of the first path: /a/x and /a/y share one, /a/x and
    // /b/y do not.
    const bool oneFolder =
        std::all_of(paths.cbegin(), paths.cend(), [&](const QByteArray &path) { return folderOfPath(path) == folder; });
    const QString name = shownName(nameFromBytes(nameOfPath(paths.first())));
    if (putBack)
        return count == 1 ? tr("“%1” is back in the Trash").arg(name)
                          : tr("%n backup(s) are back in the Trash", nullptr, int(count));
    if (count == 1)
        return tr("“%1” was restored to “%2”").arg(name, shownHomePath(folder));
    if (oneFolder)
        return tr("%n backup(s) were restored to “%1”", nullptr, int(count)).arg(shownHomePath(folder));
    return tr("%n backup(s) were restored to where they were", nullptr, int(count));
}

QString RestoreQueue::Report::names() const
{
    constexpr qsizetype kListed = 5;
    if (paths.size() < 2)
        return {};
    QStringList names;
    for (const QByteArray &path : paths.mid(0, kListed))
        names << shownName(nameFromBytes(nameOfPath(path)));
    // Seven paths give five names and a last line for the 2 others.
    if (paths.size() > kListed)
        names << tr("…and %n more", nullptr, int(paths.size() - kListed));
    return names.join(QLatin1Char('\n'));
}

void RestoreQueue::noteDone(bool putBack, const Restoration::Outcome &result)
{
    if (result.status != Restoration::Outcome::Status::Restored)
        return;
    // A put-back target is joined to the Trash's files folder, so the report holds full paths for
    // both kinds.
    m_report.paths << (putBack ? joinedPath(QFile::encodeName(StandardFolders::trashFilesFolder()), result.target)
                               : result.target);
}

void RestoreQueue::end()
{
    m_queue.clear();
    if (m_progressTimer)
        m_progressTimer->stop();
    if (m_batch.sheet)
        endCountedProgress(m_batch.sheet);
    const bool putBack = m_batch.putBack;
    // Clears the id and the sheet before the alert below, so late callbacks of this batch no
    // longer match. What is still needed was copied out above.
    m_batch = Batch{};
    const QStringList failures = std::exchange(m_failures, {});
    if (!failures.isEmpty() && !m_quitting) {
        const QPointer<RestoreQueue> self(this);
        const qsizetype count = failures.size();
        const QString title = putBack ? tr("%n backup(s) could not be put back into the Trash:", nullptr, int(count))
                                      : tr("%n more backup(s) could not be restored:", nullptr, int(count));
        alert_outputtext(title, {tr("OK")}, failures.join(QLatin1Char('\n')));
        if (!self)
            return;
    }
    // Hands the collected paths over and leaves m_report empty for the next batch. This comes
    // before finished(), so its receivers can read lastReport().
    m_lastReport = std::exchange(m_report, {});
    m_lastReport.putBack = putBack;
    Q_EMIT finished();
}

// Does not call end(); if this object lives on, the copy's completion does that through next().
bool RestoreQueue::stop(std::chrono::milliseconds timeout)
{
    m_queue.clear();
    const std::shared_ptr<Copy> copy = m_copy;
    if (!copy)
        return true;
    copy->cancel = true;
    // A copy stops within one chunk of data and removes what it made; its completion
    // on the main thread finds the controller gone or the restore over.
    std::unique_lock lock(copy->lock);
    // The condition is tested before sleeping, so a copy that is already done returns at once. On
    // a timeout the result is false and the copy may still be running.
    return copy->finished.wait_for(lock, timeout, [&] { return copy->done; });
}
