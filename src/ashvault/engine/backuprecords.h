// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The backup records "Backups" (names, oldest first) and "BackupDates" (name → time
// made), with what is known of each backup beside them in "BackupInfo" (name → its
// item's identity, an incomplete mark, the item's own name where the backup name had
// to differ, and where the item was and when it was trashed as the Trash's info file
// said: "OriginalPath", percent-encoded as in that file, and "DeletionDate"; for an
// item of another disk's Trash also "OriginalDisk", that disk's top folder, encoded so). One in-memory index
// answers every question; changes are written to the store at once, except the backup pass's appends, which
// it writes once per batch. Every change is announced with "BackupsChanged", coalesced. One writer at a time,
// from any thread.
namespace BackupRecords {

// What tells one Trash item (and one state of it) from another with the same name and
// modification second: its total size and entry count, the newest modification time
// anywhere in it, and its inode where known (0: a record adopted from the folder).
struct Identity
{
    quint64 bytes = 0;
    quint64 entries = 0;
    qint64 latestModificationNs = 0;
    quint64 inode = 0;

    QString toText() const;
    static std::optional<Identity> fromText(const QString &text);
    // Equal in size, entries and times, and in inode where both know it.
    bool sameItem(const Identity &other) const;
};

// Where a backup's item was before it was trashed (an absolute path without "." or
// ".." components), and when it was trashed.
struct Origin
{
    QByteArray path;
    QDateTime deletionDate;
    // The top folder of the disk whose own Trash held the item; empty for the home Trash.
    QByteArray disk = {};
    bool operator==(const Origin &other) const = default;
};

struct NewRecord
{
    QString name;   // the backup name (record text)
    QDateTime made; // when the backup was made
    Identity identity;
    QString originalName; // the item's own name when the backup name differs from "date__name"
    bool incomplete = false;
    std::optional<Origin> origin;
};

QStringList backups();
QVariantMap backupDates();
bool contains(const QString &name);

// What the records say about an item with this identity under the backup name:
// absent, the same item (also when the record predates identities), or another item.
enum class Match { Absent, Same, Other };
Match match(const QString &name, const Identity &identity);

// The name to restore a backup under: the item's own name as recorded, else what
// follows the first "__" of the backup name (the whole name without one).
QString originalName(const QString &backupName);
// True when the backup could not read every entry of its item (kept all the same).
bool isIncomplete(const QString &name);
std::optional<Identity> identity(const QString &name);
// Where the backup's item came from, when the Trash said so. A stored origin that is
// not a valid absolute path is no origin.
std::optional<Origin> origin(const QString &name);
// Gives a recorded backup the origin it was made without (the info file came later).
void setOrigin(const QString &name, const Origin &origin);
// Gives a recorded backup the item's own name it was recorded without (a backup found
// in the folder after a crash, whose name had to differ from "date__name").
void setOriginalName(const QString &name, const QString &originalName);

// Runs `change` on the records under the writers' lock and stores whatever it leaves
// in them. Extra information of names it drops goes with them.
void update(const std::function<void(QStringList &backups, QVariantMap &dates)> &change);

void append(const QString &name, const QDateTime &made);
// Appends in order and writes the store once.
void append(const QList<NewRecord> &records);
// Records backups found in the folder without a record, each placed by when it was made:
// after the last record made before it (records without a date are passed over). Names
// recorded already are left as they are.
void insertByDate(QList<NewRecord> records);
// Gives undated records (what a damaged settings file leaves) these dates, where they stand.
void setDates(const QHash<QString, QDateTime> &dates);
// Drops the names from the records, wherever they stand; their items are untouched.
void remove(const QStringList &names);

// The crash-safe removal of recorded backups, for trimming, expiry and deletion. The
// names leave the records and enter "BackupsBeingDeleted" in one durable write of the
// store; only then are the items renamed to hidden names and removed. A crash at any
// step leaves no record without its item, and the next start finishes the removal.
// Returns, per name, the bytes freed (the file data the removal really took away), or
// nullopt when its item was missing or could not be removed. Runs where it is called.
// `progress`, when given, is called after each name with how many are done and the bytes
// freed so far.
using RemovalProgress = std::function<void(qsizetype done, quint64 bytesFreed)>;
QList<std::optional<quint64>> removeBackupsNow(const QStringList &names, const RemovalProgress &progress = {});
// Names whose removal was interrupted (read at start).
QStringList beingDeleted();
// Completes interrupted removals and clears hidden leftovers in the backup folder.
void finishInterruptedRemovals(const QByteArray &folder);

// Items put back into a Trash from their backups, by their path there (as record
// text): the backup pass leaves such an item alone while it stays, is still the item put
// back, and its backup is recorded and in the backup folder. A mark is made before the
// item appears and learns what the item is once it is complete; it goes once the item has
// left the Trash or is another item, or once its backup is gone (then the item is backed
// up as any other).
struct PutBackMark
{
    QString backup;               // the backup it was put back from
    std::optional<Identity> item; // what was put back; none while unknown (or marked by an older version)
    // Whether `found`, what stands at the marked path now, is the item put back: the same
    // inode, size, entries and times (a rename out and back within the disk keeps them all).
    bool holds(const std::optional<Identity> &found) const;
};
void markPutBack(const QString &trashPath, const QString &record);
// What the items of these marks are, now that they are complete in the Trash; a mark that
// went meanwhile stays gone. One write of the store for them all.
void notePutBackItems(const QHash<QString, Identity> &items);
void unmarkPutBack(const QString &trashPath);
// The backup the item at this Trash path was put back from, if it was.
std::optional<QString> putBackSource(const QString &trashPath);
// Every mark by its Trash path (the pass takes them once, not per item).
QHash<QString, PutBackMark> putBackMarks();
// Drops the marks of items not in `present`, the Trash paths listed at `listedAt`
// (marks made after it stand: their items may have come since).
void forgetPutBack(const QSet<QString> &present, const QDateTime &listedAt);

// When a backup's item left its Trash without going back where it was (an emptying, or
// a permanent deletion from the Trash); null while it is in a Trash again, or when it was
// never seen leaving. Kept in "BackupInfo" as "LeftTrash".
QDateTime leftTrash(const QString &name);

// One emptying: backed-up items that left one Trash in one pass without going back where
// they were. `disk` is the top folder of the disk whose Trash it was; empty: the home Trash.
struct Emptying
{
    QDateTime date;
    QByteArray disk;
    QStringList backups;
    QStringList gone = {}; // the items' own names of its backups that went since (trimmed, deleted)
};
// Keeps the emptying ("Emptyings", the latest 20), its recorded backups only, and notes
// its date as each one's leftTrash. Nothing when none of them is recorded. When the newest
// kept emptying is of the same Trash and at most `mergeSeconds` older, the backups join it
// instead (a Trash of thousands of items empties over several passes). Returns the
// emptying as kept; none when nothing was recorded.
std::optional<Emptying> recordEmptying(const Emptying &emptying, qint64 mergeSeconds = 0);
// The kept emptyings, newest first. A backup that goes leaves them for their "gone"; an
// emptying left with no backup goes too.
QList<Emptying> emptyings();
// The backups whose items the latest pass found in a Trash (in memory only): their
// leftTrash is cleared, as they are in a Trash again.
void setInTrash(const QSet<QString> &names);
bool isInTrash(const QString &name);
// The backups were put back into a Trash: in it until a pass says otherwise.
void noteBackInTrash(const QStringList &names);

// The backup folder's path as its items are reached: a link to a folder stands for the
// folder it leads to, so measuring, filling and trimming all happen there.
QByteArray folderPath();

// The path of a recorded backup in the backup folder. Record names are outside input:
// one that is not exactly one file name is logged and gets no path.
std::optional<QByteArray> itemPath(const QByteArray &folder, const QString &recordName);

// The bytes the named backups hold on disk, as summarizeTree counts them; a name without a
// path counts nothing. Walks every tree: call it off the main thread.
quint64 measuredBytes(const QByteArray &folder, const QStringList &recordNames);

// Prefix of the hidden names of backups being removed; left over only by a crash.
inline constexpr char kDeletingPrefix[] = ".ashvault-deleting-";

} // namespace BackupRecords
