// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "directoryobserver.h"

#include "platformlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DirectoryObserverFlags;

namespace {

// Folders of the observed tree. Links are never followed below the root (IN_DONT_FOLLOW
// is added there); unlinked-but-open files stay quiet (IN_EXCL_UNLINK).
constexpr uint32_t kTreeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// The nearest existing ancestor of a root that is missing: only the arrival of the
// next path component matters, or the ancestor itself going away.
constexpr uint32_t kAncestorMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A batch larger than this is replaced by one "must scan" entry for the root.
constexpr size_t kMaxBatchEntries = 100000;
constexpr size_t kReadBufferSize = 64 * 1024;
constexpr int kMaxReadsPerWakeUp = 16;

QByteArray joinPath(const QByteArray &folder, const char *name, size_t length)
{
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path += '/';
    path.append(name, qsizetype(length));
    return path;
}

QByteArray joinPath(const QByteArray &folder, const QByteArray &name)
{
    return joinPath(folder, name.constData(), size_t(name.size()));
}

bool isDirectory(const QByteArray &path, bool followLink)
{
    struct stat st;
    const int rc = followLink ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st);
    return rc == 0 && S_ISDIR(st.st_mode);
}

bool isSymlink(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Paths are reported as text only when their bytes are valid UTF-8.
QString decodeStrict(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    return text.toUtf8() == bytes ? text : QString();
}

QString errorText(int error) { return QString::fromStdString(std::generic_category().message(error)); }

QString expandedPath(const QString &path)
{
    QString expanded = path;
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    return QDir::cleanPath(QFileInfo(expanded).absoluteFilePath());
}

// Lives on the thread that started the observation; reads inotify there and calls
// the handler there.
class InotifyWatcher final : public QObject
{
public:
    InotifyWatcher(const QString &root, DirectoryObserverHandler handler, bool fileLevelEvents, double latencySeconds,
                   ObservationDepth depth);
    ~InotifyWatcher() override;
    InotifyWatcher(const InotifyWatcher &) = delete;
    InotifyWatcher &operator=(const InotifyWatcher &) = delete;

    void requestStop() { m_stopped.store(true); }
    bool isDelivering() const { return m_deliveryDepth > 0; }

private:
    enum class State { Idle, Waiting, Watching };
    struct Entry
    {
        QString path;
        quint32 flags;
    };
    // A folder that left its place, known by its rename cookie.
    struct PendingMove
    {
        QByteArray path;
        int topWd;
        std::vector<int> wds; // the folder's own watch and those below it
    };

    void readEvents();
    void handleEvent(const inotify_event &event);
    void handleWaitingEvent(const inotify_event &event);
    void lookForRoot(bool reportWhenFound);
    void rootLost();
    void restart();
    int watchFolder(const QByteArray &path, bool &warned);
    void addTree(const QByteArray &top, bool reportContents, bool topWatched = false);
    std::vector<int> treeWatches(const QByteArray &top) const;
    void removeTree(const QByteArray &top);
    void relocateTree(const PendingMove &move, const QByteArray &to);
    void settlePendingMoves();
    void settleDeparture(int topWd);
    void removeWatches(const std::vector<int> &wds);
    void dropAllWatches();
    void dropWaitWatch();
    void rememberWatch(int wd, const QByteArray &path);
    void forgetWatch(int wd);
    void report(const QByteArray &item, const QByteArray &folder, quint32 flags);
    void deliver();

    const QByteArray m_root;
    const QString m_rootText;
    const DirectoryObserverHandler m_handler;
    const bool m_fileLevelEvents;
    const bool m_wholeTree;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_latencyTimer;
    std::vector<char> m_buffer;
    std::atomic<bool> m_stopped{false};
    int m_deliveryDepth = 0;

    State m_state = State::Idle;
    int m_rootWd = -1;
    std::unordered_map<int, QByteArray> m_wdPaths;
    std::map<QByteArray, int> m_pathWds; // ordered, so a subtree is one key range
    int m_waitWd = -1;
    QByteArray m_nextComponent;
    // Folders that left their place, by rename cookie: each stays watched under its new
    // name when the matching arrival is read. The kernel queues a rename's departure,
    // its arrival (when inside the tree), then the folder's own move notice; a move
    // notice still unmatched means the folder left the tree.
    std::unordered_map<uint32_t, PendingMove> m_pendingMoves;

    std::vector<Entry> m_batch;
    bool m_batchOverflowed = false;
};

InotifyWatcher::InotifyWatcher(const QString &root, DirectoryObserverHandler handler, bool fileLevelEvents,
                               double latencySeconds, ObservationDepth depth)
    : m_root(QFile::encodeName(root)), m_rootText(root), m_handler(std::move(handler)),
      m_fileLevelEvents(fileLevelEvents), m_wholeTree(depth == ObservationDepth::WholeTree), m_buffer(kReadBufferSize)
{
    const double latencyMs = std::isfinite(latencySeconds) ? latencySeconds * 1000.0 : 0.0;
    m_latencyTimer.setSingleShot(true);
    m_latencyTimer.setTimerType(Qt::PreciseTimer);
    m_latencyTimer.setInterval(int(std::clamp(std::ceil(latencyMs), 0.0, double(INT_MAX / 2))));
    connect(&m_latencyTimer, &QTimer::timeout, this, &InotifyWatcher::deliver);

    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        platformLog(3, QStringLiteral("Error: directory observation of %1: inotify_init1 failed: %2")
                           .arg(m_rootText, errorText(errno)));
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyWatcher::readEvents);
    lookForRoot(false);
}

