// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileoperations.h"

#include "filenames.h"
#include "filesystem.h"
#include <platform/bundle.h>
#include <platform/mounttable.h>
#include <platform/platformlog.h>

#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
// A copy's reason: its text marked with QT_TRANSLATE_NOOP("CopyResult", …).
Reason copyReason(const char *text, const QStringList &arguments)
{
    return Reason::because("CopyResult", text, arguments);
}

// Data moves in chunks of this size, so a cancel is seen soon even in huge files.
constexpr size_t kChunkSize = size_t(8) << 20;
constexpr size_t kBufferSize = size_t(256) << 10;

QString errorText(int error)
{
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

// The path a descriptor stands for, for messages only.
QByteArray descriptorPath(int fd)
{
    if (fd == AT_FDCWD)
        return ".";
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = readlink(link.constData(), target.data(), target.size());
    if (length <= 0 || length >= target.size())
        return link;
    target.truncate(length);
    return target;
}

// A path through which the l*xattr calls reach a name inside a folder descriptor
// without following the name itself.
QByteArray procPath(int dirFd, const QByteArray &name)
{
    return "/proc/self/fd/" + QByteArray::number(dirFd) + '/' + name;
}

struct SplitPath
{
    QByteArray folder;
    QByteArray name;
};

// The folder and the final component of an item path; trailing slashes do not make
// the path mean a link's target here.
std::optional<SplitPath> splitItemPath(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    SplitPath split;
    if (slash < 0) {
        split.folder = ".";
        split.name = path;
    } else {
        split.folder = slash == 0 ? QByteArray("/") : path.left(slash);
        split.name = nameOfPath(path);
    }
    if (!isSinglePathComponent(split.name))
        return std::nullopt;
    return split;
}

// The names in a folder, "." and ".." left out. Read whole at once, so that only a
// descriptor, never a directory stream, has to be kept per folder of a walk.
int readEntries(int dirFd, std::vector<QByteArray> &names)
{
    const int copy = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return errno;
    DIR *dir = fdopendir(copy);
    if (!dir) {
        const int error = errno;
        ::close(copy);
        return error;
    }
    rewinddir(dir);
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names.emplace_back(name);
    }
    closedir(dir);
    return error;
}

bool sameInode(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// For a file system that cannot rename without replacing (renameat2 said EINVAL or ENOSYS).
int claimNameWithoutReplacing(int dirFd, const QByteArray &from, const QByteArray &to, bool folder)
{
    // Claim the name in a way that fails when it is taken: a hard link for a non-folder; for a folder an empty
    // placeholder folder, which only an empty folder can then replace.
    if (!folder) {
        if (linkat(dirFd, from.constData(), dirFd, to.constData(), 0) < 0)
            return errno;
        unlinkat(dirFd, from.constData(), 0); // should this fail, the next start removes it
        return 0;
    }
    if (mkdirat(dirFd, to.constData(), 0700) < 0)
        return errno;
    if (renameat(dirFd, from.constData(), dirFd, to.constData()) < 0) {
        const int error = errno;
        unlinkat(dirFd, to.constData(), AT_REMOVEDIR);
        return error == ENOTEMPTY ? EEXIST : error;
    }
    return 0;
}

// Errors that mean "not this way on this file system", after which a copy of file
// data takes the next, plainer way.
bool copyRangeUnsupported(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

// Extended attributes the target will not take. ENOSPC here is ext4's "does not fit
// beside the others", not a full disk: a full disk fails the data copy itself.
bool targetRefusesAttribute(int error)
{
    return error == EOPNOTSUPP || error == EPERM || error == EACCES || error == EINVAL || error == E2BIG ||
           error == ERANGE || error == ENOSPC;
}

// Copies every extended attribute the source can list to the target, skipping those
// the target refuses. Answers 0 or the errno of a real failure.
template <typename List, typename Get, typename Set> int copyExtendedAttributes(List list, Get get, Set set)
{
    QByteArray names;
    for (;;) {
        ssize_t size = list(nullptr, 0);
        if (size < 0)
            return errno == EOPNOTSUPP || errno == ENOENT ? 0 : errno;
        if (size == 0)
            return 0;
        names.resize(size);
        size = list(names.data(), size_t(names.size()));
        if (size >= 0) {
            names.truncate(size);
            break;
        }
        if (errno != ERANGE)
            return errno;
    }
    QByteArray value;
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        bool readable = true;
        for (;;) {
            ssize_t size = get(name.constData(), nullptr, 0);
            if (size >= 0) {
                value.resize(size);
                size = get(name.constData(), value.data(), size_t(value.size()));
                if (size >= 0) {
                    value.truncate(size);
                    break;
                }
            }
            if (errno == ERANGE)
                continue;
            // Gone since the listing, or closed to this user: nothing to carry over.
            if (errno == ENODATA || errno == EPERM || errno == EACCES || errno == EOPNOTSUPP) {
                readable = false;
                break;
            }
            return errno;
        }
        if (readable && set(name.constData(), value.constData(), size_t(value.size())) < 0 &&
            !targetRefusesAttribute(errno))
            return errno;
    }
    return 0;
}

int copyExtendedAttributes(int sourceFd, int targetFd)
{
    return copyExtendedAttributes(
        [&](char *list, size_t size) { return flistxattr(sourceFd, list, size); },
        [&](const char *name, void *value, size_t size) { return fgetxattr(sourceFd, name, value, size); },
        [&](const char *name, const void *value, size_t size) { return fsetxattr(targetFd, name, value, size, 0); });
}

// For links and special files, which must not be opened.
int copyExtendedAttributes(int sourceDirFd, const QByteArray &sourceName, int targetDirFd, const QByteArray &targetName)
{
    const QByteArray source = procPath(sourceDirFd, sourceName);
    const QByteArray target = procPath(targetDirFd, targetName);
    return copyExtendedAttributes(
        [&](char *list, size_t size) { return llistxattr(source.constData(), list, size); },
        [&](const char *name, void *value, size_t size) { return lgetxattr(source.constData(), name, value, size); },
        [&](const char *name, const void *value, size_t size) {
            return lsetxattr(target.constData(), name, value, size, 0);
        });
}

// Owner changes fail for ordinary users copying others' items: then the copy is
// simply theirs, as with `cp -a`.
bool ownerChangeRefused(int error) { return error == EPERM || error == EINVAL; }

struct CopyFrame
{
    FileDescriptor source;      // closed while the folder is outside the window
    FileDescriptor destination; // likewise
    struct stat sourceStat = {};
    struct stat destinationStat = {};
    QByteArray name; // in its parent; below the top, source and destination share it
    std::vector<QByteArray> entries;
    size_t next = 0;
};

enum class DataMethod { CopyFileRange, SendFile, ReadWrite };

// Copies kept open for flushCopies: a share of the process's free descriptors, so a large
// batch never starves the rest of the program of them.
std::atomic<int> g_heldForFlush{0};

int heldForFlushLimit()
{
    static const int limit = [] {
        struct rlimit files = {};
        if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
            return 256;
        // A quarter of those free at the first copy: under a low limit the rest of the
        // program is most of it (each thread of a window's event loop takes one or two, and
        // the toolkit ends the process when it gets none).
        const rlim_t open = rlim_t(folderEntryNames("/proc/self/fd").value_or(QList<QByteArray>()).size());
        return int(std::min<rlim_t>(files.rlim_cur > open ? (files.rlim_cur - open) / 4 : 0, 4096));
    }();
    return limit;
}

std::shared_ptr<const FileDescriptor> holdForFlush(FileDescriptor &fd)
{
    if (g_heldForFlush.fetch_add(1) >= heldForFlushLimit()) {
        g_heldForFlush.fetch_sub(1);
        return {};
    }
    return std::shared_ptr<const FileDescriptor>(new FileDescriptor(std::move(fd)), [](const FileDescriptor *held) {
        delete held;
        g_heldForFlush.fetch_sub(1);
    });
}

// Starts the writing out of copies kept open for their flush, on a thread of its own: the
// submission of each small file's write costs the copying thread as much as its copy.
class WriteOutQueue final
{
public:
    // False when no thread could be had: the caller starts the writing itself.
    static bool add(std::shared_ptr<const FileDescriptor> file)
    {
        static WriteOutQueue *const queue = new WriteOutQueue; // for the process's life
        if (!queue->m_running)
            return false;
        {
            std::lock_guard lock(queue->m_lock);
            queue->m_files.push_back(std::move(file));
        }
        queue->m_added.notify_one();
        return true;
    }

private:
    WriteOutQueue()
    {
        try {
            std::thread([this] { run(); }).detach();
            m_running = true;
        } catch (const std::system_error &) {
        }
    }

    void run()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_added.wait(lock, [this] { return !m_files.empty(); });
            std::vector<std::shared_ptr<const FileDescriptor>> files;
            files.swap(m_files);
            lock.unlock();
            for (const std::shared_ptr<const FileDescriptor> &file : files)
                sync_file_range(file->get(), 0, 0, SYNC_FILE_RANGE_WRITE);
            files.clear();
            lock.lock();
        }
    }

    bool m_running = false;
    std::mutex m_lock;
    std::condition_variable m_added;
    std::vector<std::shared_ptr<const FileDescriptor>> m_files;
};

