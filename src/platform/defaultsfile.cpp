// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "defaultsfile.h"

#include "propertylist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace DefaultsFile {
namespace {

// Temporary files of an interrupted write older than this are removed at start; younger
// ones may belong to a writer that is still at work.
constexpr auto kStaleTemporaryAge = 60s;

std::atomic<UserDefaults::ReplaceHook> g_replaceHook{nullptr};

QString errorText(int error) { return qt_error_string(error); }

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

} // namespace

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

namespace {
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

} // namespace

void releaseFreedMemory(qint64 fileSize)
{
    constexpr qint64 kWorthIt = qint64(1) << 20;
    if (fileSize >= kWorthIt)
        ::malloc_trim(0);
}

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

void setBeforeReplaceHook(UserDefaults::ReplaceHook hook) { g_replaceHook.store(hook); }
} // namespace DefaultsFile