InotifyWatcher::~InotifyWatcher()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
    }
    if (m_fd >= 0)
        ::close(m_fd); // drops every watch with it
}

void InotifyWatcher::readEvents()
{
    // A bounded number of reads per wake-up, so a flood of changes cannot hold the
    // event loop; the notifier fires again while events remain.
    for (int reads = 0; reads < kMaxReadsPerWakeUp; ++reads) {
        if (m_stopped.load())
            return;
        const ssize_t length = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0) {
            if (length < 0 && errno != EAGAIN)
                platformLog(4, QStringLiteral("Warning: directory observation of %1: reading events failed: %2")
                                   .arg(m_rootText, errorText(errno)));
            // A departure still unmatched once the queue is drained left the tree
            // (its move notice would have settled it sooner).
            settlePendingMoves();
            return;
        }
        for (ssize_t offset = 0; offset < length && !m_stopped.load();) {
            // The kernel pads each record's name so that the next record stays aligned.
            const auto *event = reinterpret_cast<const inotify_event *>(m_buffer.data() + offset);
            handleEvent(*event);
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

void InotifyWatcher::handleEvent(const inotify_event &event)
{
    if (event.mask & IN_Q_OVERFLOW) {
        // Events were lost, folders created meanwhile among them: report it and rebuild the watches.
        report(m_root, m_root, MustScanSubDirs);
        restart();
        return;
    }
    if (m_state == State::Waiting) {
        handleWaitingEvent(event);
        return;
    }
    if (m_state != State::Watching)
        return;
    const auto found = m_wdPaths.find(event.wd);
    if (found == m_wdPaths.end())
        return; // a watch already given up
    const QByteArray folder = found->second;
    const bool onRoot = event.wd == m_rootWd;

    if (event.mask & IN_IGNORED) {
        forgetWatch(event.wd);
        if (onRoot)
            rootLost();
        return;
    }
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        // For a subfolder its parent reports the change; only the root needs handling.
        if (onRoot)
            rootLost();
        else if (event.mask & IN_MOVE_SELF)
            settleDeparture(event.wd);
        return;
    }
    const size_t nameLength = event.len ? strnlen(event.name, event.len) : 0;
    if (nameLength == 0) {
        // A change to the watched folder itself; below the root the parent reports it.
        if (onRoot && (event.mask & IN_ATTRIB))
            report(folder, folder, ItemInodeMetaMod | ItemIsDir);
        return;
    }

    const QByteArray path = joinPath(folder, event.name, nameLength);
    const bool isDir = event.mask & IN_ISDIR;
    const bool gone = event.mask & (IN_DELETE | IN_MOVED_FROM);
    quint32 flags = 0;
    if (event.mask & IN_CREATE)
        flags |= ItemCreated;
    if (event.mask & IN_DELETE)
        flags |= ItemRemoved;
    if (event.mask & (IN_MOVED_FROM | IN_MOVED_TO))
        flags |= ItemRenamed;
    if (event.mask & IN_MODIFY)
        flags |= ItemModified;
    if (event.mask & IN_ATTRIB)
        flags |= ItemInodeMetaMod;
    if (isDir)
        flags |= ItemIsDir;
    else if (!gone && isSymlink(path))
        flags |= ItemIsSymlink;
    else
        flags |= ItemIsFile;
    report(path, folder, flags);

    if (!isDir || !m_wholeTree)
        return;
    if (event.mask & IN_DELETE) {
        removeTree(path);
    } else if (event.mask & IN_MOVED_FROM) {
        // Keep the watches until the arrival shows where the folder went: changes made
        // inside it right after the rename are queued on those same watches.
        const auto top = m_pathWds.find(path);
        m_pendingMoves[event.cookie] = PendingMove{path, top == m_pathWds.end() ? -1 : top->second, treeWatches(path)};
    } else if (event.mask & IN_MOVED_TO) {
        if (const auto from = m_pendingMoves.find(event.cookie); from != m_pendingMoves.end()) {
            const PendingMove move = std::move(from->second);
            m_pendingMoves.erase(from);
            relocateTree(move, path);
        } else {
            addTree(path, false);
        }
    } else if (event.mask & IN_CREATE) {
        addTree(path, true); // what was made inside before the watch existed is reported too
    }
}

void InotifyWatcher::handleWaitingEvent(const inotify_event &event)
{
    if (event.wd != m_waitWd)
        return;
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
        lookForRoot(true); // the ancestor went away: wait further up
        return;
    }
    const size_t nameLength = event.len ? strnlen(event.name, event.len) : 0;
    if (nameLength == size_t(m_nextComponent.size()) &&
        std::memcmp(event.name, m_nextComponent.constData(), nameLength) == 0)
        lookForRoot(true);
}

