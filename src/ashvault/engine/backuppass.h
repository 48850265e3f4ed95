// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "backupfailures.h"
#include "backupfilter.h"
#include "backuprecords.h"
#include "trashdisks.h"

#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filesystem.h>

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// What an item was when its backup was made: its size, entries and latest change, and
// its inode where known (0 for a backup adopted from the folder).
BackupRecords::Identity identityOf(const TreeSummary &summary, quint64 inode);
// What the item at `path`, whose top entry is `stat`, is now, as the pass compares items: a
// folder is measured (into *summary when given).
BackupRecords::Identity identityOf(const QByteArray &path, const ItemStat &stat,
                                   std::optional<TreeSummary> *summary = nullptr);
// The same of whatever stands at `path`; none when nothing does.
std::optional<BackupRecords::Identity> identityOf(const QByteArray &path);

// Items whose backup trimming removed while they were still in the Trash: the pass does
// not copy them straight back (trimming made room by removing them). Shared by trimming
// and the pass, which may run side by side (the daily run); any thread.
class TrimmedWhileInTrash final
{
public:
    // Remembered by what the item was, without the inode, which an adopted record lacks.
    static QString keyOf(const BackupRecords::Identity &identity, const QString &itemName);
    void remember(const QStringList &keys);
    // Whether the item's backup was trimmed; says so in the log the first time.
    bool holds(const BackupRecords::Identity &identity, const QString &itemName);
    // Forgets the items whose name is not among those still in a Trash.
    void keepOnly(const QSet<QString> &presentNames);

private:
    QMutex m_lock;
    QHash<QString, bool> m_items; // key → whether the pass has said so
};

// One pass over the Trashes: every item without a backup is copied into the backup
// folder, in batches that reach the disk before they get their backup names and the
// names before the records. Runs on the background queue, one pass at a time; what it
// learns about the Trash is kept for the next in a Memory the engine owns.
class BackupPass final
{
public:
    // Test seam: the points a step hook hears of, with the Trash item concerned (none for a batch).
    enum class Step {
        Copied,       // an item's copy is complete, before it is looked at again
        BeforeCommit, // a batch of copies is flushed, before they get their backup names
    };
    using StepHook = std::function<void(Step, const QByteArray &item)>;

    // What an item in the Trash was when its identity was last measured: while its top
    // entry is unchanged (moving an item in or out changes it), the identity stands.
    struct SeenItem
    {
        quint64 inode = 0;
        qint64 changeNs = 0;
        qint64 modificationNs = 0;
        BackupRecords::Identity identity;
        QByteArray datePart;
        qint64 firstSeenNs = 0;
        bool originSettled = false; // its backup has the Trash's info, or never will
        quint8 told = 0;            // the Skip reasons the log has had for it (bits)
    };
    // Why an item is left alone; each is logged once per item and run, so that a pass logs
    // what changed and not what it saw again.
    enum Skip : quint8 { HaveIt = 1, Filtered = 2, PutBack = 4 };
    struct Unsettled
    {
        qint64 sinceNs = 0;            // when first seen changing
        bool copiedAsItStands = false; // its backup as it stood is made: the next waits until it settles
    };
    // Kept from one pass to the next; only the pass touches it, apart from `trimmed`.
    struct Memory
    {
        QHash<QByteArray, SeenItem> seen;       // Trash item → what it was last time
        QHash<QByteArray, Unsettled> unsettled; // Trash item → how it has been changing
        QHash<QByteArray, QString> backedUp;    // Trash item → its backup (record text)
        TrimmedWhileInTrash trimmed;
    };
    struct Tuning
    {
        double settleSeconds = 1.0;            // an item changed more recently is taken by a later pass
        double settleLimitSeconds = 30;        // ...unless it has kept changing this long
        std::atomic<bool> *stopping = nullptr; // set: the pass ends early, its finished copies kept
        StepHook stepHook;
        // The copies' CopyOptions::testHook, also asked for the rename that names a finished copy.
        std::function<int(CopyStep, const QByteArray &sourcePath)> copyHook;
    };
    struct Outcome
    {
        bool copied = false;           // a backup was made (trimming may be due)
        bool retryLater = false;       // an item waits (settling, a name taken): another pass soon
        bool failing = false;          // items could not be backed up (retried with a growing delay)
        QList<BackupFailure> reported; // the failures and the incomplete backups, for the failures list
        QList<BackupFailure> skipped;  // the items the settings kept out, with why
        bool paused = false;           // the backup folder's disk is away: nothing was looked at or written
    };

