#include "userdefaults.h"

#include "bundle.h"
#include "platformlog.h"
#include "propertylist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A burst of changes is written once, this long after its first change.
constexpr auto kWriteDelay = 1s;
// After a failed write: the first retry, doubled up to the last.
constexpr std::chrono::milliseconds kFirstRetryDelay = 2s;
constexpr std::chrono::milliseconds kLastRetryDelay = 60s;
// Temporary files of an interrupted write older than this are removed at start; younger
// ones may belong to a writer that is still at work.
constexpr auto kStaleTemporaryAge = 60s;
// The last good file beside the file.
constexpr char kPreviousSuffix[] = ".previous";
// Entries at least this large are not kept in memory once written: the next write
// copies them from the file.
constexpr qint64 kEntryKeptInFile = 64 * 1024;

struct FileDescriptorGuard
{
    int fd = -1;
    FileDescriptorGuard() = default;
    FileDescriptorGuard(const FileDescriptorGuard &) = delete;
    FileDescriptorGuard &operator=(const FileDescriptorGuard &) = delete;
    ~FileDescriptorGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::atomic<UserDefaults::ReplaceHook> g_replaceHook{nullptr};

QString errorText(int error) { return qt_error_string(error); }

QString configHome()
{
    // Relative values are invalid by the XDG rules and ignored.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.config");
}

QString preferencesFilePath(const QString &bundleIdentifier)
{
    return configHome() + u'/' + bundleIdentifier + QStringLiteral(".plist");
}

// Creates the folder and its missing parents, private to the user.
bool makeFolder(const QByteArray &path)
{
    struct stat info
    {
    };
    if (::stat(path.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT)
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !makeFolder(path.left(slash)))
        return false;
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// What tells one version of a file from another without reading it.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modifiedNs = -1;
    bool valid = false;

    static FileIdentity of(const struct stat &st)
    {
        return {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, true};
    }
    bool operator==(const FileIdentity &) const = default;
};

bool writeAll(int fd, const char *data, qsizetype size)
{
    for (qsizetype offset = 0; offset < size;) {
        const ssize_t written = ::write(fd, data + offset, size_t(size - offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        offset += written;
    }
    return true;
}

// A part of the file to write: bytes, or a range of the file being replaced.
struct Piece
{
    QByteArray bytes;
    qint64 offset = -1; // ≥ 0: the range [offset, offset + length) of the old file
    qint64 length = 0;

    qint64 size() const { return offset >= 0 ? length : bytes.size(); }
};

// Copies a range of one file to the current position of another, in the kernel where
// it can (a clone on file systems that share extents).
bool copyRange(int from, qint64 offset, qint64 length, int to)
{
    loff_t position = offset;
    while (length > 0) {
        const ssize_t copied = ::copy_file_range(from, &position, to, nullptr, size_t(length), 0);
        if (copied > 0) {
            length -= copied;
            continue;
        }
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied == 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)) {
            if (copied == 0)
                errno = EIO; // the old file is shorter than it was
            return false;
        }
        QByteArray buffer(qsizetype(1) << 20, Qt::Uninitialized);
        while (length > 0) {
            const ssize_t read =
                ::pread(from, buffer.data(), size_t(std::min<qint64>(length, buffer.size())), position);
            if (read < 0 && errno == EINTR)
                continue;
            if (read <= 0) {
                if (read == 0)
                    errno = EIO;
                return false;
            }
            if (!writeAll(to, buffer.constData(), read))
                return false;
            position += read;
            length -= read;
        }
    }
    return true;
}

// The pieces in order, small ones gathered so that a domain of many small keys is
// not one system call per key.
bool writePieces(int fd, const QList<Piece> &pieces, int oldFile)
{
    constexpr qsizetype kGather = qsizetype(1) << 20;
    QByteArray gathered;
    gathered.reserve(kGather);
    for (const Piece &piece : pieces) {
        const bool large = piece.size() >= kGather / 4 || piece.offset >= 0;
        if (large || gathered.size() + piece.size() > kGather) {
            if (!writeAll(fd, gathered.constData(), gathered.size()))
                return false;
            gathered.clear();
        }
        if (piece.offset >= 0) {
            if (!copyRange(oldFile, piece.offset, piece.length, fd))
                return false;
        } else if (large) {
            if (!writeAll(fd, piece.bytes.constData(), piece.bytes.size()))
                return false;
        } else {
            gathered.append(piece.bytes);
        }
    }
    return writeAll(fd, gathered.constData(), gathered.size());
}

// The domain in the file's bytes, or why there is none.
std::optional<QVariantMap> parseDomain(const QByteArray &data, QString *problem)
{
    const std::optional<QVariant> value = propertyListFromData(data, problem);
    if (!value)
        return std::nullopt;
    if (value->typeId() != QMetaType::QVariantMap) {
        *problem = QStringLiteral("the property list is not a dictionary");
        return std::nullopt;
    }
    return value->toMap();
}

enum class FileState { Missing, Good, Bad };

// Reads and parses a domain file; *identity is the version read.
FileState readDomainFile(const QString &path, QVariantMap *domain, FileIdentity *identity, QString *problem)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return FileState::Missing;
        *problem = errorText(errno);
        return FileState::Bad;
    }
    QFile file;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *problem = errorText(errno);
        ::close(fd);
        return FileState::Bad;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *problem = file.errorString();
        return FileState::Bad;
    }
    std::optional<QVariantMap> parsed = parseDomain(data, problem);
    if (!parsed)
        return FileState::Bad;
    *domain = std::move(*parsed);
    *identity = FileIdentity::of(st);
    return FileState::Good;
}

