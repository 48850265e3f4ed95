#pragma once

#include <lumakit/foundation/fileoperations.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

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
};

struct Outcome
{
    enum class Status { Restored, Exists, Failed, Cancelled };
    Status status = Status::Failed;
    QByteArray target; // where the item went (Restored) or what stood in the way (Exists)
    QString reason;    // for people, when Failed
    bool ok() const { return status == Status::Restored; }
};

// Copies the recorded backup `record` to `targetPath` (the folder and the name the
// item gets there): links stay links, names stay byte-exact, the copy appears under
// its name only when complete.
Outcome restore(const QString &record, const QByteArray &targetPath, const Options &options = {});
// Restores in place: to originalLocation(record), parents made. Failed with a reason
// when the backup has no recorded origin.
Outcome restoreInPlace(const QString &record, const Options &options = {});

struct PutBackOutcome
{
    QByteArray trashName; // the item's name in Trash/files; empty on failure
    QString reason;
    bool ok() const { return !trashName.isEmpty(); }
};

// Copies the backup into the home Trash under a free name with its info file (written
// first, as desktops do) holding the original path and deletion date; a backup
// without a recorded origin is put back as if trashed from the home folder at the time
// its backup was made. The item is marked, so the backup pass does not back it up a
// second time while it stays in the Trash.
PutBackOutcome putBack(const QString &record, std::atomic<bool> *cancel = nullptr);

// Removes what restores and put-backs cut short by a crash or a kill left in the folders
// they copied into (hidden unfinished copies). By the holder of the instance lock, at start.
void removeInterruptedCopies();

} // namespace Restoration
