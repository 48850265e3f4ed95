// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <lumakit/foundation/fileoperations.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Giving backups back: to where their items were trashed from ("restore in place"),
// into a folder the user chose, or into the Trash again ("put back"), so the desktop's
// own Trash shows them and can restore them. Never replaces anything; GUI-free and
// synchronous, so a window runs it in the background and the command line directly.
namespace Restoration {

// The name a backup is restored under: the item's own name as recorded, else what
// follows the first "__" of the backup name; the whole backup name when that is no
// single file name.
QByteArray restoredName(const QString &record);

// Where restoring in place puts the backup: the path its item was trashed from, when
// the Trash said so.
std::optional<QByteArray> originalLocation(const QString &record);

// The first of "NAME (restored).EXT", "NAME (restored 2).EXT", … that nothing in
// `folder` uses (a dangling link counts as used). An extension is kept for files only.
QByteArray keepBothName(const QByteArray &folder, const QByteArray &name, bool isFolder);
QByteArray keepBothName(int folderFd, const QByteArray &name, bool isFolder);

// Where a pass that listed the Trash at `listedAt` may forget the marks of items it did not
// find: `listedAt`, or the start of the earliest put-back under way then or since, whose
// items may take their names only after the listing.
QDateTime putBackMarksSettledBefore(const QDateTime &listedAt);

class Batch;

enum class Conflict {
    Refuse,   // something at the target: nothing is restored (Outcome::Status::Exists)
    KeepBoth, // something at the target: restored beside it under keepBothName
};

struct Options
{
    Conflict conflict = Conflict::Refuse;
    // Missing folders above the target are made (restore in place: the original
    // folder may be gone too).
    bool makeParents = false;
    std::atomic<bool> *cancel = nullptr;
    // As CopyOptions::progress.
    std::function<void(quint64 bytesCopied)> progress;
    // As CopyOptions::testHook.
    std::function<int(CopyStep, const QByteArray &)> testHook;
    // Restores one after another flush the disk once for all: each copy then waits in
    // the batch under a hidden name (Outcome::Status::Waiting) for Batch::flush().
    Batch *batch = nullptr;
};

struct Outcome
{
    enum class Status { Restored, Exists, Failed, Cancelled, Waiting };
    Status status = Status::Failed;
    QByteArray target; // where the item went (Restored) or what stood in the way (Exists)
    Reason reason;     // when Failed
    bool ok() const { return status == Status::Restored; }
};

// Copies the recorded backup `record` to `targetPath` (the folder and the name the
// item gets there): links stay links, names stay byte-exact, the copy appears under
// its name only when complete.
Outcome restore(const QString &record, const QByteArray &targetPath, const Options &options = {});
// Restores in place: to originalLocation(record), parents made. Failed with a reason
// when the backup has no recorded origin. An item of another disk's Trash goes
// beneath that disk's top folder or nowhere: a path that would leave the disk through
// a link is refused (whoever writes the disk chose its folders and links), and so are
// the folders made on the way. Items of the home Trash follow the user's links.
Outcome restoreInPlace(const QString &record, const Options &options = {});

// Restores waiting for their names (Options::batch), so that many small restores flush
// the disk once rather than once each. Used by one thread at a time.
class Batch
{
public:
    Batch();
    // What still waits gets its name, as flush() would give it.
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    struct Done
    {
        QString record;
        Outcome outcome; // Restored, Exists or Failed
    };
    bool isEmpty() const { return m_waiting.empty(); }
    // Whether enough copies wait, or long enough, that it is time to flush().
    bool isDue() const;
    // Flushes the disks of the waiting copies once, gives each its name (never
    // replacing anything: Options::conflict as asked), then flushes their folders; a
    // power cut leaves no incomplete item under a restored name. The final outcomes,
    // in the order the copies were made.
    QList<Done> flush();

    // Restoration's own.
    struct Folder;
    struct Waiting;
    std::shared_ptr<Folder> folder(int folderFd, const QByteArray &path, int made);
    void add(std::unique_ptr<Waiting> waiting);

private:
    std::vector<std::shared_ptr<Folder>> m_folders;
    std::vector<std::unique_ptr<Waiting>> m_waiting;
    QElapsedTimer m_since;
    QDateTime m_began; // see putBackMarksSettledBefore
};

struct PutBackOutcome
{
    QByteArray trashName; // the item's name in Trash/files; empty on failure
    Reason reason;
    bool waiting = false; // in a batch: it gets that name at Batch::flush()
    bool ok() const { return !trashName.isEmpty(); }
};

// Copies the backup into the home Trash under a free name with its info file (written
// first, as desktops do) holding the original path and deletion date; a backup
// without a recorded origin is put back as if trashed from the home folder at the time
// its backup was made. The item is marked, and the mark notes what the finished item is,
// so the backup pass does not back it up a second time while it stays in the Trash as it
// was put back. `intoItsOwnTrash`: an item of another disk's
// Trash goes back there or nowhere (not into the home Trash while that disk is away). With a
// batch, the item waits for Batch::flush() under a hidden name, its info file written, so
// many put-backs flush the disk once; one that cannot take its name then loses its info
// file and mark again.
PutBackOutcome putBack(const QString &record, std::atomic<bool> *cancel = nullptr, bool intoItsOwnTrash = false,
                       Batch *batch = nullptr);

// The item a put-back mark names, while something stands there; nullopt otherwise. A mark
// is its path as record text, which a "/" in it does not tell apart from an escaped byte
// of the name: the reading taken is the one whose item exists.
std::optional<QByteArray> markedItem(const QString &mark);

// Removes what restores and put-backs cut short by a crash or a kill left in the folders
// they copied into (hidden unfinished copies). By the holder of the instance lock, at start.
void removeInterruptedCopies();

} // namespace Restoration