// "<file>.previous": a copy of the complete new file, of its own (a hard link would share
// any damage done to the file in place), in place before the new file replaces the old
// one: whatever later befalls the file, the copy holds the last good file as a whole. The
// copy is made in the kernel where it can be (a clone on file systems that share extents).
class PreviousCopy final
{
public:
    explicit PreviousCopy(const QByteArray &target) : m_target(target) {}
    ~PreviousCopy()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temporary.isEmpty())
            ::unlink(m_temporary.constData());
    }
    PreviousCopy(const PreviousCopy &) = delete;
    PreviousCopy &operator=(const PreviousCopy &) = delete;

    // Copies the new file and starts its writing, which goes on beside the new file's.
    void make(int completeFd, qint64 size)
    {
        QByteArray temporary = m_target + kPreviousSuffix + ".tmp-XXXXXX";
        m_fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        m_temporary = temporary;
        if (!copyRange(completeFd, 0, size, m_fd)) {
            m_error = errno;
            return;
        }
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }

    // Syncs it and puts it in place. A warning, empty when all went well.
    QString commit()
    {
        if (m_error == 0 && ::fsync(m_fd) != 0)
            m_error = errno;
        if (m_fd >= 0 && ::close(m_fd) != 0 && m_error == 0)
            m_error = errno;
        m_fd = -1;
        if (m_error == 0 && ::rename(m_temporary.constData(), (m_target + kPreviousSuffix).constData()) != 0)
            m_error = errno;
        if (m_error == 0)
            m_temporary.clear();
        return m_error == 0 ? QString() : errorText(m_error);
    }

private:
    const QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    int m_error = 0;
};

// Temporary file, fsync, rename over the file, fsync of the folder: a reader (or the
// next start after a crash) sees the old file or the new one, never a mixture. The new
// file is copied as the previous copy first (PreviousCopy); both are on their way to the
// disk at once, so the second sync finds its work mostly done.
bool writeFileAtomically(const QString &path, const QList<Piece> &pieces, int oldFile, FileIdentity *written,
                         QString *error, QString *warning)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    auto failure = [&](const QString &what, int code) {
        *error =
            QStringLiteral("Error: could not write the user defaults file %1: %2: %3").arg(path, what, errorText(code));
        return false;
    };
    if (!makeFolder(folder))
        return failure(QStringLiteral("cannot create its folder"), errno);

    QByteArray temporary = target + ".tmp-XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(QStringLiteral("cannot create a temporary file"), errno);
    auto abandon = [&](const QString &what) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        return failure(what, code);
    };
    if (!writePieces(fd, pieces, oldFile))
        return abandon(QStringLiteral("write failed"));
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return abandon(QStringLiteral("fstat failed"));
    PreviousCopy previous(target);
    previous.make(fd, st.st_size);
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("fsync failed"));
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return abandon(QStringLiteral("close failed"));
    if (UserDefaults::ReplaceHook hook = g_replaceHook.load())
        hook(QFile::decodeName(temporary));
    if (const QString problem = previous.commit(); !problem.isEmpty())
        *warning = QStringLiteral("Warning: could not keep the previous copy of the user defaults file %1: %2")
                       .arg(path, problem);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return abandon(QStringLiteral("rename failed"));
    *written = FileIdentity::of(st);
    // Makes both renames durable. Some file systems refuse to sync a folder; the
    // file is in place by now either way.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