// File systems whose clone ioctl is refused (EOPNOTSUPP), not asked again for every file.
// Clone and source share a mount, or the ioctl says EXDEV instead.
std::mutex g_noCloneLock;
std::vector<dev_t> g_noCloneDevices;

bool clonesRefusedOn(dev_t device)
{
    std::lock_guard lock(g_noCloneLock);
    return std::find(g_noCloneDevices.cbegin(), g_noCloneDevices.cend(), device) != g_noCloneDevices.cend();
}

void noteClonesRefused(dev_t device)
{
    std::lock_guard lock(g_noCloneLock);
    if (std::find(g_noCloneDevices.cbegin(), g_noCloneDevices.cend(), device) == g_noCloneDevices.cend())
        g_noCloneDevices.push_back(device);
}

class Copier final
{
public:
    Copier(const CopyOptions &options, QByteArray sourcePath) : m_options(options), m_sourcePath(std::move(sourcePath))
    {
    }

    CopyResult run(int sourceDirFd, const QByteArray &sourceName, int destinationDirFd,
                   const QByteArray &destinationName);

private:
    static constexpr size_t kNoFolder = size_t(-1);

    // The item being worked on, for messages and the test hook. Its path costs as
    // much as the depth of the walk, so inside a tree it is built only when used.
    void setItem(const QByteArray &name, const QByteArray &path = {});
    void setFolderItem(size_t depth);
    QByteArray itemPath() const;
    QByteArray stackPath(size_t depth) const;

    bool fail(int error, const Reason &reason = {});
    // A failure to make an entry of the copy: the folder written into is what went wrong
    // (no write access, a read-only disk), not the item being read.
    bool failWriting(int error);
    bool failChanged();
    bool step(CopyStep step);
    bool cancelled();
    // `bytes` more of the files' lengths dealt with: copied, cloned or kept as holes.
    void reportProgress(quint64 bytes)
    {
        m_progressed += bytes;
        if (m_options.progress)
            m_options.progress(m_progressed);
    }

    bool copyFolderTree(int sourceDirFd, const QByteArray &sourceName, const struct stat &status, int destinationDirFd,
                        const QByteArray &destinationName);
    bool pushFolder(int sourceDirFd, const QByteArray &sourceName, const struct stat &status, int destinationDirFd,
                    const QByteArray &destinationName);
    bool popFolder();
    bool copyNonFolder(int sourceDirFd, const QByteArray &sourceName, const struct stat &status, int destinationDirFd,
                       const QByteArray &destinationName);
    bool linkToEarlierCopy(const struct stat &status, int destinationDirFd, const QByteArray &destinationName);
    bool copyRegularFile(int sourceDirFd, const QByteArray &sourceName, const struct stat &status, int destinationDirFd,
                         const QByteArray &destinationName);
    bool copyData(int in, int out, const struct stat &status);
    bool copyRange(int in, int out, off_t start, off_t end, DataMethod &method, off_t &reached);
    bool copySymlink(int sourceDirFd, const QByteArray &sourceName, const struct stat &status, int destinationDirFd,
                     const QByteArray &destinationName);
    bool copySpecial(int sourceDirFd, const QByteArray &sourceName, const struct stat &status, int destinationDirFd,
                     const QByteArray &destinationName);
    bool applyAttributes(int sourceFd, int destinationFd, const struct stat &status);
    bool applyAttributesByName(int sourceDirFd, const QByteArray &sourceName, const struct stat &status,
                               int destinationDirFd, const QByteArray &destinationName);
    bool rename(int destinationDirFd, const QByteArray &temporaryName, const QByteArray &destinationName, bool folder);
    // True (and the entry noted) when an unreadable entry inside the tree is to be left out.
    bool skipUnreadable(int error);
    // With CopyOptions::flushLater: notes an entry made inside the innermost folder (the
    // top item when empty) for flushCopy.
    void noteToFlush(const QByteArray &name, FileDescriptor *open = nullptr);

    const CopyOptions &m_options;
    const QByteArray m_sourcePath; // the top item, for messages
    // The destination, for messages: its path is looked up only when one is written.
    int m_destinationDirFd = AT_FDCWD;
    QByteArray m_destinationName;
    QByteArray destinationPath() const { return joinedPath(descriptorPath(m_destinationDirFd), m_destinationName); }
    CopyResult m_result;
    quint64 m_progressed = 0; // for CopyOptions::progress
    QByteArray m_itemName;
    QByteArray m_itemPath;
    size_t m_itemFolderDepth = kNoFolder;
    bool m_atTop = true; // the item being created is the top one
    bool m_createdTemporary = false;
    std::vector<CopyFrame> m_stack;
    const size_t m_openFolders = openFolderWindow(); // frames of m_stack that hold descriptors
    FileDescriptor m_temporaryRoot;                  // the top folder of the copy, for hard links
    struct stat m_temporaryRootStat = {};
    std::map<std::pair<dev_t, ino_t>, QByteArray> m_copiedInodes; // → path below m_temporaryRoot
    std::unique_ptr<char[]> m_buffer;
};

void Copier::setItem(const QByteArray &name, const QByteArray &path)
{
    m_itemName = name;
    m_itemPath = path;
    m_itemFolderDepth = kNoFolder;
}

void Copier::setFolderItem(size_t depth)
{
    m_itemName.clear();
    m_itemPath.clear();
    m_itemFolderDepth = depth;
}

