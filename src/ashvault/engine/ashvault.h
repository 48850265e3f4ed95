// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

#include "backupfailures.h"
#include "backuppass.h"
#include "backuprecords.h"

#include <lumakit/foundation/filesystem.h>

#include <QHash>
#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class DirectoryObservation;
class KTCorrectTimer;

// The backup engine: watches the Trash and copies every new item into the backup
// folder, one pass at a time. Lives on the main thread for the life of the process.
class MountWatcher;
class QFileSystemWatcher;

class Ashvault final : public QObject
{
    Q_OBJECT
public:
    // observeTrash false leaves passes to explicit calls (tests that count passes).
    explicit Ashvault(QObject *parent = nullptr, bool observeTrash = true);
    ~Ashvault() override;

    // Starts a pass when automatic backup is on (main thread).
    void backupTrash();
    // Arranges one more pass after the running one (main thread).
    void deferBackup();
    // What every change in the Trash leads to (main thread).
    void trashDidChange();

    bool backupsRunning() const { return m_backupsRunning.load(); }
    bool deferRunning() const { return m_deferRunning.load(); }

    // True when the item is left out of backups. Reads the filter settings afresh.
    bool shouldSkipBackup(const QUrl &url) const;
    bool shouldSkipBackup(const QByteArray &path) const;

    void trimBackups();

    // What trimming to a limit finds now, from one walk of the backup folder: each entry's
    // size, the total, and the recorded backups it would delete, oldest first, until the
    // folder fits. None when what is not a recorded backup alone is over the limit
    // (deleting every backup would not help). The settings page asks it before a
    // stricter limit is stored.
    struct TrimPlan
    {
        QHash<QString, quint64> sizes; // record text of each entry → its size
        quint64 total = 0;
        quint64 limit = 0;
        bool foreignOverLimit = false;
        QStringList doomed;
        quint64 doomedBytes = 0;
    };
    static TrimPlan planTrim(qint64 limitMiB);
    // The recorded backups older than the given number of days, in record order; names
    // without a date go to `damaged` when given.
    static QStringList expiredBackups(qint64 days, QStringList *damaged = nullptr);

    // At quit: lets a running pass or trim reach its end (bounded), so what it copied
    // is recorded. Processes events meanwhile; true when nothing runs any more.
    bool finishWork(int timeoutMs);

    // The backup name of an item: "date__name", where a name too long for the file
    // system is shortened (a valid UTF-8 prefix, a mark made from the whole name, the
    // extension) and variant n > 1 adds "~n" before the extension. Never over 255 bytes.
    static QByteArray backupNameFor(const QByteArray &datePart, const QByteArray &itemName, int variant = 1);

    // Whether backup can work here: the volume of the Trash and the backup folder is a
    // persistent local file system, and the Trash can be listed. (The names are those of
    // the checks they stand for elsewhere: any persistent local file system passes the
    // first, and the second needs no more than read access to the Trash.)
    static bool haveAPFS();
    static bool hasFullDiskAccess();
    static bool isPersistentLocalFileSystem(const QString &type);
    // Whether the backup folder is on the disk its backups are on ("BackupFolderDisk"). Not
    // when the folder lies on another file system (an empty mount point standing in for an
    // unmounted disk) and holds none of the newest backups, nor when it is missing while
    // backups are recorded and its nearest folder is on another file system. The disk is
    // noted when none is, or when the folder has moved with its backups (or has no
    // backups yet). While it is not connected, backup pauses: nothing is written there.
    // Posts "BackupStatusChanged" when the answer changes. Any thread: a statfs and a few stats.
    static bool checkBackupDisk();
    // What the last check found: true while the disk that holds the backups is away.
    static bool backupDiskAway();
    // Where that disk was mounted, as noted (for messages; may be empty).
    static QString backupDiskMountPoint();
    // Forces "BackupStatus" to 0 when a check fails; posts "BackupStatusChanged" once.
    static void refreshStatus();
    static void toggleStatus();
    // The recorded backups' count and total size (walks every one: slow with many; any thread).
    struct BackupsTotal
    {
        quint64 count = 0;
        quint64 bytes = 0;
    };
    static BackupsTotal measureBackups();
    // Deletes every recorded backup, in the background; what else lies in the folder
    // stays. `missing` hears (main thread) how many were already gone.
    void _deleteAllBackups(std::function<void(int missing)> missing = {});
    // Deletes recorded backups (the window's delete and delete-all) through
    // BackupRecords::removeBackupsNow, in the background and in folder order. Call on the
    // main thread; `done` runs there afterwards with how many of the named items were
    // already missing; `progress` runs on the background thread.
    static void deleteBackups(const QStringList &names, std::function<void(int missing)> done = {},
                              BackupRecords::RemovalProgress progress = {});