// Watches the root when it exists, else the nearest existing ancestor for the arrival
// of the next path component. Each pass either settles or found the tree changed
// under it; the bound only guards against a tree that never stops changing, and the
// next event resumes the search anyway.
void InotifyWatcher::lookForRoot(bool reportWhenFound)
{
    for (int pass = 0; pass < 64; ++pass) {
        if (isDirectory(m_root, true)) {
            bool warned = false;
            const int wd = watchFolder(m_root, warned);
            if (wd >= 0) {
                dropWaitWatch();
                m_state = State::Watching;
                m_rootWd = wd;
                if (m_wholeTree)
                    addTree(m_root, false, true);
                if (reportWhenFound)
                    report(m_root, m_root, RootChanged);
                return;
            }
            if (wd != -ENOENT && wd != -ENOTDIR) {
                dropWaitWatch();
                m_state = State::Idle;
                return;
            }
        }
        QByteArray ancestor = m_root;
        QByteArray next;
        do {
            const qsizetype slash = ancestor.lastIndexOf('/');
            next = ancestor.mid(slash + 1);
            ancestor = slash <= 0 ? QByteArray("/") : ancestor.left(slash);
        } while (ancestor != "/" && !isDirectory(ancestor, true));

        const int wd = inotify_add_watch(m_fd, ancestor.constData(), kAncestorMask);
        if (wd < 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR)
                continue;
            platformLog(4, QStringLiteral("Warning: directory observation of %1: cannot watch %2: %3")
                               .arg(m_rootText, QFile::decodeName(ancestor), errorText(error)));
            dropWaitWatch();
            m_state = State::Idle;
            return;
        }
        if (m_waitWd >= 0 && m_waitWd != wd)
            inotify_rm_watch(m_fd, m_waitWd);
        m_waitWd = wd;
        m_nextComponent = next;
        m_state = State::Waiting;
        if (!isDirectory(joinPath(ancestor, next), true))
            return; // not there yet: its creation will be reported
    }
}

void InotifyWatcher::rootLost()
{
    dropAllWatches();
    report(m_root, m_root, RootChanged);
    lookForRoot(true);
}

void InotifyWatcher::restart()
{
    dropAllWatches();
    dropWaitWatch();
    m_state = State::Idle;
    lookForRoot(false);
}

int InotifyWatcher::watchFolder(const QByteArray &path, bool &warned)
{
    // The root is watched as named, even through a link; folders below it never are.
    const uint32_t mask = kTreeMask | (path == m_root ? 0 : IN_DONT_FOLLOW);
    const int wd = inotify_add_watch(m_fd, path.constData(), mask);
    if (wd >= 0) {
        rememberWatch(wd, path);
        return wd;
    }
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        return -error; // gone already, or a link to a folder
    if (!warned) {
        warned = true; // once per scan: a full watch table fails for every folder that follows
        const QString detail = error == ENOSPC
                                   ? QStringLiteral("the inotify watch limit is reached (fs.inotify.max_user_watches)")
                                   : errorText(error);
        platformLog(4, QStringLiteral("Warning: directory observation of %1: cannot watch %2: %3")
                           .arg(m_rootText, QFile::decodeName(path), detail));
    }
    return -error;
}

