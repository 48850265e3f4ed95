// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filecontents.h"

#include "filesystem.h"

#include "foundationlog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString &path) { return QFile::encodeName(expanded(path)); }

// Opens a regular file (or a link to one) for reading. Non-blocking, so that a FIFO
// without a writer cannot hang the caller; anything but a regular file is refused.
int openRegularFile(const QByteArray &native, struct stat *status)
{
    if (native.isEmpty())
        return -1;
    const int fd = open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

ssize_t readRetrying(int fd, char *buffer, size_t size)
{
    ssize_t count;
    do
        count = read(fd, buffer, size);
    while (count < 0 && errno == EINTR);
    return count;
}

// The most one read(2) moves on Linux.
constexpr quint64 kLargestRead = 0x7ffff000;
constexpr size_t kChunkSize = size_t(1) << 20;

bool writeAtomically(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

void logWriteFailure(const QString &path, const QByteArray &data, const QString &error)
{
    foundationLog(LogNotice, QStringLiteral("Error: writing data to file has failed (file: %@ data: %lu error: %@)"),
                  path, quint64(data.size()), error);
}

bool itemAt(const QString &path)
{
    const QByteArray native = nativePath(path);
    struct stat status;
    return !native.isEmpty() && lstat(native.constData(), &status) == 0;
}

} // namespace

std::optional<QByteArray> contents(const QString &path)
{
    struct stat status;
    const int fd = openRegularFile(nativePath(path), &status);
    if (fd < 0)
        return std::nullopt;
    const auto closeFile = qScopeGuard([fd] { close(fd); });
    // Room for the size it reports and one more byte, so that the end is seen
    // without growing; a file longer than it said grows the buffer.
    QByteArray data(qsizetype(std::max<off_t>(status.st_size, 0)) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size())
            data.resize(data.size() + std::max<qsizetype>(data.size(), qsizetype(kChunkSize)));
        const ssize_t count = readRetrying(fd, data.data() + used, size_t(data.size() - used));
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        used += count;
    }
    data.truncate(used);
    return data;
}

void setContents(const QString &path, const std::optional<QByteArray> &data)
{
    if (!data) {
        foundationLog(LogNotice, QStringLiteral("Error: can not write null data to file %@"), path);
        return;
    }
    QString error;
    if (!writeAtomically(expanded(path), *data, &error))
        logWriteFailure(path, *data, error);
}

void setContents(const QUrl &url, const std::optional<QByteArray> &data)
{
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString();
    if (!data) {
        foundationLog(LogNotice, QStringLiteral("Error: can not write null data to file %@"), target);
        return;
    }
    if (!url.isLocalFile()) {
        logWriteFailure(target, *data, QStringLiteral("not a file URL"));
        return;
    }
    setContents(target, data);
}

QString uniqueFile(const QString &path)
{
    // Any item counts as taken, a dangling link too: a new item must not go through it.
    if (!itemAt(path))
        return path;
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype nameStart = trimmed.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = trimmed.lastIndexOf(QLatin1Char('.'));
    QString stem = trimmed;
    QString extension = QStringLiteral(""); // empty, not null: the format would show a null as "(null)"
    if (dot > nameStart) {
        stem = trimmed.left(dot);
        extension = trimmed.mid(dot + 1);
    }
    for (int counter = 0; counter < INT_MAX; ++counter) {
        const QString candidate = makeString(QStringLiteral("%@-%i.%@"), stem, counter, extension);
        if (!itemAt(candidate))
            return candidate;
    }
    return {};
}

QUrl uniqueFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    const QString result = uniqueFile(url.toLocalFile());
    return result.isNull() ? QUrl() : QUrl::fromLocalFile(result);
}

bool isWriteablePath(const QString &path)
{
    const QByteArray native = nativePath(path);
    struct stat status;
    if (native.isEmpty() || lstat(native.constData(), &status) == 0)
        return false;
    // Created exclusively: an item that appears meanwhile is neither replaced nor removed.
    const int fd = open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = write(fd, "TEST", 4) == 4;
    ok = close(fd) == 0 && ok;
    unlink(native.constData());
    return ok;
}

bool isWriteablePath(const QUrl &url) { return url.isLocalFile() && isWriteablePath(url.toLocalFile()); }

std::optional<QByteArray> readFileHeader(const QString &path, quint64 count)
{
    if (count == 0)
        return std::nullopt;
    const QByteArray native = nativePath(path);
    if (native.isEmpty())
        return std::nullopt;
    const int fd = open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto closeFile = qScopeGuard([fd] { close(fd); });
    // No more room than one read can fill, nor than the file holds: a huge count
    // must not become a huge allocation.
    struct stat status;
    quint64 room = std::min(count, kLargestRead);
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        room = std::min(room, quint64(status.st_size));
    else
        room = std::min<quint64>(room, kChunkSize);
    QByteArray buffer(qsizetype(room), '\0');
    const ssize_t read = readRetrying(fd, buffer.data(), size_t(room));
    if (read < 1)
        return std::nullopt;
    buffer.truncate(read);
    return buffer;
}

std::optional<QByteArray> readFileHeader(const QUrl &url, quint64 count)
{
    return url.isLocalFile() ? readFileHeader(url.toLocalFile(), count) : std::nullopt;
}

QString fileChecksumSHA(const QString &path)
{
    if (!fileExists(path))
        return QStringLiteral("NoFile");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    struct stat status;
    const int fd = openRegularFile(nativePath(path), &status);
    if (fd >= 0) {
        // Streamed: the digest of the whole file without holding it in memory.
        QByteArray buffer(qsizetype(kChunkSize), Qt::Uninitialized);
        for (;;) {
            const ssize_t count = readRetrying(fd, buffer.data(), size_t(buffer.size()));
            if (count < 0) {
                hash.reset(); // unreadable after all: the digest of no contents
                break;
            }
            if (count == 0)
                break;
            hash.addData(QByteArrayView(buffer.constData(), count));
        }
        close(fd);
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString fileChecksumSHA(const QUrl &url)
{
    return url.isLocalFile() ? fileChecksumSHA(url.toLocalFile()) : QStringLiteral("NoFile");
}