    // The work that changes which backups exist besides a pass's copies (putting right
    // what a crash left, trimming and expiry, deletions by the user) runs whole and one
    // at a time: none decides from a folder another is half-way through changing. Runs
    // `work` on the calling thread once no other such work runs.
    static void inFolderOrder(const std::function<void()> &work);
    // How many callers of inFolderOrder wait for their turn (tests hold races open with it).
    static int folderWorkWaitingForTesting();

    // What a crash (or a damaged settings file) may have left in the backup folder is put
    // right: unfinished copies removed, interrupted removals finished, backups without a
    // record recorded. By the holder of the instance lock, before it reads the records.
    static void putRightWhatACrashLeft();

    // The part of a backup name before "__": the item's modification time, local
    // time, fixed pattern and locale. An unreadable date gives kUnknownDatePart.
    static QString backupDatePart(const QDateTime &modified);
    static inline const QString kUnknownDatePart = QStringLiteral("0000-00-00_00.00.00");

    KTCorrectTimer *trimTimer() const { return m_trimTimer; }

Q_SIGNALS:
    // A pass is starting (main thread).
    void passStarted();
    // A pass has ended (main thread), after its "BackupsChanged".
    void passEnded();

public:
    // Called on the background queue as each pass body starts (tests hold a pass open with it).
    void setPassStartHookForTesting(std::function<void()> hook) { m_passStartHook = std::move(hook); }
    // Test seam: called on the background queue at each step of a pass with the Trash
    // item concerned (none for a batch).
    using PassStep = BackupPass::Step;
    void setPassStepHookForTesting(BackupPass::StepHook hook) { m_passStepHook = std::move(hook); }
    // Test seam: the CopyOptions::testHook of the pass's copies, also consulted for the
    // rename that gives a finished copy its backup name (as for a single copy).
    void setCopyHookForTesting(std::function<int(CopyStep, const QByteArray &sourcePath)> hook)
    {
        m_copyHook = std::move(hook);
    }
    double settleSeconds = 1.0;     // an item changed more recently than this is taken by a later pass
    double settleLimitSeconds = 30; // ...unless it has kept changing this long: then it is copied as it stands
    int retryFirstSeconds = 30;     // failed items are retried after this, doubling...
    int retryLastSeconds = 600;     // ...up to this

private:
    void runPassBody();
    // Arms the daily run (trimming and expiry, then the ping) a day from now.
    void armDailyTimer();
    static void adoptUnrecordedBackups(const QByteArray &folder);
    // What a crash may have left in the backup folder is put right once, before the first
    // pass looks at the records; in the background, so a large folder never delays start.
    void ensureStartupMaintenance();
    void scheduleRetry(bool failing);
    // On the main thread; `reported` (the failures and the incomplete backups) becomes the failures list.
    void passFinished(bool retryLater, bool failing, const QList<BackupFailure> &reported,
                      const QList<BackupFailure> &skipped);
    void runTrimBody(); // trimBackups in its turn of folder work
    void sendPing(const QString &kind, const QString &file);
    // Posts "BackupsTrimmed" (main thread) when a trimming run removed any backup.
    static void announceTrimmed(const QString &reason, const BackupsTotal &removed);

    std::atomic<bool> m_backupsRunning{false};
    std::atomic<bool> m_deferRunning{false};
    std::atomic<int> m_trimsRunning{0};
    std::atomic<bool> m_stopping{false};
    std::once_flag m_startupMaintenance;
    std::atomic<int> m_backgroundTasks{0};
    QTimer *m_retryTimer = nullptr;
    int m_retryDelay = 0;
    BackupPass::StepHook m_passStepHook;
    std::function<int(CopyStep, const QByteArray &)> m_copyHook;

    BackupPass::Memory m_passMemory;       // what passes learn about the Trash, kept for the next
    KTCorrectTimer *m_trimTimer = nullptr; // the next daily run; follows the machine's sleep
    std::shared_ptr<DirectoryObservation> m_observation;
    // Other disks' Trashes: the observations of the covered ones, by trash folder, and
    // their disks' top folders, where a first deletion makes a Trash.
    void refreshDiskObservations();
    // Starts watching the items folder of a Trash.
    std::shared_ptr<DirectoryObservation> watchTrash(const QString &filesFolder);
    QHash<QByteArray, std::shared_ptr<DirectoryObservation>> m_diskObservations;
    QFileSystemWatcher *m_topWatcher = nullptr;
    MountWatcher *m_mountWatcher = nullptr;
    quint64 m_disksToken = 0;
    quint64 m_putBackToken = 0;
    quint64 m_statusToken = 0;
    bool m_wasOn = false; // the status last seen, on the main thread
    std::function<void()> m_passStartHook;
};