// Watches a folder and every folder below it. A folder that appears during the scan is
// either listed here or reported by its parent's watch, which exists before the listing.
void InotifyWatcher::addTree(const QByteArray &top, bool reportContents, bool topWatched)
{
    bool warned = false;
    std::deque<QByteArray> pending{top};
    while (!pending.empty()) {
        const QByteArray folder = std::move(pending.front());
        pending.pop_front();
        const bool isTop = topWatched && folder == top;
        if (!isTop && watchFolder(folder, warned) < 0)
            continue;
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (folder == m_root ? 0 : O_NOFOLLOW);
        const int dirFd = ::open(folder.constData(), flags);
        if (dirFd < 0)
            continue;
        DIR *dir = fdopendir(dirFd);
        if (!dir) {
            ::close(dirFd);
            continue;
        }
        while (const dirent *entry = readdir(dir)) {
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                    type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
            }
            const QByteArray child = joinPath(folder, name, std::strlen(name));
            if (reportContents) {
                const quint32 kind = type == DT_DIR ? ItemIsDir : type == DT_LNK ? ItemIsSymlink : ItemIsFile;
                report(child, folder, ItemCreated | kind);
            }
            if (type == DT_DIR)
                pending.push_back(child);
        }
        closedir(dir);
    }
}

std::vector<int> InotifyWatcher::treeWatches(const QByteArray &top) const
{
    std::vector<int> wds;
    if (const auto exact = m_pathWds.find(top); exact != m_pathWds.end())
        wds.push_back(exact->second);
    const QByteArray prefix = joinPath(top, QByteArray());
    for (auto it = m_pathWds.lower_bound(prefix); it != m_pathWds.end() && it->first.startsWith(prefix); ++it)
        wds.push_back(it->second);
    return wds;
}

void InotifyWatcher::removeTree(const QByteArray &top) { removeWatches(treeWatches(top)); }

// The watches follow their inodes; only their paths change. They are taken by number,
// since a new folder may already stand at the old path.
void InotifyWatcher::relocateTree(const PendingMove &move, const QByteArray &to)
{
    removeTree(to); // a folder renamed over an empty one replaces it
    const QByteArray prefix = joinPath(move.path, QByteArray());
    for (const int wd : move.wds) {
        const auto found = m_wdPaths.find(wd);
        if (found == m_wdPaths.end())
            continue;
        const QByteArray oldPath = found->second;
        if (oldPath != move.path && !oldPath.startsWith(prefix))
            continue;
        if (const auto byPath = m_pathWds.find(oldPath); byPath != m_pathWds.end() && byPath->second == wd)
            m_pathWds.erase(byPath);
        rememberWatch(wd, to + oldPath.mid(move.path.size()));
    }
}

void InotifyWatcher::settleDeparture(int topWd)
{
    const auto departed = std::find_if(m_pendingMoves.begin(), m_pendingMoves.end(),
                                       [topWd](const auto &pending) { return pending.second.topWd == topWd; });
    if (departed == m_pendingMoves.end())
        return;
    const std::vector<int> wds = std::move(departed->second.wds);
    m_pendingMoves.erase(departed);
    removeWatches(wds);
}

void InotifyWatcher::settlePendingMoves()
{
    const auto departed = std::exchange(m_pendingMoves, {});
    for (const auto &[cookie, move] : departed)
        removeWatches(move.wds);
}

// By number, not by path: a new folder may already stand at the old path.
void InotifyWatcher::removeWatches(const std::vector<int> &wds)
{
    for (const int wd : wds) {
        inotify_rm_watch(m_fd, wd); // fails harmlessly when the kernel dropped it already
        forgetWatch(wd);
    }
}

void InotifyWatcher::dropAllWatches()
{
    m_pendingMoves.clear();
    for (const auto &[wd, path] : m_wdPaths)
        inotify_rm_watch(m_fd, wd);
    m_wdPaths.clear();
    m_pathWds.clear();
    m_rootWd = -1;
}

void InotifyWatcher::dropWaitWatch()
{
    if (m_waitWd >= 0)
        inotify_rm_watch(m_fd, m_waitWd);
    m_waitWd = -1;
    m_nextComponent.clear();
}

void InotifyWatcher::rememberWatch(int wd, const QByteArray &path)
{
    if (const auto old = m_wdPaths.find(wd); old != m_wdPaths.end() && old->second != path)
        m_pathWds.erase(old->second);
    if (const auto old = m_pathWds.find(path); old != m_pathWds.end() && old->second != wd)
        m_wdPaths.erase(old->second); // a stale watch for a folder that was replaced
    m_wdPaths[wd] = path;
    m_pathWds[path] = wd;
}