// Renames an unreadable file to "<file>.corrupt-<time>", never replacing anything.
// Null with *error set when it cannot.
QString moveAside(const QString &path, int *error)
{
    const QString base =
        path + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray source = QFile::encodeName(path);
    *error = EEXIST;
    for (int n = 0; n < 100; ++n) {
        const QString candidate = n == 0 ? base : base + u'-' + QString::number(n);
        const QByteArray target = QFile::encodeName(candidate);
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return candidate;
        *error = errno;
        if (*error == EEXIST)
            continue;
        if (*error != EINVAL && *error != ENOSYS)
            return {};
        // The file system cannot refuse to replace; look first instead.
        struct stat st
        {
        };
        if (::lstat(target.constData(), &st) == 0)
            continue;
        if (::rename(source.constData(), target.constData()) == 0)
            return candidate;
        *error = errno;
        return {};
    }
    return {};
}

// Leftovers of writes that were interrupted before their rename: "<file>.tmp-XXXXXX"
// and "<file>.previous.tmp-XXXXXX".
void removeStaleTemporaries(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray base = QFile::encodeName(info.fileName());
    const QByteArray prefixes[] = {base + ".tmp-", base + kPreviousSuffix + ".tmp-"};
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const auto now = std::chrono::system_clock::now();
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const bool temporary = std::any_of(std::begin(prefixes), std::end(prefixes), [&](const QByteArray &prefix) {
            return name.startsWith(prefix) && name.size() == prefix.size() + 6;
        });
        if (!temporary)
            continue;
        struct stat st
        {
        };
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const auto modified = std::chrono::system_clock::from_time_t(st.st_mtime);
        if (now - modified > kStaleTemporaryAge)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Reading or writing a large file leaves megabytes of freed buffers that the allocator
// would keep for the life of the process; they go back to the system.
void releaseFreedMemory(qint64 fileSize)
{
    constexpr qint64 kWorthIt = qint64(1) << 20;
    if (fileSize >= kWorthIt)
        ::malloc_trim(0);
}

struct LoadedDomain
{
    QVariantMap domain;
    UserDefaults::Recovery recovery = UserDefaults::Recovery::None;
    FileIdentity identity; // the good file now at the path, if any
    bool rewrite = false;  // the domain is not in the file yet
};

// The application domain as the file holds it; empty when there is no file. A file
// that cannot be read is moved aside and the previous copy stands in for it. What
// went wrong goes to *log, for the caller to report.
LoadedDomain loadDomain(const QString &path, QStringList *log)
{
    LoadedDomain loaded;
    if (path.isEmpty())
        return loaded;
    removeStaleTemporaries(path);
    QString problem;
    if (readDomainFile(path, &loaded.domain, &loaded.identity, &problem) != FileState::Bad)
        return loaded;

    // Moved aside rather than replaced by the next write: the user's settings may
    // still be recovered from it.
    int error = 0;
    const QString aside = moveAside(path, &error);
    const QString what =
        aside.isEmpty()
            ? QStringLiteral("Error: the user defaults file %1 cannot be read (%2), and moving it aside failed: %3")
                  .arg(path, problem, errorText(error))
            : QStringLiteral("Error: the user defaults file %1 cannot be read (%2); moved it to %3")
                  .arg(path, problem, aside);

    const QString previous = path + QString::fromLatin1(kPreviousSuffix);
    QString previousProblem;
    FileIdentity previousIdentity;
    const FileState state = readDomainFile(previous, &loaded.domain, &previousIdentity, &previousProblem);
    if (state != FileState::Good) {
        loaded.domain.clear();
        loaded.recovery = UserDefaults::Recovery::Reset;
        log->append(what + (state == FileState::Missing
                                ? QStringLiteral(" and started with empty settings: there is no previous copy")
                                : QStringLiteral(" and started with empty settings: the previous copy %1 cannot be "
                                                 "read either (%2)")
                                      .arg(previous, previousProblem)));
        return loaded;
    }
    loaded.recovery = UserDefaults::Recovery::FromPrevious;
    log->append(what + QStringLiteral(" and used the previous copy %1").arg(previous));
    // The previous copy becomes the file at once, so a crash before the next write
    // does not start the store empty; the write that follows at once gives the two
    // files each their own data again. Without a hard link that write puts it there.
    if (!aside.isEmpty() && ::link(QFile::encodeName(previous).constData(), QFile::encodeName(path).constData()) == 0)
        loaded.identity = previousIdentity;
    loaded.rewrite = true;
    return loaded;
}

std::optional<double> numberFromText(const QString &text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(number))
        return std::nullopt;
    return number;
}

