// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filesystem.h"

#include <platform/bundle.h>
#include <platform/standardfolders.h>

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns caller paths and local file URLs into system bytes and answers questions about them: kind,
// size, dates, link targets, listings and whole-tree totals. Most string functions go through
// nativePath, which expands a leading "~" before encoding, and the URL overloads unwrap a local
// URL and defer to the same code. Deep listings and recursive sizes share one tree walk, walkTree,
// which hands each entry to a small visitor that gathers the result. Apart from the test hook,
// which is atomic, no state outlives a call. Failures come back as empty values, zero, false or
// nullopt rather than exceptions.
QString localPath(const QUrl &url) { return url.isLocalFile() ? url.toLocalFile() : QString(); }

// The bytes the system sees for a path as these operations read it.
QByteArray nativePath(const QString &path) { return QFile::encodeName(expanded(path)); }

// The final component is examined itself, so a link is reported as a link. An empty path fails
// before any system call, and `status` is filled only when the answer is true.
bool lstatPath(const QString &path, struct stat *status)
{
    const QByteArray native = nativePath(path);
    return !native.isEmpty() && lstat(native.constData(), status) == 0;
}

// Whole milliseconds only, the rest is cut off: 5 s and 1999999 ns give 5001 ms.
QDateTime dateFromTimespec(qint64 seconds, qint64 nanoseconds)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000);
}

