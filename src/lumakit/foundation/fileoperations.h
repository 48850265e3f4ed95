// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <platform/reason.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <unistd.h>

// Byte-exact copies and deletions for backups and restores. Names and paths are
// bytes (QFile::encodeName for a QString path; record names go through
// recordNameToComponent first). Nothing here follows a symbolic link at the item or
// inside it; only the folders leading to a given path are resolved as usual. Trees
// are walked with an explicit stack and descriptors relative to their parents, so
// neither depth nor path length is limited by the call stack or PATH_MAX.

// An open file descriptor, closed when it goes.
class FileDescriptor final
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes and reports the error close itself found (late write-back errors).
    int close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd >= 0 && ::close(fd) < 0 && errno != EINTR ? errno : 0;
    }

private:
    int m_fd = -1;
};

// Every copy is built under a name with this prefix in the destination folder and
// gets its final name only when complete; anything with it is a crash's leftover.
// "." and the executable's name, then "-partial-".
const QByteArray &partialCopyPrefix();

// The points at which CopyOptions::testHook is consulted.
enum class CopyStep {
    Item,       // before an item (the top one or one inside a folder) is examined
    OpenSource, // between examining a regular file and opening it
    WriteData,  // before each attempt to move file data (a clone, each chunk)
    MakeNode,   // making a socket or device node: a non-zero answer stands in for mknodat's errno
    Rename,     // the final rename: a non-zero answer stands in for renameat2's errno
};

struct CopyOptions
{
    // Set it from any thread to stop the copy; the copy then fails with ECANCELED.
    std::atomic<bool> *cancel = nullptr;
    // Flush the file system (syncfs) before the copy gets its final name, and the
    // destination folder after, so even a power cut leaves no incomplete item under
    // the final name.
    bool synchronous = false;
    // Leave the finished copy under its temporary name (CopyResult::partialName) for the
    // caller to name with renameNoReplace, so a batch of copies can be flushed at once.
    bool keepPartial = false;
    // With keepPartial: each file's data starts on its way to the disk as soon as it is
    // written, and CopyResult::toFlush lists what flushCopy must wait for. A flush of this
    // copy alone, not of everything other programs have written to the disk.
    bool flushLater = false;
    // With flushLater, whether that writing starts at once. Worth it where flushCopies then
    // only waits for it (flushWaitsOnly); where it syncs each file, the syncs write the data
    // as well, several at a time, and writing each file out alone first costs more.
    bool writeOutEarly = true;
    // Inside a folder, an entry that cannot be read for lack of permission is left out
    // (a folder that cannot be opened is kept empty, with its mode) and named in
    // CopyResult::unreadable instead of failing the whole copy.
    bool skipUnreadable = false;
    // Called on the copying thread as file data is written, cloned or kept as holes,
    // with the bytes of file length dealt with so far; for showing progress, so it must
    // be quick.
    std::function<void(quint64 bytesCopied)> progress;
    // Test seam: called at each step with the source path concerned; a non-zero
    // answer is taken as the errno of that step, which then fails.
    std::function<int(CopyStep step, const QByteArray &sourcePath)> testHook;
};

struct CopyResult
{
    bool ok = false;
    int error = 0;                // errno of the failure
    Reason reason;                // "No space left on device while copying /x/y", for the log and for people
    quint64 bytesCopied = 0;      // file data written (or cloned)
    int skippedItems = 0;         // sockets and device nodes inside a folder that could not be re-created
    QByteArray partialName;       // with CopyOptions::keepPartial: where the finished copy waits
    QList<QByteArray> unreadable; // with CopyOptions::skipUnreadable: the entries left out
    QList<QByteArray> toFlush;    // with CopyOptions::flushLater: the files and folders made, below partialName
    // With CopyOptions::flushLater: a file's copy still open, for flushCopies to wait on without
    // opening it again, in step with toFlush (null where none is kept). A process keeps a
    // bounded number of them open; the rest are opened again by name.
    QList<std::shared_ptr<const FileDescriptor>> flushDescriptors;
};

// Makes ready for the disk the copies made with CopyOptions::flushLater in one destination
// folder, without waiting for what other programs have written there: once it returns, a
// sync of any file changed after it on the same disk has them on the disk too (the
// caller's own record of them, say). Where the disk keeps its metadata in one ordered log
// (ext4, xfs), it waits for each file's data to be written, and that later sync commits
// the log with every entry made before it: one flush of the disk's cache for the batch.
// Elsewhere it syncs each file and folder made. The errno for each copy, 0 when ready.
QList<int> flushCopies(int destinationDirFd, const QList<const CopyResult *> &copies);
// Whether flushCopies into that folder waits for each file's data and leaves the rest to
// the caller's one later sync (the disk keeps one ordered log), rather than syncing each.
bool flushWaitsOnly(int destinationDirFd);