void InotifyWatcher::forgetWatch(int wd)
{
    const auto found = m_wdPaths.find(wd);
    if (found == m_wdPaths.end())
        return;
    if (const auto path = m_pathWds.find(found->second); path != m_pathWds.end() && path->second == wd)
        m_pathWds.erase(path);
    m_wdPaths.erase(found);
}

// Adds one change to the batch; the first change of a batch starts the latency clock.
void InotifyWatcher::report(const QByteArray &item, const QByteArray &folder, quint32 flags)
{
    if (m_batchOverflowed)
        return;
    const bool special = flags & (MustScanSubDirs | RootChanged);
    const bool perItem = m_fileLevelEvents || special;
    const QString path = decodeStrict(perItem ? item : folder);
    if (path.isNull())
        return;
    if (!perItem)
        flags = 0; // folder-level entries name only the folder that changed
    if (!m_batch.empty() && m_batch.back().path == path) {
        // Repeated changes to one item merge into one entry, as the list is read per item.
        if (m_fileLevelEvents) {
            m_batch.back().flags |= flags;
            return;
        }
        if (m_batch.back().flags == flags)
            return;
    }
    if (m_batch.size() >= kMaxBatchEntries) {
        m_batch.assign(1, Entry{m_rootText, MustScanSubDirs});
        m_batchOverflowed = true;
    } else {
        m_batch.push_back(Entry{path, flags});
    }
    if (!m_latencyTimer.isActive())
        m_latencyTimer.start();
}

void InotifyWatcher::deliver()
{
    std::vector<Entry> batch;
    batch.swap(m_batch);
    m_batchOverflowed = false;
    if (batch.empty() || m_stopped.load() || !m_handler)
        return;
    QVariantList events;
    events.reserve(qsizetype(batch.size()));
    for (const Entry &entry : batch)
        events.append(QVariantMap{{QStringLiteral("path"), entry.path},
                                  {QStringLiteral("flags"), QVariant::fromValue<quint32>(entry.flags)}});
    // While the handler runs, stopping the observation only schedules the deletion.
    ++m_deliveryDepth;
    m_handler(events);
    --m_deliveryDepth;
}

// "LWDirectoryObserving": the observation remembered for each observed path, weakly:
// the callers' tokens alone keep an observation alive, so dropping the last one stops
// it. Never destroyed, so it outlives static destruction at exit untouched.
QBasicMutex g_observingMutex;
QHash<QString, std::weak_ptr<DirectoryObservation>> &lwDirectoryObserving()
{
    static auto *observing = new QHash<QString, std::weak_ptr<DirectoryObservation>>;
    return *observing;
}

} // namespace

class DirectoryObservation final
{
public:
    explicit DirectoryObservation(InotifyWatcher *watcher) : m_watcher(watcher) {}
    ~DirectoryObservation() { stop(); }
    DirectoryObservation(const DirectoryObservation &) = delete;
    DirectoryObservation &operator=(const DirectoryObservation &) = delete;

    // Idempotent, from any thread. The watcher is deleted on its own thread, and never
    // from inside its handler.
    void stop()
    {
        InotifyWatcher *watcher = m_watcher.exchange(nullptr);
        if (!watcher)
            return;
        watcher->requestStop();
        if (QThread::currentThread() == watcher->thread() && !watcher->isDelivering())
            delete watcher;
        else
            watcher->deleteLater();
    }

private:
    std::atomic<InotifyWatcher *> m_watcher;
};

DirectoryObservationToken startObserving(const QString &path, DirectoryObserverHandler handler, bool fileLevelEvents,
                                         double latencySeconds, ObservationDepth depth)
{
    if (path.isEmpty()) {
        platformLog(4, QStringLiteral("Warning: directory observation: empty path"));
        return {};
    }
    const QString root = expandedPath(path);
    auto token = std::make_shared<DirectoryObservation>(
        new InotifyWatcher(root, std::move(handler), fileLevelEvents, latencySeconds, depth));
    QMutexLocker lock(&g_observingMutex);
    auto &observing = lwDirectoryObserving();
    // Entries of observations whose tokens were all dropped go as others are added.
    observing.removeIf([](const auto &entry) { return entry.value().expired(); });
    observing.insert(root, token);
    return token;
}

void stopObserving(const QString &path, const DirectoryObservationToken &token)
{
    DirectoryObservationToken remembered;
    if (!path.isEmpty()) {
        QMutexLocker lock(&g_observingMutex);
        remembered = lwDirectoryObserving().take(expandedPath(path)).lock();
    }
    if (remembered)
        remembered->stop();
    else if (token)
        token->stop();
}