QString homeOfUser(const QString &user)
{
    const QByteArray name = user.toLocal8Bit();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no figure to suggest, hence the fallback size.
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    for (;;) {
        struct passwd entry;
        struct passwd *found = nullptr;
        const int error = getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit. The buffer doubles (16384, 32768 and so on) until it
        // has reached 1 MiB; after that the lookup gives up and, with `found` still null, returns
        // an empty string.
        if (error == ERANGE && buffer.size() < (size_t(1) << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // pw_dir points into `buffer`, so the text has to be converted to a string of its own
        // before the buffer goes.
        return found && found->pw_dir ? QFile::decodeName(found->pw_dir) : QString();
    }
}

// Path-component appending: one separator between the parts, runs of separators
// collapsed, no trailing one except for "/" itself.
QString appendPathComponent(const QString &base, const QString &component)
{
    // The separator is added without looking at either part, since the loop below collapses any
    // run: "/a/" and "/b" join to "/a///b" and come out as "/a/b". An empty part adds no
    // separator, so an empty base does not turn a relative component into an absolute path.
    const QString joined = base.isEmpty()        ? component
                           : component.isEmpty() ? base
                                                 : base + QLatin1Char('/') + component;
    QString result;
    result.reserve(joined.size());
    for (const QChar c : joined) {
        if (c == QLatin1Char('/') && result.endsWith(QLatin1Char('/')))
            continue;
        result += c;
    }
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

// The receiver of a listing as the prefix of its entries' paths.
QString listingBase(const QString &folder)
{
    // Appending nothing still normalizes: "/x//y/" becomes "/x/y" and then "/x/y/", while "/"
    // already ends in a separator and stays as it is.
    const QString base = appendPathComponent(folder, QString());
    return base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
}

QList<QByteArray> splitComponents(const QByteArray &path)
{
    // Empty parts come from leading, doubled and trailing separators, so "/a//b/" gives just "a"
    // and "b". Whether the path was absolute is lost here; callers check that first.
    QList<QByteArray> components = path.split('/');
    components.removeAll(QByteArray());
    return components;
}

// ---- Reading folders

constexpr size_t kDirectoryBufferSize = size_t(64) << 10;

// The bytes are tested in order, so a one-character name is never read past its NUL.
bool isDotOrDotDot(const char *name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// Appends the names in the open folder to `names`, each followed by a NUL; "." and
// ".." are left out. Read whole at once, so the descriptor may be closed and the
// names used later.
bool readNames(int fd, std::vector<char> &buffer, std::string &names)
{
    for (;;) {
        // One call returns as many whole records as fit in the buffer; zero marks the end of the
        // folder.
        const ssize_t count = getdents64(fd, buffer.data(), buffer.size());
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // Names gathered before the failure stay in `names`. walkTree relies on that and still
            // visits them, whereas folderNames drops the lot.
            return false;
        }
        for (ssize_t offset = 0; offset < count;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer.data() + offset);
            // Records vary in length, so only d_reclen leads to the next one.
            offset += entry->d_reclen;
            if (!isDotOrDotDot(entry->d_name)) {
                names.append(entry->d_name);
                names.push_back('\0');
            }
        }
    }
}

int openFolder(int dirFd, const char *name)
{
    // O_NOFOLLOW with O_DIRECTORY makes the open fail if the name has become a link or a
    // non-folder since it was examined, so a walk cannot be led out of its tree that way.
    return openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Needs the layout readNames writes, a NUL after each name, the last included. For "a", NUL, "bc",
// NUL the names start at offsets 0 and 2, and the loop ends at 5. The views point into `names` and
// last only as long as it does.
template <typename Function> void forEachName(const std::string &names, Function &&function)
{
    for (size_t offset = 0; offset < names.size();) {
        const size_t length = std::strlen(names.data() + offset);
        function(std::string_view(names.data() + offset, length));
        offset += length + 1;
    }
}

// The names in a folder (the item itself: a link to a folder is no folder).
std::optional<std::string> folderNames(const QString &path)
{
    const QByteArray native = nativePath(path);
    if (native.isEmpty())
        return std::nullopt;
    const int fd = openFolder(AT_FDCWD, native.constData());
    if (fd < 0)
        return std::nullopt;
    std::vector<char> buffer(kDirectoryBufferSize);
    std::string names;
    // The result is kept until the descriptor is closed, so success and failure both release it.
    const bool ok = readNames(fd, buffer, names);
    close(fd);
    if (!ok)
        return std::nullopt;
    return names;
}

// ---- The tree walk behind every size and deep listing

std::atomic<TreeWalkTestHook> g_walkTestHook{nullptr};

// Holds references into the walk's own variables, and `status` is overwritten for the next entry.
// A visitor must copy what it wants to keep before entry() returns.
struct WalkEntry
{
    const struct stat &status;
    size_t depth;              // 0 for the top item
    const std::string &folder; // the holding folder relative to the top, with a trailing "/" ("" at depth 0 and 1)
    std::string_view name;     // empty for the top item
};

// One folder on the path from the top to where the walk stands. Its names are all in memory, so
// its descriptor can be closed and opened again later without losing the place in the listing.
struct WalkFrame
{
    int fd = -1; // -1 while closed to save descriptors
    // Device and inode as seen when the folder was examined; they prove that a later ".." leads
    // back to the same folder.
    dev_t device = 0;
    ino_t inode = 0;
    std::string names;
    // Byte offset in `names` of the next name to visit; equal to names.size() when the folder is
    // done.
    size_t next = 0;
    std::string prefix; // this folder relative to the top, with a trailing "/"
};

// Visits the item at `root` and, for a folder, everything below it in pre-order,
// each with its lstat data: one metadata read per entry, no file ever opened, links
// never followed, no recursion and no path longer than a name (entries are reached
// relative to their folder's descriptor). Entries that vanish or cannot be read are
// reported to visitor.unreadable(depth) and skipped; a folder that cannot be opened
// is visited but not entered. The visitor provides entry(const WalkEntry &) and
// unreadable(size_t depth).
template <typename Visitor> void walkTree(const QByteArray &root, Visitor &visitor)
{
    struct stat status;
    if (root.isEmpty() || lstat(root.constData(), &status) != 0)
        return;
    const std::string top;
    visitor.entry(WalkEntry{status, 0, top, {}});
    if (!S_ISDIR(status.st_mode))
        return;

    // One buffer serves every folder, because readNames copies the names out before the next
    // folder is read.
    std::vector<char> buffer(kDirectoryBufferSize);
    std::vector<WalkFrame> stack;
    // Covers the early returns, where frames may still hold descriptors. Frames finished normally
    // close theirs and leave the stack first.
    const auto closeAll = qScopeGuard([&stack] {
        for (const WalkFrame &frame : stack)
            if (frame.fd >= 0)
                close(frame.fd);
    });
    WalkFrame rootFrame;
    rootFrame.fd = openFolder(AT_FDCWD, root.constData());
    if (rootFrame.fd < 0) {
        visitor.unreadable(0);
        return;
    }
    rootFrame.device = status.st_dev;
    rootFrame.inode = status.st_ino;
    stack.push_back(std::move(rootFrame));
    // A listing that breaks off is reported, but the walk goes on with the names it did get.
    if (!readNames(stack.back().fd, buffer, stack.back().names))
        visitor.unreadable(0);

    // Read once, so a hook set during a walk takes effect from the next one.
    const TreeWalkTestHook hook = g_walkTestHook.load(std::memory_order_relaxed);
    const QByteArray hookBase = root.endsWith('/') ? root : root + '/';
    // Frames below this index have fd -1. The open ones are always an unbroken run ending at the
    // top of the stack, which is what makes a single index enough.
    size_t firstOpen = 0; // frames from here to the top of the stack hold descriptors
    // Deeper walks re-open a parent through ".." (checked against its device and inode)
    // when they climb back to it.
    const size_t window = openFolderWindow();

    while (!stack.empty()) {
        WalkFrame &frame = stack.back();
        if (frame.next >= frame.names.size()) {
            // True when the finished folder is the only one still open, so its parent's descriptor
            // was given up earlier. The parent must be reopened before this descriptor is closed,
            // since ".." is looked up relative to it.
            if (stack.size() >= 2 && firstOpen == stack.size() - 1) {
                WalkFrame &parent = stack[stack.size() - 2];
                parent.fd = openat(frame.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                struct stat parentStatus;
                // The new descriptor already sits in the parent's frame, so closeAll closes it
                // should the check fail. Without the check, a folder moved elsewhere during the
                // walk would have the remaining names looked up in the wrong place.
                if (parent.fd < 0 || fstat(parent.fd, &parentStatus) != 0 || parentStatus.st_dev != parent.device ||
                    parentStatus.st_ino != parent.inode) {
                    // Moved while walked: the folders above are out of reach, and
                    // what they still held is lost.
                    for (size_t index = 0; index + 1 < stack.size(); ++index)
                        if (stack[index].next < stack[index].names.size())
                            visitor.unreadable(index + 1);
                    // Each folder above that still had names to visit was reported once, at the
                    // depth of its entries: those of stack[0] are at depth 1.
                    return;
                }
                --firstOpen;
            }
            close(frame.fd);
            stack.pop_back();
            continue;
        }

        const char *name = frame.names.data() + frame.next;
        const size_t length = std::strlen(name);
        // Moved on before the entry is examined, so each `continue` below goes to the next name
        // instead of repeating this one.
        frame.next += length + 1;
        // The frame at index 0 is the top folder, so with one frame on the stack the entries are
        // at depth 1.
        const size_t depth = stack.size();
        // Called before the entry is examined, so a test can change or remove it and have the walk
        // meet the change.
        if (hook)
            hook(hookBase + QByteArray(frame.prefix.data(), qsizetype(frame.prefix.size())) +
                 QByteArray(name, qsizetype(length)));
        if (fstatat(frame.fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            visitor.unreadable(depth);
            continue;
        }
        // Reported before the folder is opened, which gives the pre-order. A folder that then
        // fails to open has been counted as an entry and is also reported as unreadable.
        visitor.entry(WalkEntry{status, depth, frame.prefix, std::string_view(name, length)});
        if (!S_ISDIR(status.st_mode))
            continue;

        WalkFrame child;
        child.fd = openFolder(frame.fd, name);
        if (child.fd < 0) {
            visitor.unreadable(depth);
            continue;
        }
        child.device = status.st_dev;
        child.inode = status.st_ino;
        child.prefix.reserve(frame.prefix.size() + length + 1);
        // A folder "b" in "a/" gets the prefix "a/b/", ready for its entries' names to be
        // appended.
        child.prefix.append(frame.prefix).append(name, length).push_back('/');
        const bool read = readNames(child.fd, buffer, child.names);
        // Growing the vector can move its frames, which would leave the `frame` reference
        // dangling.
        stack.push_back(std::move(child)); // `frame` is not used after this
        if (!read)
            visitor.unreadable(depth);
        // Closes the outermost open folder once more than `window` are open. With a window of 2,
        // entering a third level closes frame 0 and sets firstOpen to 1. Leaving frame 2 needs no
        // reopening; leaving frame 1 finds firstOpen equal to stack.size() - 1 and reopens frame
        // 0.
        if (stack.size() - firstOpen > window) {
            close(stack[firstOpen].fd);
            stack[firstOpen].fd = -1;
            ++firstOpen;
        }
    }
}

// Adds up logical sizes (st_size), not disk blocks. Folders add nothing, a link adds its own size
// and not its target's, and a file with several hard links in the tree counts once for each name.
struct SizeVisitor
{
    quint64 bytes = 0;
    bool topIsFolder = false;

    void entry(const WalkEntry &entry)
    {
        if (entry.depth == 0)
            topIsFolder = S_ISDIR(entry.status.st_mode);
        if (!S_ISDIR(entry.status.st_mode))
            bytes += quint64(entry.status.st_size);
    }
    void unreadable(size_t) {}
};

// Collects paths relative to the top, which is itself left out. Only trouble at depth 0 is
// remembered; an unreadable folder further down just leaves its contents out of the list.
struct RelativePathVisitor
{
    QStringList paths;
    bool topIsFolder = false;
    bool topUnreadable = false;

    void entry(const WalkEntry &entry)
    {
        if (entry.depth == 0) {
            topIsFolder = S_ISDIR(entry.status.st_mode);
            return;
        }
        std::string relative;
        relative.reserve(entry.folder.size() + entry.name.size());
        relative.append(entry.folder).append(entry.name);
        paths << QFile::decodeName(QByteArray(relative.data(), qsizetype(relative.size())));
    }
    void unreadable(size_t depth) { topUnreadable = topUnreadable || depth == 0; }
};

// Counts the top item as an entry too, and folders take part in the latest times though not in
// `bytes`. `exists` is set here because walkTree makes no call at all when the top item cannot be
// examined.
struct SummaryVisitor
{
    TreeSummary summary;

    void entry(const WalkEntry &entry)
    {
        const struct stat &st = entry.status;
        summary.exists = true;
        ++summary.entries;
        if (!S_ISDIR(st.st_mode))
            summary.bytes += quint64(st.st_size);
        summary.latestModificationNs =
            std::max<qint64>(summary.latestModificationNs, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
        summary.latestChangeNs =
            std::max<qint64>(summary.latestChangeNs, qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec);
    }
    void unreadable(size_t) { ++summary.unreadable; }
};

SizeVisitor measure(const QString &path)
{
    SizeVisitor visitor;
    walkTree(nativePath(path), visitor);
    return visitor;
}

// nullopt covers a missing item, one that is no folder, and a folder that could not be opened or
// fully read. An empty folder gives an empty list instead.
std::optional<QStringList> relativeEntries(const QString &path)
{
    RelativePathVisitor visitor;
    walkTree(nativePath(path), visitor);
    if (!visitor.topIsFolder || visitor.topUnreadable)
        return std::nullopt;
    // A member of a local object is not moved from implicitly on return, so without std::move the
    // list would be copied.
    return std::move(visitor.paths);
}

} // namespace

// ---- Path forms

QString expanded(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // For "~ann/docs" the slash is at 4, so three characters from index 1 give "ann". Without a
    // slash, -1 takes the rest of the string.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    QString home = user.isEmpty() ? StandardFolders::home() : homeOfUser(user);
    // With no home known, the path comes back unchanged and "~ann" is then treated as an ordinary
    // name.
    if (home.isEmpty())
        return path;
    if (slash < 0)
        return home;
    // The rest of the path starts with its own "/". A home of "/" shrinks to nothing here, so
    // "~/x" becomes "/x" and not "//x".
    while (home.endsWith(QLatin1Char('/')))
        home.chop(1);
    return home + path.mid(slash);
}

QUrl fileURL(const QString &path) { return QUrl::fromLocalFile(expanded(path)); }

QUrl URL(const QString &string)
{
    if (string.isEmpty())
        return {};
    // Strict parsing refuses malformed input rather than repairing it; the caller gets an empty
    // QUrl.
    const QUrl url(string, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QString path(const QStringList &components)
{
    QString result;
    for (const QString &component : components)
        result = appendPathComponent(result, component);
    return result;
}

// Works on the encoded path so that existing escapes survive. The component is encoded as a single
// name: leading separators are dropped, and one inside becomes %2F instead of starting another
// level.
QUrl add(const QUrl &url, const QString &component)
{
    if (!url.isValid())
        return {};
    QString encodedPath = url.path(QUrl::FullyEncoded);
    if (!encodedPath.endsWith(QLatin1Char('/')))
        encodedPath += QLatin1Char('/');
    QString name = component;
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    QUrl result = url;
    result.setPath(encodedPath + QString::fromLatin1(QUrl::toPercentEncoding(name)), QUrl::StrictMode);
    return result;
}

QString resourcePath(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QString candidate = appendPathComponent(Bundle::mainBundle().resourcePath(), name);
    // A null string stands for "not found", which resourceURL tests with isNull.
    return fileExists(candidate) ? candidate : QString();
}

QUrl resourceURL(const QString &name)
{
    const QString found = resourcePath(name);
    return found.isNull() ? QUrl() : QUrl::fromLocalFile(found);
}

// ---- Existence and kind

bool fileExists(const QString &path)
{
    const QByteArray native = nativePath(path);
    struct stat st;
    // Unlike the kind tests below, stat follows links: a link whose target is gone does not exist
    // here, though fileIsSymlink still answers true for it.
    return !native.isEmpty() && stat(native.constData(), &st) == 0;
}
bool fileExists(const QUrl &url) { return url.isLocalFile() && fileExists(localPath(url)); }

bool fileIsDirectory(const QString &path)
{
    struct stat st;
    // lstat data, so a link to a folder is not a directory here.
    return lstatPath(path, &st) && S_ISDIR(st.st_mode);
}
bool fileIsDirectory(const QUrl &url) { return url.isLocalFile() && fileIsDirectory(localPath(url)); }

bool fileIsRegularFile(const QString &path)
{
    struct stat st;
    return lstatPath(path, &st) && S_ISREG(st.st_mode);
}
bool fileIsRegularFile(const QUrl &url) { return url.isLocalFile() && fileIsRegularFile(localPath(url)); }

bool fileIsBundle(const QString &) { return false; }
bool fileIsBundle(const QUrl &) { return false; }

bool fileIsSymlink(const QString &path)
{
    struct stat st;
    return lstatPath(path, &st) && S_ISLNK(st.st_mode);
}
bool fileIsSymlink(const QUrl &url) { return url.isLocalFile() && fileIsSymlink(localPath(url)); }

bool fileIsAlias(const QString &path) { return fileIsSymlink(path); }
bool fileIsAlias(const QUrl &url) { return fileIsSymlink(url); }

bool fileIsRestricted(const QString &) { return false; }
bool fileIsRestricted(const QUrl &) { return false; }

bool fileHasSymlinkInPath(const QString &path)
{
    QString input = path;
    // The resolved form has no trailing separator, so leaving one here would count as a
    // difference. "/" becomes empty, which resolves to itself and compares equal.
    if (input.endsWith(QLatin1Char('/')))
        input.chop(1);
    return stringByResolvingSymlinksInPath(input) != input;
}

// ---- Resolution

QString fileAliasTarget(const QString &path)
{
    if (!fileIsAlias(path))
        return {};
    // realpath follows the whole chain of links, not just the first, and fails when the final
    // target does not exist. Given a null buffer it allocates the result, which has to be freed
    // here.
    char *target = realpath(nativePath(path).constData(), nullptr);
    if (!target)
        return {};
    const QString result = QFile::decodeName(target);
    std::free(target);
    return result;
}

QUrl fileAliasTarget(const QUrl &url)
{
    const QString target = url.isLocalFile() ? fileAliasTarget(localPath(url)) : QString();
    return target.isNull() ? QUrl() : QUrl::fromLocalFile(target);
}

// Works through a queue of components still to be read and a list of those already resolved. A
// link's target is put at the front of the queue, so links inside targets are resolved by the same
// loop. Components that do not exist are kept as text. A relative path is returned expanded but
// otherwise untouched.
QString stringByResolvingSymlinksInPath(const QString &path)
{
    const QString full = expanded(path);
    if (!full.startsWith(QLatin1Char('/')))
        return full;

    // Component by component, so that ".." after a link leaves the link's target.
    const QList<QByteArray> inputComponents = splitComponents(QFile::encodeName(full));
    std::deque<QByteArray> pending(inputComponents.cbegin(), inputComponents.cend());
    std::vector<QByteArray> resolved;
    int linksFollowed = 0;
    // Builds an absolute path from the resolved components plus `last`. A null `last` means none,
    // and with nothing resolved either the answer is "/".
    const auto joined = [&resolved](const QByteArray &last) {
        QByteArray result;
        for (const QByteArray &component : resolved)
            result += '/' + component;
        if (!last.isNull())
            result += '/' + last;
        return result.isEmpty() ? QByteArray("/") : result;
    };

    while (!pending.empty()) {
        const QByteArray component = pending.front();
        pending.pop_front();
        if (component == ".")
            continue;
        if (component == "..") {
            // At the root there is nothing to drop, so "/.." stays "/".
            if (!resolved.empty())
                resolved.pop_back();
            continue;
        }
        const QByteArray candidate = joined(component);
        struct stat st;
        // A missing or unreadable component is treated as a plain name, which lets a path to
        // something not yet created resolve as far as it exists.
        if (lstat(candidate.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved.push_back(component);
            continue;
        }
        // The count covers the whole path, so 40 links are followed and a 41st ends the attempt.
        // The caller then gets its own string back, with any "~" unexpanded.
        if (++linksFollowed > 40)
            return path; // a loop of links: no resolution
        // The spare byte reveals truncation: readlink filling the whole buffer means the target
        // may be longer than lstat said. Some links, such as those in /proc, report size 0 and get
        // PATH_MAX instead.
        std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t length = readlink(candidate.constData(), target.data(), target.size());
        if (length <= 0 || size_t(length) >= target.size()) {
            resolved.push_back(component);
            continue;
        }
        const QByteArray targetPath(target.data(), qsizetype(length));
        // An absolute target starts again from the root. A relative one continues from the link's
        // folder, which is what `resolved` holds, since the link's own name was never added.
        if (targetPath.startsWith('/'))
            resolved.clear();
        const QList<QByteArray> targetComponents = splitComponents(targetPath);
        // For "/a/l/c" with l pointing to "../b", the queue becomes "..", "b", "c" while
        // `resolved` holds "a"; the result is "/b/c".
        pending.insert(pending.begin(), targetComponents.cbegin(), targetComponents.cend());
    }

    QByteArray result = joined(QByteArray());
    if (result.startsWith("/private/")) {
        // Drops the 8 characters of "/private" and keeps the separator after them:
        // "/private/tmp/x" becomes "/tmp/x", but only if that exists.
        const QByteArray stripped = result.mid(8);
        struct stat st;
        if (lstat(stripped.constData(), &st) == 0)
            result = stripped;
    }
    return QFile::decodeName(result);
}

QString stringByResolvingSymlinksInPathFixed(const QString &path)
{
    const QString resolved = stringByResolvingSymlinksInPath(path);
    // Puts back the prefix that the resolution strips: "/tmp/x" gives "/private/tmp/x". The
    // trailing separators matter: "/tmp" alone is left as it is.
    for (const char *top : {"/etc/", "/tmp/", "/var/"})
        if (resolved.startsWith(QLatin1String(top)))
            return ::path({QStringLiteral("/private"), resolved});
    return resolved;
}

// ---- Sizes and dates

quint64 fileSize(const QString &path)
{
    struct stat st;
    // A folder yields the size of its own entry here and a link its own size; 0 also stands for a
    // missing item.
    return lstatPath(path, &st) ? quint64(st.st_size) : 0;
}

quint64 fileSize(const QUrl &url)
{
    struct stat st;
    // Unlike the string overload, a folder gives 0.
    return url.isLocalFile() && lstatPath(localPath(url), &st) && !S_ISDIR(st.st_mode) ? quint64(st.st_size) : 0;
}

quint64 directorySize(const QString &path)
{
    const SizeVisitor size = measure(path);
    // A file gives 0 here; fileOrDirectorySize uses the same measurement without this condition.
    return size.topIsFolder ? size.bytes : 0;
}
quint64 directorySize(const QUrl &url) { return url.isLocalFile() ? directorySize(localPath(url)) : 0; }

qint64 fileOrDirectorySize(const QString &path) { return qint64(measure(path).bytes); }
qint64 fileOrDirectorySize(const QUrl &url) { return url.isLocalFile() ? fileOrDirectorySize(localPath(url)) : 0; }

QDateTime fileCreationDate(const QString &path)
{
    const QByteArray native = nativePath(path);
    struct statx status;
    // statx can succeed on a file system that records no creation time, so the returned mask has
    // to be checked before the field is used.
    if (native.isEmpty() ||
        statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BTIME, &status) != 0 ||
        !(status.stx_mask & STATX_BTIME))
        return {};
    return dateFromTimespec(status.stx_btime.tv_sec, status.stx_btime.tv_nsec);
}
QDateTime fileCreationDate(const QUrl &url)
{
    return url.isLocalFile() ? fileCreationDate(localPath(url)) : QDateTime();
}

QDateTime fileModificationDate(const QString &path)
{
    struct stat st;
    if (!lstatPath(path, &st))
        return {};
    return dateFromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}
QDateTime fileModificationDate(const QUrl &url)
{
    return url.isLocalFile() ? fileModificationDate(localPath(url)) : QDateTime();
}

// ---- Listings

std::optional<QStringList> directoryContents(const QString &path)
{
    const std::optional<std::string> names = folderNames(path);
    if (!names)
        return std::nullopt;
    QStringList result;
    forEachName(*names, [&result](std::string_view name) {
        result << QFile::decodeName(QByteArray(name.data(), qsizetype(name.size())));
    });
    return result;
}

std::optional<QList<QUrl>> directoryContents(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString folder = localPath(url);
    const std::optional<QStringList> names = directoryContents(folder);
    if (!names)
        return std::nullopt;
    // The base is expanded because a "~" in a file URL would be taken literally.
    const QString base = listingBase(expanded(folder));
    QList<QUrl> urls;
    urls.reserve(names->size());
    for (const QString &name : *names)
        urls << QUrl::fromLocalFile(base + name);
    return urls;
}

std::optional<QStringList> directoryContentsAbsolute(const QString &path)
{
    std::optional<QStringList> names = directoryContents(path);
    if (names) {
        // Keeps the caller's spelling: entries of "~/x" come back as "~/x/a", which the string
        // functions here expand again when given them.
        const QString base = listingBase(path);
        for (QString &name : *names)
            name.prepend(base);
    }
    return names;
}

std::optional<QStringList> directoryContentsRecursive(const QString &path) { return relativeEntries(path); }

std::optional<QStringList> directoryContentsRecursiveAbsolute(const QString &path)
{
    std::optional<QStringList> entries = relativeEntries(path);
    if (entries) {
        const QString base = listingBase(path);
        for (QString &entry : *entries)
            entry.prepend(base);
    }
    return entries;
}

// An empty list can mean an empty folder or a failure; the string overload tells them apart with
// nullopt.
QList<QUrl> directoryContentsRecursive(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    const QString folder = localPath(url);
    const std::optional<QStringList> entries = relativeEntries(folder);
    QList<QUrl> urls;
    if (!entries)
        return urls;
    const QString base = listingBase(expanded(folder));
    urls.reserve(entries->size());
    for (const QString &entry : *entries)
        urls << QUrl::fromLocalFile(base + entry);
    return urls;
}

// ---- Folders

bool createDirectory(const QString &path, QString *error, mode_t mode)
{
    const QByteArray bytes = nativePath(path);
    if (bytes.isEmpty()) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(ENOENT));
        return false;
    }
    // Walk down from the root, making each missing component.
    for (qsizetype slash = bytes.indexOf('/', 1);; slash = bytes.indexOf('/', slash + 1)) {
        // For "/a/b" the search starts at index 1, past the leading separator, so the prefixes are
        // "/a" and then the whole path.
        const QByteArray prefix = slash < 0 ? bytes : bytes.left(slash);
        // An existing component is no error, also when another process makes it at the same
        // moment. Only the call for the full path uses `mode`; the prefixes before it use 0777,
        // and the umask applies to both.
        if (!prefix.isEmpty() && mkdir(prefix.constData(), slash < 0 ? mode : 0777) != 0 && errno != EEXIST) {
            if (error)
                *error = QString::fromLocal8Bit(strerror(errno));
            // Folders made before the failure stay.
            return false;
        }
        if (slash < 0)
            break;
    }
    struct stat st;
    // EEXIST was accepted above without asking what exists, so this is where a file under that
    // name is caught. stat follows links, so a link to a folder will do.
    if (stat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(ENOTDIR));
        return false;
    }
    return true;
}

// ---- Tree summary

size_t openFolderWindow()
{
    // The upper bound, also used when the limit is unknown or unlimited. A limit of 1024 gives 32,
    // 256 gives 8, and 32 works out at 1, which is raised to 2.
    constexpr size_t kWindow = 32;
    struct rlimit files = {};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return kWindow;
    // A 32nd of the limit: a copy holds two descriptors for each folder, and the pass keeps
    // a quarter of the limit for the copies it flushes later.
    return std::clamp<size_t>(size_t(files.rlim_cur / 32), 2, kWindow);
}

// Takes system bytes as they are, with no "~" expansion. For a missing item the visitor is never
// called and the summary keeps its initial values.
TreeSummary summarizeTree(const QByteArray &path)
{
    SummaryVisitor visitor;
    walkTree(path, visitor);
    return visitor.summary;
}

void setTreeWalkTestHook(TreeWalkTestHook hook) { g_walkTestHook.store(hook, std::memory_order_relaxed); }