// Truncates towards zero, clamped to the 64-bit range.
qint64 integerFromReal(double number)
{
    if (std::isnan(number))
        return 0;
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

} // namespace

struct UserDefaults::Private
{
    explicit Private(QString path) : filePath(std::move(path)) {}

    void changed(const QString &key);
    Clock::time_point now() const { return manualClock ? manualNow : Clock::now(); }
    bool flush();
    void run();

    const QString filePath;
    QStringList startLog; // errors met while reading the file, not yet reported
    Recovery recovery = Recovery::None;

    // Guards the domains, the keys changed since the writer last looked, and the
    // writer's schedule.
    mutable QMutex mutex;
    QVariantMap registration;
    QVariantMap application;
    QHash<QString, ValueProvider> providers; // keys of the application domain kept by their owners
    QSet<QString> changedKeys;
    quint64 changeCount = 0;        // changes of the application domain so far
    quint64 writtenChangeCount = 0; // the change the file holds
    int fileWrites = 0;
    bool scheduled = false;
    bool stopping = false;
    bool manualClock = false;
    Clock::time_point manualNow;
    Clock::time_point deadline;
    std::chrono::milliseconds retryDelay = kFirstRetryDelay;
    std::condition_variable_any wake;

    // One file write at a time; taken before mutex, never while holding it. It guards
    // what only the writer uses: each key's serialised entry, as of the writer's last
    // look at the domain, and the version of the file last read or written.
    QMutex writeMutex;
    // An entry is held as bytes, or, once written and large, as its range in the good
    // file: the largest values (the records) then cost no memory twice.
    struct Entry
    {
        QByteArray bytes;
        qint64 offset = -1;
        qint64 length = 0;
    };
    QMap<QString, Entry> entries;
    FileIdentity goodFile;
    std::thread writer;
};

// Called with mutex held.
void UserDefaults::Private::changed(const QString &key)
{
    ++changeCount;
    changedKeys.insert(key);
    if (scheduled || stopping)
        return;
    scheduled = true;
    deadline = now() + kWriteDelay;
    wake.notify_one();
}

