// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "batchprogress.h"

#include <ashvault/engine/restoration.h>
#include <lumakit/foundation/fileoperations.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

// Gives backups back one after another on the background queue: into a folder, in
// place, or into the Trash. The window stays responsive; a progress sheet with a Cancel
// button appears on it when a batch takes a while. Alerts report an item that exists
// already or a failed copy; finished() follows the last one. Nothing is ever replaced.
class RestoreQueue final : public QObject
{
    Q_OBJECT
public:
    // One backup to give back.
    struct Job
    {
        enum class Kind { IntoFolder, InPlace, PutBack };
        QString name;
        Kind kind = Kind::IntoFolder;
        QByteArray folder; // IntoFolder
        bool keepBoth = false;
    };

    // `backupFolder` holds the backups; `window` answers where the progress sheet goes
    // (none: no sheet).
    RestoreQueue(QByteArray backupFolder, std::function<QWidget *()> window, QObject *parent = nullptr);
    // A batch under way is cancelled and waited for (bounded).
    ~RestoreQueue() override;

    // What the last batch did, for the feedback after it: where each item went.
    struct Report
    {
        bool putBack = false;
        QList<QByteArray> paths; // the restored items, or those put back into the Trash

        // What went where, for people: "“report.txt” was restored to “~/Letters”",
        // "3 backups were restored to …", "… are back in the Trash".
        QString summary() const;
        // The first few names, one a line, when there are several; empty for one.
        QString names() const;
    };

    // Starts a batch unless one runs already.
    void start(const QList<Job> &jobs);
    bool isRestoring() const { return bool(m_copy) || !m_queue.isEmpty(); }
    // Cancels the batch: the copy under way stops, its partial item is removed, and it
    // is waited for at most `timeout`. True when no copy runs any more.
    bool stop(std::chrono::milliseconds timeout);
    // Valid from finished() on, until the next batch ends.
    const Report &lastReport() const { return m_lastReport; }

    // Test seam: consulted by every restore copy as CopyOptions::testHook is, with the
    // copy's cancel flag (a test can make a copy that is slow until it is cancelled).
    using CopyHook = std::function<int(CopyStep, const QByteArray &, const std::atomic<bool> &cancel)>;
    static void setCopyHookForTesting(CopyHook hook);

Q_SIGNALS:
    void finished();

private:
    struct Copy;
    void next();
    void copyFinished(const std::shared_ptr<Copy> &copy, const Job &job);
    bool noteFailure(const QString &name, bool putBack, const Restoration::Outcome &result);
    void noteDone(bool putBack, const Restoration::Outcome &result);
    void end();
    void showProgress();
    void showProgressLater();
    void updateProgress();

    QByteArray m_folder;
    std::function<QWidget *()> m_window;
    QList<Job> m_queue;
    // Failures of the batch under way that are reported at its end: every one of a put
    // back; those of a restore after the first, which has its own alert.
    QStringList m_failures;
    std::shared_ptr<Copy> m_copy; // the copy under way
    // The batch under way, as its progress sheet shows it.
    struct Batch
    {
        quint64 id = 0;
        bool putBack = false;
        bool failed = false; // a restore's first failure was alerted
        BatchProgress progress;
        QPointer<QWidget> sheet; // the window showing the sheet, once shown
        // Its restores, flushed to disk together; used by the background copies in turn.
        std::shared_ptr<Restoration::Batch> restores = std::make_shared<Restoration::Batch>();
    };
    Batch m_batch;
    Report m_report;
    Report m_lastReport;
    quint64 m_batchCount = 0;
    QTimer *m_progressTimer = nullptr;
    bool m_quitting = false;
};