// The source path of the folder at this depth of the walk (0: the top item).
QByteArray Copier::stackPath(size_t depth) const
{
    QByteArray path = m_sourcePath;
    for (size_t i = 1; i <= depth && i < m_stack.size(); ++i) {
        path += '/';
        path += m_stack[i].name;
    }
    return path;
}

void Copier::noteToFlush(const QByteArray &name, FileDescriptor *open)
{
    if (!m_options.flushLater)
        return;
    QByteArray below;
    for (size_t i = 1; i < m_stack.size(); ++i)
        below += m_stack[i].name + '/';
    m_result.toFlush << (m_atTop ? QByteArray() : below + name);
    m_result.flushDescriptors << (open ? holdForFlush(*open) : nullptr);
}

// While an entry is at work, the innermost folder of the stack is its parent.
QByteArray Copier::itemPath() const
{
    if (!m_itemPath.isEmpty())
        return m_itemPath;
    if (m_itemFolderDepth != kNoFolder)
        return stackPath(m_itemFolderDepth);
    if (m_stack.empty())
        return m_sourcePath;
    return stackPath(m_stack.size() - 1) + '/' + m_itemName;
}

bool Copier::fail(int error, const Reason &reason)
{
    if (m_result.error == 0) {
        m_result.error = error;
        m_result.reason = reason.isEmpty() ? copyReason(QT_TRANSLATE_NOOP("CopyResult", "%1 while copying %2"),
                                                        {errorText(error), displayPath(itemPath())})
                                           : reason;
    }
    return false;
}

bool Copier::failWriting(int error)
{
    return fail(error, copyReason(QT_TRANSLATE_NOOP("CopyResult", "%1 while writing into %2"),
                                  {errorText(error), displayPath(folderOfPath(destinationPath()))}));
}

bool Copier::failChanged()
{
    return fail(EAGAIN, copyReason(QT_TRANSLATE_NOOP("CopyResult", "%1 changed while it was being copied"),
                                   {displayPath(itemPath())}));
}

bool Copier::step(CopyStep step)
{
    if (!m_options.testHook)
        return true;
    const int error = m_options.testHook(step, itemPath());
    return error == 0 || fail(error);
}

bool Copier::cancelled()
{
    if (!m_options.cancel || !m_options.cancel->load(std::memory_order_relaxed))
        return false;
    fail(ECANCELED,
         copyReason(QT_TRANSLATE_NOOP("CopyResult", "The copy of %1 was cancelled"), {displayPath(m_sourcePath)}));
    return true;
}