// Writes all of `bytes` to the descriptor (at `offset` when it is not negative), going on
// after short writes and interruptions; false, with errno set, when a write fails.
bool writeAll(int fd, const QByteArray &bytes, qint64 offset = -1);

// Renames within one folder without ever replacing: 0, or the errno (EEXIST when the
// name is taken). Works on file systems without RENAME_NOREPLACE too.
int renameNoReplace(int dirFd, const QByteArray &from, const QByteArray &to, bool folder);

// Copies the item at sourcePath (a file, link, folder tree, FIFO, socket or device
// node; a final link is copied as a link) into the destination folder under
// destinationName, keeping what `cp -a` keeps: links as links, hard links within
// the tree, mode, owner where permitted, access and modification times, extended
// attributes where the target allows, holes of sparse files. Regular files are
// cloned where the file system can. FIFOs and special files are re-created, never
// opened. An existing destinationName is never replaced: the copy then fails with
// EEXIST. Any failure removes the partial copy and fails the whole copy.
CopyResult copyItem(const QByteArray &sourcePath, const QByteArray &destinationDir, const QByteArray &destinationName,
                    const CopyOptions &options = {});
CopyResult copyItem(const QByteArray &sourcePath, int destinationDirFd, const QByteArray &destinationName,
                    const CopyOptions &options = {});
CopyResult copyItem(int sourceDirFd, const QByteArray &sourceName, int destinationDirFd,
                    const QByteArray &destinationName, const CopyOptions &options = {});
// The same from a source folder already open, sourcePath being the item's path (for
// messages and the test hook), so no lookup of the folder is made for each item.
CopyResult copyItem(int sourceDirFd, const QByteArray &sourceName, const QByteArray &sourcePath, int destinationDirFd,
                    const QByteArray &destinationName, const CopyOptions &options = {});

// Opens the folder `relativePath` (names separated by "/") beneath the folder `topFd`
// without ever leaving it: no ".." component, no link that leads out of it, no /proc
// magic link (openat2 with RESOLVE_BENEATH; where the kernel has no openat2, a walk
// from `topFd` that follows no link at all). With `make`, missing folders on the way
// are made relative to the folder above them (mode 0777 less the umask) and *made (if
// given) tells how many. A descriptor (O_RDONLY | O_DIRECTORY) for the caller to close,
// or -1 with errno: EXDEV when the path would leave `topFd` (ELOOP from the walk, which
// refuses every link), ENOTDIR when something other than a folder stands on the way.
int openFolderBeneath(int topFd, const QByteArray &relativePath, bool make = false, int *made = nullptr);
// Test seam: take the walk even where openat2 is there.
void setOpenFolderBeneathWalksForTesting(bool walk);

// Deletes a file, link, special file or folder tree without following links (a link
// to a folder goes, the folder stays). Goes on past errors where it can, making
// folders of the tree writable when that is what stands in the way, and reports the
// first error. A path's final component is the item, also with a trailing "/".
// *removedBytes (if given) receives the logical sizes of the non-folder entries that
// are gone, as summarizeTree would have counted them: what the removal freed, without
// a walk of its own, and nothing for what could not be removed.
bool removeItem(int dirFd, const QByteArray &name, QString *error = nullptr, quint64 *removedBytes = nullptr);
bool removeItem(const QByteArray &path, QString *error = nullptr, quint64 *removedBytes = nullptr);

// The names of a folder's direct entries as bytes, in listing order, "." and ".."
// left out; nullopt when the folder cannot be opened or read. The folder path itself
// is resolved as usual.
std::optional<QList<QByteArray>> folderEntryNames(const QByteArray &folder);

// Removes the leftovers of interrupted copies (entries named partialCopyPrefix()…)
// directly inside the folder; returns how many were removed. Failures are logged.
int removeLeftoverPartials(const QByteArray &folder, const QByteArray &prefix = partialCopyPrefix());

// A fresh name for a partial copy: partialCopyPrefix() and 16 random hex digits.
QByteArray uniqueTemporaryName();
// Whether the name is one that uniqueTemporaryName makes (an item of the user's may merely
// begin with the prefix).
bool isUniqueTemporaryName(const QByteArray &name);

// What lstat says about an item, for telling whether it changed (grew, was
// rewritten, replaced) between two looks. Access time is left out on purpose:
// reading an item for a copy changes it.
struct ItemStat
{
    enum class Type { File, Directory, Symlink, Fifo, Socket, CharDevice, BlockDevice, Unknown };

    Type type = Type::Unknown;
    quint32 permissions = 0; // mode bits 07777
    quint64 size = 0;
    qint64 modificationTimeNs = 0; // since the epoch
    qint64 changeTimeNs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const ItemStat &) const = default;
};

std::optional<ItemStat> statItem(const QByteArray &path);
std::optional<ItemStat> statItem(int dirFd, const QByteArray &name);