bool UserDefaults::Private::flush()
{
    QString error;
    QString warning;
    {
        QMutexLocker writeLock(&writeMutex);
        QVariantMap snapshot;
        QHash<QString, ValueProvider> provided;
        QSet<QString> keys;
        quint64 target = 0;
        {
            QMutexLocker lock(&mutex);
            if (changeCount == writtenChangeCount)
                return true;
            // Shares the map's data: the copy costs nothing until the next change.
            snapshot = application;
            provided = providers;
            keys = std::exchange(changedKeys, {});
            target = changeCount;
        }
        bool written = filePath.isEmpty();
        if (!written) {
            // Only what changed is serialised again; the rest is reused as it is.
            QString unwritable;
            auto serialise = [&](const QString &key, const QVariant &value) {
                Entry entry{PropertyListDictionary::entryXML(key, value)};
                if (entry.bytes.isEmpty() && unwritable.isEmpty())
                    unwritable = key;
                if (entry.bytes.size() < kEntryKeptInFile)
                    entry.bytes.squeeze(); // kept for long: without the slack of its growth
                return entry;
            };
            // The owners' values, each asked for once and only when needed.
            QHash<QString, QVariant> providedValues;
            auto valueOf = [&](const QString &key) -> QVariant {
                const auto provider = provided.constFind(key);
                if (provider == provided.constEnd())
                    return snapshot.value(key);
                auto known = providedValues.find(key);
                if (known == providedValues.end())
                    known = providedValues.insert(key, provider.value()());
                return known.value();
            };
            // Provided values last, each let go once serialised: what they leave behind is
            // then one stretch of freed memory, not holes between the entries kept.
            QList<QString> order = keys.values();
            std::stable_partition(order.begin(), order.end(),
                                  [&](const QString &key) { return !provided.contains(key); });
            for (const QString &key : std::as_const(order)) {
                QVariant value = valueOf(key);
                if (!value.isValid())
                    entries.remove(key);
                else
                    entries.insert(key, serialise(key, value));
                value = QVariant();
                providedValues.remove(key);
            }
            // Entries kept as ranges of the good file are copied from it, unless it is no
            // longer the file this store wrote.
            FileDescriptorGuard oldFile;
            if (std::any_of(entries.cbegin(), entries.cend(), [](const Entry &entry) { return entry.offset >= 0; })) {
                oldFile.fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_CLOEXEC);
                struct stat st = {};
                if (oldFile.fd < 0 || ::fstat(oldFile.fd, &st) != 0 || FileIdentity::of(st) != goodFile) {
                    for (auto it = entries.begin(); it != entries.end(); ++it)
                        if (it->offset >= 0)
                            *it = serialise(it.key(), valueOf(it.key()));
                }
            }
            if (!unwritable.isEmpty()) {
                error = QStringLiteral("Error: could not write the user defaults file %1: the value of \"%2\" "
                                       "has no property-list form")
                            .arg(filePath, unwritable);
                entries.remove(unwritable);
                QMutexLocker lock(&mutex);
                changedKeys.insert(unwritable);
            } else {
                providedValues.clear();
                QList<Piece> pieces;
                QList<qint64> offsets; // of each entry in the new file
                if (entries.isEmpty()) {
                    pieces << Piece{propertyListXMLData(QVariantMap())};
                } else {
                    pieces.reserve(entries.size() + 2);
                    offsets.reserve(entries.size());
                    pieces << Piece{PropertyListDictionary::header()};
                    qint64 position = pieces.constFirst().size();
                    for (const Entry &entry : std::as_const(entries)) {
                        pieces << Piece{entry.bytes, entry.offset, entry.length};
                        offsets << position;
                        position += pieces.constLast().size();
                    }
                    pieces << Piece{PropertyListDictionary::footer()};
                }
                FileIdentity identity;
                written = writeFileAtomically(filePath, pieces, oldFile.fd, &identity, &error, &warning);
                if (written) {
                    goodFile = identity;
                    qsizetype index = 0;
                    for (Entry &entry : entries) {
                        const qint64 size = entry.offset >= 0 ? entry.length : entry.bytes.size();
                        if (size >= kEntryKeptInFile)
                            entry = Entry{QByteArray(), offsets.at(index), size};
                        ++index;
                    }
                }
                pieces.clear();
                releaseFreedMemory(identity.size);
            }
        }
        if (written) {
            QMutexLocker lock(&mutex);
            writtenChangeCount = target;
            if (!filePath.isEmpty())
                ++fileWrites;
        }
    }
    // Outside the locks: the log sink may well write to this store.
    if (!warning.isEmpty())
        platformLog(4, warning);
    if (!error.isEmpty())
        platformLog(3, error);
    return error.isEmpty();
}

void UserDefaults::Private::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || scheduled; });
        if (stopping)
            return;
        if (manualClock)
            wake.wait(lock, [this] { return stopping || !manualClock || now() >= deadline; });
        else
            wake.wait_until(lock, deadline, [this] { return stopping || manualClock; });
        if (stopping)
            return;
        if (now() < deadline) // a retry moved the deadline, or the clock changed
            continue;
        scheduled = false;
        lock.unlock();
        const bool written = flush();
        lock.lock();
        if (written) {
            retryDelay = kFirstRetryDelay;
        } else if (!stopping) {
            // The changes stay unwritten; try again later, less often while it fails.
            scheduled = true;
            deadline = now() + retryDelay;
            retryDelay = std::min(retryDelay * 2, kLastRetryDelay);
        }
    }
}