CopyResult Copier::run(int sourceDirFd, const QByteArray &sourceName, int destinationDirFd,
                       const QByteArray &destinationName)
{
    m_destinationDirFd = destinationDirFd;
    m_destinationName = destinationName;
    setItem(sourceName, m_sourcePath);
    if (!isSinglePathComponent(sourceName) || !isSinglePathComponent(destinationName)) {
        fail(EINVAL, copyReason(QT_TRANSLATE_NOOP("CopyResult", "Cannot copy %1 to %2: not a single item name"),
                                {displayPath(m_sourcePath), displayPath(destinationPath())}));
        return m_result;
    }
    if (!step(CopyStep::Item) || cancelled())
        return m_result;
    struct stat status;
    if (fstatat(sourceDirFd, sourceName.constData(), &status, AT_SYMLINK_NOFOLLOW) < 0) {
        fail(errno);
        return m_result;
    }
    // A cheap early answer; the rename at the end is what really refuses to replace (the
    // caller's, for a copy left under its temporary name).
    struct stat existing;
    if (!m_options.keepPartial &&
        fstatat(destinationDirFd, destinationName.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        fail(EEXIST,
             copyReason(QT_TRANSLATE_NOOP("CopyResult", "%1 already exists"), {displayPath(destinationPath())}));
        return m_result;
    }

    const bool folder = S_ISDIR(status.st_mode);
    QByteArray temporaryName;
    bool copied = false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporaryName = uniqueTemporaryName();
        m_result = {};
        m_atTop = true;
        m_createdTemporary = false;
        setItem(sourceName, m_sourcePath);
        copied = folder ? copyFolderTree(sourceDirFd, sourceName, status, destinationDirFd, temporaryName)
                        : copyNonFolder(sourceDirFd, sourceName, status, destinationDirFd, temporaryName);
        // Only a clash of random names is worth another draw.
        if (copied || m_createdTemporary || m_result.error != EEXIST)
            break;
    }
    m_stack.clear();
    m_temporaryRoot.reset();
    setItem(sourceName, m_sourcePath);

    if (copied && m_options.synchronous) {
        FileDescriptor folderFd(openat(destinationDirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folderFd.isOpen() || syncfs(folderFd.get()) < 0)
            copied = fail(errno);
    }
    if (copied && m_options.keepPartial) {
        m_result.ok = true;
        m_result.partialName = temporaryName;
        return m_result;
    }
    if (copied)
        copied = rename(destinationDirFd, temporaryName, destinationName, folder);
    if (!copied) {
        QString error;
        if (m_createdTemporary && !removeItem(destinationDirFd, temporaryName, &error))
            platformLog(4, QStringLiteral("Cannot remove a failed copy's partial item: %1").arg(error));
        m_result.ok = false;
        return m_result;
    }
    if (m_options.synchronous) {
        FileDescriptor folderFd(openat(destinationDirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folderFd.isOpen())
            fsync(folderFd.get());
    }
    m_result.ok = true;
    return m_result;
}

bool Copier::rename(int destinationDirFd, const QByteArray &temporaryName, const QByteArray &destinationName,
                    bool folder)
{
    // The hook stands in for renameat2's answer, the fallback included.
    int error = m_options.testHook ? m_options.testHook(CopyStep::Rename, m_sourcePath) : 0;
    if (error == 0)
        error = renameNoReplace(destinationDirFd, temporaryName, destinationName, folder);
    else if (error == EINVAL || error == ENOSYS)
        error = claimNameWithoutReplacing(destinationDirFd, temporaryName, destinationName, folder);
    if (error == EEXIST || error == ENOTEMPTY)
        return fail(EEXIST,
                    copyReason(QT_TRANSLATE_NOOP("CopyResult", "%1 already exists"), {displayPath(destinationPath())}));
    return error == 0 || fail(error);
}

bool Copier::skipUnreadable(int error)
{
    if (!m_options.skipUnreadable || m_atTop || (error != EACCES && error != EPERM))
        return false;
    m_result.unreadable << itemPath();
    return true;
}

bool Copier::copyFolderTree(int sourceDirFd, const QByteArray &sourceName, const struct stat &status,
                            int destinationDirFd, const QByteArray &destinationName)
{
    if (!pushFolder(sourceDirFd, sourceName, status, destinationDirFd, destinationName))
        return false;
    // The copy's own top folder, held for hard links; the same one, not its name again.
    m_temporaryRoot.reset(fcntl(m_stack.front().destination.get(), F_DUPFD_CLOEXEC, 0));
    m_temporaryRootStat = m_stack.front().destinationStat;
    if (!m_temporaryRoot.isOpen())
        return fail(errno);
    m_atTop = false;

    while (!m_stack.empty()) {
        CopyFrame &top = m_stack.back();
        if (top.next == top.entries.size()) {
            // Contents complete: the folder's own attributes, times last.
            setFolderItem(m_stack.size() - 1);
            if (!applyAttributes(top.source.get(), top.destination.get(), top.sourceStat) || !popFolder())
                return false;
            continue;
        }
        const QByteArray name = top.entries[top.next++];
        setItem(name);
        if (m_options.testHook)
            setItem(name, itemPath());
        if (!step(CopyStep::Item) || cancelled())
            return false;
        struct stat entry;
        if (fstatat(top.source.get(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) < 0) {
            if (skipUnreadable(errno))
                continue;
            return fail(errno);
        }
        if (!S_ISDIR(entry.st_mode)) {
            if (!copyNonFolder(top.source.get(), name, entry, top.destination.get(), name))
                return false;
        } else if (sameInode(entry, m_temporaryRootStat)) {
            return fail(EINVAL, copyReason(QT_TRANSLATE_NOOP("CopyResult", "Cannot copy %1 into itself"),
                                           {displayPath(m_sourcePath)}));
        } else if (!pushFolder(top.source.get(), name, entry, top.destination.get(), name)) {
            return false; // (pushFolder may move the stack: `top` is not used after it)
        }
    }
    return true;
}

bool Copier::pushFolder(int sourceDirFd, const QByteArray &sourceName, const struct stat &status, int destinationDirFd,
                        const QByteArray &destinationName)
{
    CopyFrame frame;
    frame.name = sourceName;
    frame.source.reset(
        openat(sourceDirFd, sourceName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!frame.source.isOpen()) {
        // An unreadable folder stays in the copy, empty, as with `cp -a`.
        if (skipUnreadable(errno)) {
            if (mkdirat(destinationDirFd, destinationName.constData(), 0700) < 0)
                return failWriting(errno);
            return applyAttributesByName(sourceDirFd, sourceName, status, destinationDirFd, destinationName);
        }
        return errno == ELOOP || errno == ENOTDIR ? failChanged() : fail(errno);
    }
    if (fstat(frame.source.get(), &frame.sourceStat) < 0)
        return fail(errno);
    if (!sameInode(frame.sourceStat, status))
        return failChanged();

    // Writable for us until its contents are in; its own mode comes last.
    if (mkdirat(destinationDirFd, destinationName.constData(), 0700) < 0)
        return failWriting(errno);
    if (m_atTop)
        m_createdTemporary = true;
    noteToFlush(destinationName);
    frame.destination.reset(
        openat(destinationDirFd, destinationName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!frame.destination.isOpen() || fstat(frame.destination.get(), &frame.destinationStat) < 0)
        return fail(errno);

    if (const int error = readEntries(frame.source.get(), frame.entries))
        return fail(error);

    m_stack.push_back(std::move(frame));
    if (m_stack.size() > m_openFolders) {
        CopyFrame &old = m_stack[m_stack.size() - 1 - m_openFolders];
        old.source.reset();
        old.destination.reset();
    }
    return true;
}

// Leaves the innermost folder, re-opening its parent first if the parent fell out
// of the window. The parent must still be the same folder, on both sides.
bool Copier::popFolder()
{
    if (m_stack.size() >= 2) {
        CopyFrame &child = m_stack.back();
        CopyFrame &parent = m_stack[m_stack.size() - 2];
        if (!parent.source.isOpen()) {
            setFolderItem(m_stack.size() - 2);
            struct stat check;
            parent.source.reset(openat(child.source.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!parent.source.isOpen() || fstat(parent.source.get(), &check) < 0)
                return fail(errno);
            if (!sameInode(check, parent.sourceStat))
                return failChanged();
            parent.destination.reset(openat(child.destination.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!parent.destination.isOpen() || fstat(parent.destination.get(), &check) < 0)
                return fail(errno);
            if (!sameInode(check, parent.destinationStat))
                return failChanged();
        }
    }
    m_stack.pop_back();
    return true;
}

bool Copier::copyNonFolder(int sourceDirFd, const QByteArray &sourceName, const struct stat &status,
                           int destinationDirFd, const QByteArray &destinationName)
{
    const bool linked = !m_atTop && status.st_nlink > 1;
    if (linked && linkToEarlierCopy(status, destinationDirFd, destinationName))
        return true;

    bool ok;
    switch (status.st_mode & S_IFMT) {
    case S_IFREG:
        ok = copyRegularFile(sourceDirFd, sourceName, status, destinationDirFd, destinationName);
        break;
    case S_IFLNK:
        ok = copySymlink(sourceDirFd, sourceName, status, destinationDirFd, destinationName);
        break;
    case S_IFIFO:
    case S_IFSOCK:
    case S_IFCHR:
    case S_IFBLK:
        ok = copySpecial(sourceDirFd, sourceName, status, destinationDirFd, destinationName);
        break;
    default:
        ok = fail(EINVAL,
                  copyReason(QT_TRANSLATE_NOOP("CopyResult", "%1 is of an unknown kind"), {displayPath(itemPath())}));
    }
    if (ok && linked) {
        QByteArray below;
        for (size_t i = 1; i < m_stack.size(); ++i)
            below += m_stack[i].name + '/';
        m_copiedInodes.emplace(std::pair(status.st_dev, status.st_ino), below + destinationName);
    }
    return ok;
}

// Another name of an inode already copied in this tree becomes another name of its
// copy, as with `cp -a`. Any trouble here just means a separate copy.
bool Copier::linkToEarlierCopy(const struct stat &status, int destinationDirFd, const QByteArray &destinationName)
{
    const auto found = m_copiedInodes.find(std::pair(status.st_dev, status.st_ino));
    if (found == m_copiedInodes.end() || !m_temporaryRoot.isOpen())
        return false;
    QList<QByteArray> components = found->second.split('/');
    const QByteArray last = components.takeLast();
    FileDescriptor folder(fcntl(m_temporaryRoot.get(), F_DUPFD_CLOEXEC, 0));
    for (const QByteArray &component : std::as_const(components)) {
        if (!folder.isOpen())
            return false;
        folder.reset(openat(folder.get(), component.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return folder.isOpen() &&
           linkat(folder.get(), last.constData(), destinationDirFd, destinationName.constData(), 0) == 0;
}

bool Copier::copyRegularFile(int sourceDirFd, const QByteArray &sourceName, const struct stat &status,
                             int destinationDirFd, const QByteArray &destinationName)
{
    if (!step(CopyStep::OpenSource))
        return false;
    // O_NONBLOCK: should the name have become a FIFO since it was examined, the open
    // returns at once instead of waiting for a writer, and the check below refuses.
    FileDescriptor in(
        openat(sourceDirFd, sourceName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!in.isOpen()) {
        if (skipUnreadable(errno))
            return true;
        return errno == ELOOP || errno == ENXIO ? failChanged() : fail(errno);
    }
    struct stat opened;
    if (fstat(in.get(), &opened) < 0)
        return fail(errno);
    if (!S_ISREG(opened.st_mode) || !sameInode(opened, status))
        return failChanged();
    // Opened with no other flag that F_SETFL changes.
    fcntl(in.get(), F_SETFL, 0);

    FileDescriptor out(openat(destinationDirFd, destinationName.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.isOpen())
        return failWriting(errno);
    if (m_atTop)
        m_createdTemporary = true;
    if (!copyData(in.get(), out.get(), opened) || !applyAttributes(in.get(), out.get(), opened))
        return false;
    if (m_options.flushLater) {
        // Started now, the writing goes on beside the rest of the batch; flushCopy waits for it.
        noteToFlush(destinationName, &out);
        if (m_options.writeOutEarly) {
            const std::shared_ptr<const FileDescriptor> &held = m_result.flushDescriptors.constLast();
            if (!held || !WriteOutQueue::add(held))
                sync_file_range(held ? held->get() : out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        }
    }
    if (const int error = out.close())
        return fail(error);
    return true;
}

bool Copier::copyData(int in, int out, const struct stat &status)
{
    off_t size = status.st_size;
    if (size == 0)
        return true;
    if (!step(CopyStep::WriteData) || cancelled())
        return false;
    if (!clonesRefusedOn(status.st_dev)) {
        if (ioctl(out, FICLONE, in) == 0) {
            m_result.bytesCopied += quint64(size);
            reportProgress(quint64(size));
            return true;
        }
        if (errno == EOPNOTSUPP)
            noteClonesRefused(status.st_dev);
    }
    const quint64 progressedBefore = m_progressed;

    // Only a file with fewer blocks than its length can have holes worth keeping.
    bool sparse = off_t(status.st_blocks) * 512 < size;
    off_t written = 0; // where the data written so far ends
    DataMethod method = DataMethod::CopyFileRange;
    for (off_t offset = 0; offset < size;) {
        off_t dataStart = offset;
        off_t dataEnd = size;
        if (sparse) {
            const off_t data = lseek(in, offset, SEEK_DATA);
            if (data < 0 && errno == ENXIO)
                break; // a hole up to the end
            if (data < 0 && errno != EINVAL)
                return fail(errno);
            if (data < 0) {
                sparse = false; // no hole information here: the rest is data
            } else {
                if (data >= size)
                    break;
                const off_t hole = lseek(in, data, SEEK_HOLE);
                if (hole < 0)
                    return fail(errno);
                dataStart = data;
                dataEnd = std::min(hole, size);
                reportProgress(quint64(dataStart - offset)); // the hole before the data
            }
        }
        off_t reached = dataStart;
        if (!copyRange(in, out, dataStart, dataEnd, method, reached))
            return false;
        written = reached;
        if (reached < dataEnd) { // the file got shorter while being copied
            size = reached;
            break;
        }
        offset = dataEnd;
    }
    // Sets the length past a final hole (and after a shrink); a new file written to its
    // end has it already.
    if (written != size && ftruncate(out, size) < 0)
        return fail(errno);
    if (const quint64 done = m_progressed - progressedBefore; done < quint64(size))
        reportProgress(quint64(size) - done); // the final hole
    return true;
}

// Copies [start, end) at the same offsets, each chunk the plainest way that works
// here: copy_file_range, then sendfile, then read and write.
bool Copier::copyRange(int in, int out, off_t start, off_t end, DataMethod &method, off_t &reached)
{
    off_t inOffset = start;
    off_t outOffset = start;
    while (inOffset < end) {
        if (!step(CopyStep::WriteData) || cancelled())
            return false;
        const size_t want = size_t(std::min<off_t>(end - inOffset, off_t(kChunkSize)));
        ssize_t moved = -1;
        for (;;) {
            if (method == DataMethod::CopyFileRange) {
                moved = copy_file_range(in, &inOffset, out, &outOffset, want, 0);
                if (moved < 0 && copyRangeUnsupported(errno)) {
                    method = DataMethod::SendFile;
                    continue;
                }
            } else if (method == DataMethod::SendFile) {
                if (lseek(out, outOffset, SEEK_SET) < 0)
                    return fail(errno);
                moved = sendfile(out, in, &inOffset, want);
                if (moved < 0 && (errno == EINVAL || errno == ENOSYS)) {
                    method = DataMethod::ReadWrite;
                    continue;
                }
                if (moved > 0)
                    outOffset += moved;
            } else {
                if (!m_buffer)
                    m_buffer = std::make_unique<char[]>(kBufferSize);
                moved = pread(in, m_buffer.get(), std::min(want, kBufferSize), inOffset);
                for (ssize_t written = 0; moved > 0 && written < moved;) {
                    const ssize_t n =
                        pwrite(out, m_buffer.get() + written, size_t(moved - written), outOffset + written);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n <= 0)
                        return fail(n < 0 ? errno : EIO);
                    written += n;
                }
                if (moved > 0) {
                    inOffset += moved;
                    outOffset += moved;
                }
            }
            if (moved < 0 && errno == EINTR)
                continue;
            break;
        }
        if (moved < 0)
            return fail(errno);
        if (moved == 0)
            break; // end of file before the length seen at the start
        m_result.bytesCopied += quint64(moved);
        reportProgress(quint64(moved));
    }
    reached = inOffset;
    return true;
}

bool Copier::copySymlink(int sourceDirFd, const QByteArray &sourceName, const struct stat &status, int destinationDirFd,
                         const QByteArray &destinationName)
{
    QByteArray target;
    for (qsizetype capacity = status.st_size > 0 ? status.st_size + 1 : 256;; capacity *= 2) {
        target.resize(capacity);
        const ssize_t length = readlinkat(sourceDirFd, sourceName.constData(), target.data(), size_t(capacity));
        if (length < 0)
            return errno == EINVAL ? failChanged() : fail(errno);
        if (length < capacity) {
            target.truncate(length);
            break;
        }
    }
    if (symlinkat(target.constData(), destinationDirFd, destinationName.constData()) < 0)
        return failWriting(errno);
    if (m_atTop)
        m_createdTemporary = true;
    return applyAttributesByName(sourceDirFd, sourceName, status, destinationDirFd, destinationName);
}

// FIFOs, sockets and device nodes are made anew, never opened: opening a FIFO
// would wait for a writer.
bool Copier::copySpecial(int sourceDirFd, const QByteArray &sourceName, const struct stat &status, int destinationDirFd,
                         const QByteArray &destinationName)
{
    const mode_t type = status.st_mode & S_IFMT;
    const char *name = destinationName.constData();
    const int injected = type != S_IFIFO && m_options.testHook ? m_options.testHook(CopyStep::MakeNode, itemPath()) : 0;
    const int made = injected          ? -1
                     : type == S_IFIFO ? mkfifoat(destinationDirFd, name, 0600)
                                       : mknodat(destinationDirFd, name, type | 0600, status.st_rdev);
    if (made < 0) {
        const int error = injected ? injected : errno;
        if (type == S_IFIFO || (error != EPERM && error != EACCES && error != EOPNOTSUPP))
            return failWriting(error);
        const QString path = displayPath(itemPath());
        if (m_atTop)
            return fail(error,
                        copyReason(type == S_IFSOCK
                                       ? QT_TRANSLATE_NOOP("CopyResult", "Cannot re-create the socket %1: %2")
                                   : type == S_IFCHR
                                       ? QT_TRANSLATE_NOOP("CopyResult", "Cannot re-create the character device %1: %2")
                                       : QT_TRANSLATE_NOOP("CopyResult", "Cannot re-create the block device %1: %2"),
                                   {path, errorText(error)}));
        const QString kind = type == S_IFSOCK  ? QStringLiteral("socket")
                             : type == S_IFCHR ? QStringLiteral("character device")
                                               : QStringLiteral("block device");
        platformLog(5, QStringLiteral("Copy skips the %1 %2: %3").arg(kind, path, errorText(error)));
        ++m_result.skippedItems;
        return true;
    }
    if (m_atTop)
        m_createdTemporary = true;
    return applyAttributesByName(sourceDirFd, sourceName, status, destinationDirFd, destinationName);
}

// Owner first (a change of owner clears set-id bits), then extended attributes and
// mode, and the times last, after everything that could touch them.
bool Copier::applyAttributes(int sourceFd, int destinationFd, const struct stat &status)
{
    if (fchown(destinationFd, status.st_uid, status.st_gid) < 0 && !ownerChangeRefused(errno))
        return fail(errno);
    if (const int error = copyExtendedAttributes(sourceFd, destinationFd))
        return fail(error);
    if (fchmod(destinationFd, status.st_mode & 07777) < 0)
        return fail(errno);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (futimens(destinationFd, times) < 0)
        return fail(errno);
    return true;
}

bool Copier::applyAttributesByName(int sourceDirFd, const QByteArray &sourceName, const struct stat &status,
                                   int destinationDirFd, const QByteArray &destinationName)
{
    const char *name = destinationName.constData();
    if (fchownat(destinationDirFd, name, status.st_uid, status.st_gid, AT_SYMLINK_NOFOLLOW) < 0 &&
        !ownerChangeRefused(errno))
        return fail(errno);
    if (const int error = copyExtendedAttributes(sourceDirFd, sourceName, destinationDirFd, destinationName))
        return fail(error);
    const mode_t mode = status.st_mode & 07777;
    if (!S_ISLNK(status.st_mode) && fchmodat(destinationDirFd, name, mode, AT_SYMLINK_NOFOLLOW) < 0) {
        // No way to refuse links here (no /proc); the name is our own new non-link.
        if (errno != EOPNOTSUPP || fchmodat(destinationDirFd, name, mode, 0) < 0)
            return fail(errno);
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (utimensat(destinationDirFd, name, times, AT_SYMLINK_NOFOLLOW) < 0)
        return fail(errno);
    return true;
}

// Removal of one tree, with the same descriptor window as the copy.
struct RemoveFrame
{
    FileDescriptor fd;
    struct stat status = {};
    QByteArray name;
    std::vector<QByteArray> entries;
    size_t next = 0;
    bool madeWritable = false;
};

class Remover final
{
public:
    Remover(int dirFd, QByteArray basePath) : m_dirFd(dirFd), m_basePath(std::move(basePath)) {}

    bool run(const QByteArray &name, QString *error);
    quint64 removedBytes() const { return m_removedBytes; }

private:
    void note(int error, const QByteArray &path);
    QByteArray pathOf(size_t depth, const QByteArray &name = {}) const;
    void pushFolder(int parentFd, const QByteArray &name, const struct stat &status);
    bool unlinkIn(RemoveFrame *folder, const QByteArray &name, int flags);
    bool popFolder();

    const int m_dirFd;
    const QByteArray m_basePath;
    int m_error = 0;
    QString m_reason;
    quint64 m_removedBytes = 0;
    std::vector<RemoveFrame> m_stack;
    const size_t m_openFolders = openFolderWindow(); // frames of m_stack that hold descriptors
};

void Remover::note(int error, const QByteArray &path)
{
    if (m_error != 0)
        return;
    m_error = error;
    m_reason = QStringLiteral("%1 while removing %2").arg(errorText(error), displayPath(path));
}

// A name inside the folder at this depth (0: the folder that holds the item); for
// messages only, as it costs as much as the depth.
QByteArray Remover::pathOf(size_t depth, const QByteArray &name) const
{
    QByteArray path = m_basePath;
    for (size_t i = 0; i < depth && i < m_stack.size(); ++i)
        path = i == 0 ? joinedPath(path, m_stack[i].name) : path + '/' + m_stack[i].name;
    return name.isEmpty() ? path : depth == 0 ? joinedPath(path, name) : path + '/' + name;
}

void Remover::pushFolder(int parentFd, const QByteArray &name, const struct stat &status)
{
    RemoveFrame frame;
    frame.name = name;
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    frame.fd.reset(openat(parentFd, name.constData(), flags));
    int error = frame.fd.isOpen() ? 0 : errno;
    if ((error == EACCES || error == EPERM) && (status.st_mode & S_IRWXU) != S_IRWXU &&
        fchmodat(parentFd, name.constData(), (status.st_mode | S_IRWXU) & 07777, AT_SYMLINK_NOFOLLOW) == 0) {
        // A folder closed even to its owner (copies keep modes): open it up, it is
        // going anyway.
        frame.fd.reset(openat(parentFd, name.constData(), flags));
        error = frame.fd.isOpen() ? 0 : errno;
    }
    if (!error && fstat(frame.fd.get(), &frame.status) < 0)
        error = errno;
    else if (!error && !sameInode(frame.status, status))
        error = EAGAIN;
    else if (!error)
        error = readEntries(frame.fd.get(), frame.entries);
    if (error) {
        // Left in place; its parent then stays too, and this is the error to report.
        note(error, pathOf(m_stack.size(), name));
        return;
    }
    m_stack.push_back(std::move(frame));
    if (m_stack.size() > m_openFolders)
        m_stack[m_stack.size() - 1 - m_openFolders].fd.reset();
}

// Unlinks a name; when the folder refuses, makes it writable once and tries again.
bool Remover::unlinkIn(RemoveFrame *folder, const QByteArray &name, int flags)
{
    const int folderFd = folder ? folder->fd.get() : m_dirFd;
    if (unlinkat(folderFd, name.constData(), flags) == 0 || errno == ENOENT)
        return true;
    int error = errno;
    if ((error == EACCES || error == EPERM) && folder && !folder->madeWritable) {
        folder->madeWritable = true;
        if (fchmod(folderFd, (folder->status.st_mode | S_IRWXU) & 07777) == 0) {
            if (unlinkat(folderFd, name.constData(), flags) == 0 || errno == ENOENT)
                return true;
            error = errno;
        }
    }
    note(error, pathOf(m_stack.size(), name));
    return false;
}

// Leaves the innermost folder and removes it, re-opening its parent first if the
// parent fell out of the window; the parent must still be the same folder.
bool Remover::popFolder()
{
    if (m_stack.size() >= 2) {
        RemoveFrame &child = m_stack.back();
        RemoveFrame &parent = m_stack[m_stack.size() - 2];
        if (!parent.fd.isOpen()) {
            struct stat check;
            parent.fd.reset(openat(child.fd.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            const int error = !parent.fd.isOpen() || fstat(parent.fd.get(), &check) < 0 ? errno
                              : !sameInode(check, parent.status)                        ? EAGAIN
                                                                                        : 0;
            if (error) {
                // Without its parent the walk cannot go on safely.
                note(error, pathOf(m_stack.size() - 1));
                return false;
            }
        }
    }
    const QByteArray name = m_stack.back().name;
    m_stack.pop_back();
    unlinkIn(m_stack.empty() ? nullptr : &m_stack.back(), name, AT_REMOVEDIR);
    return true;
}

bool Remover::run(const QByteArray &name, QString *error)
{
    struct stat status;
    if (!isSinglePathComponent(name)) {
        m_error = EINVAL;
        m_reason = QStringLiteral("Cannot remove %1: not a single item name").arg(displayPath(pathOf(0, name)));
    } else if (fstatat(m_dirFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) < 0) {
        note(errno, pathOf(0, name));
    } else if (!S_ISDIR(status.st_mode)) {
        if (unlinkIn(nullptr, name, 0))
            m_removedBytes += quint64(status.st_size);
    } else {
        pushFolder(m_dirFd, name, status);
        while (!m_stack.empty()) {
            RemoveFrame &top = m_stack.back();
            if (top.next == top.entries.size()) {
                if (!popFolder())
                    break;
                continue;
            }
            const QByteArray entry = top.entries[top.next++];
            struct stat entryStatus;
            if (fstatat(top.fd.get(), entry.constData(), &entryStatus, AT_SYMLINK_NOFOLLOW) < 0) {
                if (errno != ENOENT)
                    note(errno, pathOf(m_stack.size(), entry));
            } else if (S_ISDIR(entryStatus.st_mode)) {
                pushFolder(top.fd.get(), entry, entryStatus); // may move the stack
            } else if (unlinkIn(&top, entry, 0)) {
                m_removedBytes += quint64(entryStatus.st_size);
            }
        }
    }
    if (error)
        *error = m_reason;
    return m_error == 0;
}

} // namespace

CopyResult copyItem(int sourceDirFd, const QByteArray &sourceName, int destinationDirFd,
                    const QByteArray &destinationName, const CopyOptions &options)
{
    Copier copier(options, joinedPath(descriptorPath(sourceDirFd), sourceName));
    return copier.run(sourceDirFd, sourceName, destinationDirFd, destinationName);
}

CopyResult copyItem(int sourceDirFd, const QByteArray &sourceName, const QByteArray &sourcePath, int destinationDirFd,
                    const QByteArray &destinationName, const CopyOptions &options)
{
    Copier copier(options, sourcePath);
    return copier.run(sourceDirFd, sourceName, destinationDirFd, destinationName);
}

CopyResult copyItem(const QByteArray &sourcePath, int destinationDirFd, const QByteArray &destinationName,
                    const CopyOptions &options)
{
    const std::optional<SplitPath> split = splitItemPath(sourcePath);
    if (!split) {
        CopyResult result;
        result.error = EINVAL;
        result.reason = copyReason(QT_TRANSLATE_NOOP("CopyResult", "Cannot copy %1: not the path of an item"),
                                   {displayPath(sourcePath)});
        return result;
    }
    FileDescriptor folder(open(split->folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const QByteArray path = joinedPath(split->folder, split->name);
    if (!folder.isOpen()) {
        CopyResult result;
        result.error = errno;
        result.reason = copyReason(QT_TRANSLATE_NOOP("CopyResult", "%1 while copying %2"),
                                   {errorText(result.error), displayPath(path)});
        return result;
    }
    Copier copier(options, path);
    return copier.run(folder.get(), split->name, destinationDirFd, destinationName);
}

CopyResult copyItem(const QByteArray &sourcePath, const QByteArray &destinationDir, const QByteArray &destinationName,
                    const CopyOptions &options)
{
    FileDescriptor folder(open(destinationDir.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        CopyResult result;
        result.error = errno;
        result.reason = copyReason(QT_TRANSLATE_NOOP("CopyResult", "%1 while copying to %2"),
                                   {errorText(result.error), displayPath(destinationDir)});
        return result;
    }
    return copyItem(sourcePath, folder.get(), destinationName, options);
}

// Where a sync of one inode commits every metadata change made before it: a journal or
// log written in order, one per file system (ext3 and ext4 as mounted, with the journal
// they have unless made without one on purpose; xfs).
bool flushWaitsOnly(int destinationDirFd)
{
    const std::optional<MountTable::Mount> mount =
        MountTable::mountOf(descriptorPath(destinationDirFd), MountTable::read());
    return mount && MountTable::keepsOneOrderedLog(*mount);
}

namespace {
} // namespace

namespace {
// One entry of a copy made ready for the disk: 0 or the errno. Where the disk keeps one
// ordered log, a file's data written out, without the cache flush and commit each fsync
// would make (the caller's later sync makes them once for all), and nothing for the rest.
int flushEntry(int fd, const struct stat &st, bool ordered)
{
    if (!ordered)
        return fsync(fd) == 0 ? 0 : errno;
    if (!S_ISREG(st.st_mode))
        return 0;
    const int done =
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    return done == 0 ? 0 : errno;
}
} // namespace

QList<int> flushCopies(int destinationDirFd, const QList<const CopyResult *> &copies)
{
    const bool ordered = flushWaitsOnly(destinationDirFd);
    struct Entry
    {
        qsizetype copy;
        qsizetype index; // in the copy's toFlush
    };
    std::vector<Entry> entries;
    for (qsizetype copy = 0; copy < copies.size(); ++copy)
        for (qsizetype index = copies.at(copy)->toFlush.size() - 1; index >= 0; --index)
            entries.push_back({copy, index});
    std::vector<std::atomic<int>> errors(size_t(copies.size()));
    const auto flushOne = [&](const Entry &entry) {
        std::atomic<int> &error = errors[size_t(entry.copy)];
        if (error.load(std::memory_order_relaxed) != 0)
            return; // that copy has failed already
        const CopyResult &copy = *copies.at(entry.copy);
        struct stat st = {};
        int result = 0;
        if (const std::shared_ptr<const FileDescriptor> held = copy.flushDescriptors.value(entry.index)) {
            // Unlinked since it was made, it is missing from the copy.
            result = fstat(held->get(), &st) != 0 ? errno
                     : st.st_nlink == 0           ? ENOENT
                                                  : flushEntry(held->get(), st, ordered);
        } else {
            const QByteArray &name = copy.toFlush.at(entry.index);
            const QByteArray path = name.isEmpty() ? copy.partialName : copy.partialName + '/' + name;
            FileDescriptor fd(openat(destinationDirFd, path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            // Its mode, copied, lets even its owner not read it, or the process has no
            // descriptor to spare (a low `ulimit -n`): the whole disk, then.
            if (!fd.isOpen() && (errno == EACCES || errno == EMFILE || errno == ENFILE))
                result = fstatat(destinationDirFd, path.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ? errno
                         : syncfs(destinationDirFd) == 0                                            ? 0
                                                                                                    : errno;
            else
                result = !fd.isOpen() || fstat(fd.get(), &st) != 0 ? errno : flushEntry(fd.get(), st, ordered);
        }
        if (result != 0) {
            int none = 0;
            error.compare_exchange_strong(none, result);
        }
    };
    // Each sync waits for its own few writes and a flush of the disk's cache: many at once
    // keep the disk's queue busy and share their flushes (measured: 32 at once take half as
    // long as 8). The order among them does not matter, since no copy gets its name before
    // all are done. Waiting for writes already started, one at a time is as quick.
    constexpr size_t kSyncsAtOnce = 32;
    constexpr size_t kWorthAThread = 16;
    const size_t threads = ordered ? 1 : std::clamp<size_t>(entries.size() / kWorthAThread, 1, kSyncsAtOnce);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < entries.size(); i = next++)
            flushOne(entries[i]);
    };
    std::vector<std::thread> helpers;
    try {
        for (size_t i = 1; i < threads; ++i)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // No thread to be had: fewer do it all the same.
    }
    work();
    for (std::thread &helper : helpers)
        helper.join();
    QList<int> result;
    for (const std::atomic<int> &error : errors)
        result << error.load();
    return result;
}

bool removeItem(int dirFd, const QByteArray &name, QString *error, quint64 *removedBytes)
{
    Remover remover(dirFd, descriptorPath(dirFd));
    const bool removed = remover.run(name, error);
    if (removedBytes)
        *removedBytes = remover.removedBytes();
    return removed;
}

bool removeItem(const QByteArray &path, QString *error, quint64 *removedBytes)
{
    if (removedBytes)
        *removedBytes = 0;
    const std::optional<SplitPath> split = splitItemPath(path);
    if (!split) {
        if (error)
            *error = QStringLiteral("Cannot remove %1: not the path of an item").arg(displayPath(path));
        return false;
    }
    FileDescriptor folder(open(split->folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        if (error)
            *error = QStringLiteral("%1 while removing %2").arg(errorText(errno), displayPath(path));
        return false;
    }
    Remover remover(folder.get(), split->folder);
    const bool removed = remover.run(split->name, error);
    if (removedBytes)
        *removedBytes = remover.removedBytes();
    return removed;
}

namespace {
std::atomic<bool> g_walkBeneath{false};

// One open of openFolderBeneath, nothing made; `relativePath` holds no "..".
int openBeneath(int topFd, const QByteArray &relativePath)
{
    const QByteArray path = relativePath.isEmpty() ? QByteArray(".") : relativePath;
    if (!g_walkBeneath.load(std::memory_order_relaxed)) {
        struct open_how how = {};
        how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        for (int attempt = 0; attempt < 32; ++attempt) {
            const long fd = syscall(SYS_openat2, topFd, path.constData(), &how, sizeof how);
            if (fd >= 0)
                return int(fd);
            // EAGAIN: a rename or mount elsewhere raced the lookup, which is then refused.
            if (errno != EAGAIN && errno != EINTR)
                break;
        }
        if (errno != ENOSYS)
            return -1;
    }
    FileDescriptor folder(openat(topFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const QByteArray &name : path.split('/')) {
        if (!folder.isOpen())
            return -1;
        if (name.isEmpty() || name == ".")
            continue;
        FileDescriptor next(openat(folder.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isOpen()) {
            int error = errno;
            struct stat status;
            if (error == ENOTDIR && fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode))
                error = ELOOP; // a link, which the walk never follows
            errno = error;
            return -1;
        }
        folder = std::move(next);
    }
    return folder.release();
}
} // namespace

int openFolderBeneath(int topFd, const QByteArray &relativePath, bool make, int *made)
{
    if (made)
        *made = 0;
    if (relativePath.split('/').contains("..")) {
        errno = EXDEV; // never needed by a path that stays beneath: refused alike by both ways
        return -1;
    }
    const int fd = openBeneath(topFd, relativePath);
    if (fd >= 0 || errno != ENOENT || !make)
        return fd;
    // Folder by folder: each is made relative to the one above it, as found beneath the top.
    FileDescriptor above(openBeneath(topFd, {}));
    QByteArray sofar;
    if (!above.isOpen())
        return -1;
    for (const QByteArray &name : relativePath.split('/')) {
        if (name.isEmpty() || name == ".")
            continue;
        sofar = sofar.isEmpty() ? name : sofar + '/' + name;
        FileDescriptor next(openBeneath(topFd, sofar));
        if (!next.isOpen() && errno == ENOENT) {
            if (mkdirat(above.get(), name.constData(), 0777) == 0) {
                if (made)
                    ++*made;
            } else if (errno != EEXIST) {
                return -1;
            }
            next.reset(openBeneath(topFd, sofar));
        }
        if (!next.isOpen())
            return -1;
        above = std::move(next);
    }
    return above.release();
}

void setOpenFolderBeneathWalksForTesting(bool walk) { g_walkBeneath = walk; }

bool writeAll(int fd, const QByteArray &bytes, qint64 offset)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            offset < 0 ? ::write(fd, bytes.constData() + done, size_t(bytes.size() - done))
                       : ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int renameNoReplace(int dirFd, const QByteArray &from, const QByteArray &to, bool folder)
{
    if (renameat2(dirFd, from.constData(), dirFd, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error == EINVAL || error == ENOSYS)
        return claimNameWithoutReplacing(dirFd, from, to, folder);
    return error == ENOTEMPTY ? EEXIST : error;
}

const QByteArray &partialCopyPrefix()
{
    static const QByteArray prefix = '.' + QFile::encodeName(Bundle::name()) + "-partial-";
    return prefix;
}

int removeLeftoverPartials(const QByteArray &folder, const QByteArray &prefix)
{
    FileDescriptor fd(open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<QByteArray> names;
    if (!fd.isOpen() || readEntries(fd.get(), names) != 0)
        return 0;
    int removed = 0;
    for (const QByteArray &name : names) {
        if (!name.startsWith(prefix))
            continue;
        QString error;
        if (removeItem(fd.get(), name, &error))
            ++removed;
        else
            platformLog(4, QStringLiteral("Cannot remove the partial copy: %1").arg(error));
    }
    return removed;
}

QByteArray uniqueTemporaryName()
{
    const quint64 random = QRandomGenerator::system()->generate64();
    return partialCopyPrefix() + QByteArray::number(random, 16).rightJustified(16, '0');
}

bool isUniqueTemporaryName(const QByteArray &name)
{
    const QByteArray &prefix = partialCopyPrefix();
    return name.size() == prefix.size() + 16 && name.startsWith(prefix) &&
           std::all_of(name.cbegin() + prefix.size(), name.cend(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<ItemStat> statItem(int dirFd, const QByteArray &name)
{
    struct stat status;
    if (fstatat(dirFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) < 0)
        return std::nullopt;
    ItemStat item;
    switch (status.st_mode & S_IFMT) {
    case S_IFREG:
        item.type = ItemStat::Type::File;
        break;
    case S_IFDIR:
        item.type = ItemStat::Type::Directory;
        break;
    case S_IFLNK:
        item.type = ItemStat::Type::Symlink;
        break;
    case S_IFIFO:
        item.type = ItemStat::Type::Fifo;
        break;
    case S_IFSOCK:
        item.type = ItemStat::Type::Socket;
        break;
    case S_IFCHR:
        item.type = ItemStat::Type::CharDevice;
        break;
    case S_IFBLK:
        item.type = ItemStat::Type::BlockDevice;
        break;
    default:
        item.type = ItemStat::Type::Unknown;
    }
    item.permissions = status.st_mode & 07777;
    item.size = quint64(status.st_size);
    item.modificationTimeNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    item.changeTimeNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    item.device = quint64(status.st_dev);
    item.inode = quint64(status.st_ino);
    return item;
}

std::optional<ItemStat> statItem(const QByteArray &path)
{
    if (path.isEmpty())
        return std::nullopt;
    return statItem(AT_FDCWD, path);
}

std::optional<QList<QByteArray>> folderEntryNames(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::vector<QByteArray> names;
    const int error = readEntries(fd, names);
    ::close(fd);
    if (error != 0)
        return std::nullopt;
    return QList<QByteArray>(names.cbegin(), names.cend());
}