    BackupPass(Memory &memory, Tuning tuning);
    ~BackupPass();
    BackupPass(const BackupPass &) = delete;
    BackupPass &operator=(const BackupPass &) = delete;

    Outcome run();

private:
    struct Candidate
    {
        qsizetype source; // index into m_sources
        QByteArray name;
        ItemStat stat;
    };
    // What the pass knows of one item once it has looked at it.
    struct Look
    {
        QByteArray path;
        QString itemName;
        std::optional<TreeSummary> summary; // measured, when the look needed it
        BackupRecords::Identity identity;
        QByteArray datePart;
    };
    // A finished copy waiting under its temporary name for the batch's flush.
    struct PendingCopy
    {
        QByteArray source; // the Trash item
        CopyResult copied; // its partial name and what flushCopy waits for
        QByteArray backupName;
        bool folder = false;
        BackupRecords::NewRecord record;
        QString itemName;
    };
    enum class Copy { Done, Skipped, Cancelled };

    void findTrashes();
    void listCandidates();
    void openBackupFolder();
    Copy backUp(const Candidate &candidate);
    // Whether the item is the one put back from a backup that is still there (then it needs none).
    bool isPutBackFromItsBackup(const Candidate &candidate, const Look &look);
    Look lookAt(const Candidate &candidate);
    // The first of "date__name", "date__name~2"… that is free or already holds this very
    // item; *haveIt tells which. Empty when every variant is taken.
    QByteArray chooseBackupName(const Look &look, const QByteArray &name, bool *haveIt) const;
    void noteAlreadyBackedUp(const Candidate &candidate, const Look &look, const QByteArray &backupName);
    // Whether the log is yet to hear of this reason for leaving the item alone; marks it heard.
    bool firstToTell(const QByteArray &path, Skip reason);
    // Whether an item still arriving waits for a later pass; *asItStands when it has kept
    // changing too long and is copied as it is.
    bool waitsToSettle(const Look &look, bool *asItStands);
    Copy copy(const Candidate &candidate, const Look &look, const QByteArray &backupName, bool asItStands);
    // The source's "files" folder held open, or -1 where each copy opens it by path.
    int sourceFolder(qsizetype source);
    // Whether the source's "files" folder is still the one listed (not unmounted, removed or made anew).
    bool isSourceAsListed(qsizetype source) const;
    void commitBatch();
    void forgetWhatLeft();
    // Backed-up items gone from a Trash listed in full, neither back where they were nor
    // elsewhere in a Trash, are recorded as that Trash's emptying.
    void noteEmptyings();

    Memory &m_memory;
    const Tuning m_tuning;
    const QByteArray m_folder;
    const QDateTime m_listedAt;
    const BackupFilter m_filter;

    QList<TrashDisks::Source> m_sources;
    QList<Candidate> m_candidates;
    QHash<QString, BackupRecords::PutBackMark> m_putBack; // by Trash path
    int m_folderFd = -1;
    int m_folderError = 0;
    bool m_flushWaitsOnly = false; // see flushWaitsOnly
    qint64 m_datePartSecond = 0;   // the second m_datePart was made for
    QByteArray m_datePart;
    std::vector<FileDescriptor> m_sourceFolders; // the home Trash's "files" folder, opened for its first copy

    QList<PendingCopy> m_batch;
    QElapsedTimer m_sinceCommit;
    QSet<QByteArray> m_reserved;                    // backup names taken in this pass
    QSet<QByteArray> m_present;                     // Trash items looked at in this pass
    QSet<QByteArray> m_listed;                      // Trash items listed in this pass
    QSet<QByteArray> m_listedTrashes;               // the "files" folders listed in full
    QList<std::optional<ItemStat>> m_listedFolders; // each source's "files" folder as listed
    QSet<qsizetype> m_goneSources;                  // sources whose folder went during the pass
    QList<BackupFailure> m_failures;
    QList<BackupFailure> m_skipped;
    QList<BackupFailure> m_incomplete;
    Outcome m_outcome;
};