UserDefaults::UserDefaults(QString filePath, DeferLog)
    : d(std::make_unique<Private>(filePath)), m_filePath(std::move(filePath))
{
    LoadedDomain loaded = loadDomain(m_filePath, &d->startLog);
    d->application = std::move(loaded.domain);
    releaseFreedMemory(loaded.identity.size);
    d->recovery = loaded.recovery;
    d->goodFile = loaded.identity;
    // Every key is serialised at the first write.
    for (auto it = d->application.constBegin(); it != d->application.constEnd(); ++it)
        d->changedKeys.insert(it.key());
    if (loaded.rewrite) {
        QMutexLocker lock(&d->mutex);
        ++d->changeCount;
        d->scheduled = true;
        d->deadline = Clock::now();
    }
    d->writer = std::thread([this] { d->run(); });
}

UserDefaults::UserDefaults(QString filePath) : UserDefaults(std::move(filePath), DeferLog{})
{
    for (const QString &message : std::exchange(d->startLog, {}))
        platformLog(3, message);
}

UserDefaults::~UserDefaults()
{
    {
        QMutexLocker lock(&d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    if (d->writer.joinable())
        d->writer.join();
    d->flush();
}

UserDefaults *UserDefaults::standardUserDefaults()
{
    static UserDefaults store(preferencesFilePath(Bundle::mainBundle().bundleIdentifier()), DeferLog{});
    // Not a guarded static: a sink that calls back in here while the messages go out
    // finds the flag already set and gets the store.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        for (const QString &message : std::exchange(store.d->startLog, {}))
            platformLog(3, message);
    }
    return &store;
}

QString UserDefaults::previousFilePath() const
{
    return m_filePath.isEmpty() ? QString() : m_filePath + QString::fromLatin1(kPreviousSuffix);
}

UserDefaults::Recovery UserDefaults::recovery() const { return d->recovery; }

void UserDefaults::useManualClockForTesting()
{
    QMutexLocker lock(&d->mutex);
    d->manualNow = Clock::now();
    d->manualClock = true;
    if (d->scheduled)
        d->deadline = d->manualNow + kWriteDelay;
    d->wake.notify_all();
}

void UserDefaults::advanceClockForTesting(std::chrono::milliseconds step)
{
    QMutexLocker lock(&d->mutex);
    d->manualNow += step;
    d->wake.notify_all();
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QVariantMap accepted;
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (std::optional<QVariant> value = propertyListValue(it.value())) {
            accepted.insert(it.key(), std::move(*value));
        } else {
            platformLog(3, QStringLiteral("Error: user defaults: the default for \"%1\" (%2) is not a "
                                          "property-list value; ignored")
                               .arg(it.key(), QString::fromLatin1(it.value().metaType().name())));
        }
    }
    QMutexLocker lock(&d->mutex);
    d->registration.insert(accepted);
}

QVariantMap UserDefaults::registrationDomain() const
{
    QMutexLocker lock(&d->mutex);
    return d->registration;
}

QVariantMap UserDefaults::persistentDomain() const
{
    QVariantMap domain;
    QHash<QString, ValueProvider> providers;
    {
        QMutexLocker lock(&d->mutex);
        domain = d->application;
        providers = d->providers;
    }
    for (auto it = providers.constBegin(); it != providers.constEnd(); ++it)
        if (QVariant value = it.value()(); value.isValid())
            domain.insert(it.key(), std::move(value));
    return domain;
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QVariantMap merged = registrationDomain();
    merged.insert(persistentDomain());
    return merged;
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    ValueProvider provider;
    {
        QMutexLocker lock(&d->mutex);
        auto it = d->application.constFind(key);
        if (it != d->application.constEnd())
            return it.value();
        provider = d->providers.value(key);
        if (!provider)
            return d->registration.value(key);
    }
    // Outside the lock: the owner takes its own.
    if (QVariant value = provider(); value.isValid())
        return value;
    QMutexLocker lock(&d->mutex);
    return d->registration.value(key);
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    // Type checks only; serialising waits for the writer thread.
    std::optional<QVariant> stored = propertyListValue(value);
    if (!stored) {
        platformLog(3, QStringLiteral("Error: user defaults: the value for \"%1\" (%2) is not a "
                                      "property-list value; not stored")
                           .arg(key, QString::fromLatin1(value.metaType().name())));
        return;
    }
    QMutexLocker lock(&d->mutex);
    d->providers.remove(key);
    d->application.insert(key, std::move(*stored));
    d->changed(key);
}

void UserDefaults::removeObject(const QString &key)
{
    QMutexLocker lock(&d->mutex);
    const bool provided = d->providers.remove(key);
    if (d->application.remove(key) > 0 || provided)
        d->changed(key);
}

void UserDefaults::provideObject(const QString &key, ValueProvider provider)
{
    QMutexLocker lock(&d->mutex);
    d->application.remove(key);
    d->providers.insert(key, std::move(provider));
    d->changed(key);
}

void UserDefaults::adoptObject(const QString &key, ValueProvider provider)
{
    QVariant released; // the store's copy goes outside the lock
    QMutexLocker lock(&d->mutex);
    if (!d->application.contains(key))
        return; // nothing stored to take over
    released = d->application.take(key);
    d->providers.insert(key, std::move(provider));
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return {};
    }
}

std::optional<QVariantList> UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QStringList> UserDefaults::stringArrayForKey(const QString &key) const
{
    const std::optional<QVariantList> list = arrayForKey(key);
    if (!list)
        return std::nullopt;
    QStringList strings;
    strings.reserve(list->size());
    for (const QVariant &element : *list) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QUrl UserDefaults::urlForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    if (!text.startsWith(u'/') && !text.startsWith(u'~')) {
        const QUrl url(text);
        if (url.isValid() && !url.scheme().isEmpty())
            return url;
    }
    // A path: "~" is the home folder, a relative path is taken from the current folder.
    QString path = text;
    if (path == u"~" || path.startsWith(QStringLiteral("~/")))
        path.replace(0, 1, QDir::homePath());
    return QUrl::fromLocalFile(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return integerFromReal(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString: {
        // Whole numbers exactly, beyond what a double holds; others truncated.
        bool ok = false;
        const qint64 whole = value.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            return whole;
        const std::optional<double> number = numberFromText(value.toString());
        return number ? integerFromReal(*number) : 0;
    }
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QString:
        return numberFromText(value.toString()).value_or(0.0);
    default:
        return 0.0;
    }
}

float UserDefaults::floatForKey(const QString &key) const { return float(doubleForKey(key)); }

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.compare(u"yes", Qt::CaseInsensitive) == 0 || text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        const std::optional<double> number = numberFromText(text);
        return number && *number != 0.0;
    }
    default:
        return false;
    }
}

void UserDefaults::setUrl(const QUrl &url, const QString &key)
{
    if (url.isEmpty() || !url.isValid()) {
        removeObject(key);
        return;
    }
    setObject(url.toString(QUrl::FullyEncoded), key);
}

bool UserDefaults::synchronize() { return d->flush(); }

int UserDefaults::fileWriteCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->fileWrites;
}

std::optional<QVariantMap> UserDefaults::persistentDomainForName(const QString &bundleIdentifier)
{
    // The identifier becomes a file name: one path component only.
    if (bundleIdentifier.isEmpty() || bundleIdentifier.contains(u'/') || bundleIdentifier.startsWith(u'.'))
        return std::nullopt;
    QFile file(preferencesFilePath(bundleIdentifier));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString error;
    const std::optional<QVariant> value = propertyListFromData(file.readAll(), &error);
    if (!value) {
        platformLog(4,
                    QStringLiteral("Warning: the preferences of %1 cannot be read: %2").arg(bundleIdentifier, error));
        return std::nullopt;
    }
    if (value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

void UserDefaults::setBeforeReplaceHookForTesting(ReplaceHook hook) { g_replaceHook.store(hook); }
