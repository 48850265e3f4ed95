// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backupjournal.h"

#include <lumakit/core/log.h>
#include <lumakit/foundation/fileoperations.h>

#include <QDateTime>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BackupJournal {
namespace {
// A file larger than this was not written by us: it is not read.
constexpr qint64 kMaximumBytes = qint64(256) << 20;

// Lines: "+" or "-", then tab-separated fields, each percent-encoded (so no field holds a
// tab or a line feed): the backup name (record text as UTF-8); for "+" also when it was
// made (UTC, ISO 8601), the original path, the deletion date (UTC), the original disk, the
// item's own name, and "1" for an incomplete backup. An empty field: not known.
QByteArray field(const QByteArray &bytes) { return bytes.toPercentEncoding(); }
QByteArray field(const QString &text) { return field(text.toUtf8()); }
// Written in UTC with milliseconds, so a change of time zone does not shift it; an invalid date
// becomes an empty field, which dateOf turns back into an invalid one.
QByteArray field(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(Qt::ISODateWithMs).toLatin1() : QByteArray();
}

// Writes eight fields in every case: without an origin, three empty ones hold its place, because
// read drops a "+" line with any other count. A name "a b.txt" is written as "a%20b.txt", and a
// tab in it as "%09".
QByteArray madeLine(const BackupRecords::NewRecord &record)
{
    QList<QByteArray> fields{"+", field(record.name), field(record.made)};
    if (record.origin)
        fields << field(record.origin->path) << field(record.origin->deletionDate) << field(record.origin->disk);
    else
        fields << QByteArray() << QByteArray() << QByteArray();
    fields << field(record.originalName) << (record.incomplete ? "1" : "");
    return fields.join('\t') + '\n';
}

QDateTime dateOf(const QByteArray &field)
{
    QDateTime date = QDateTime::fromString(QString::fromLatin1(field), Qt::ISODateWithMs);
    return date.isValid() ? date.toUTC() : QDateTime();
}

// The percent encoding comes off first, since it covers the bytes of the UTF-8 text, not its
// characters.
QString textOf(const QByteArray &field) { return QString::fromUtf8(QByteArray::fromPercentEncoding(field)); }

QByteArray pathOf(const QByteArray &folder) { return folder + '/' + kFileName; }

// True when there is nothing to write. Without `create`, a journal that does not exist is a
// success as well: it holds no line that a removal would have to cancel.
bool appendLines(const QByteArray &folder, const QByteArray &lines, bool create, bool synced = false)
{
    if (lines.isEmpty())
        return true;
    // O_APPEND puts the lines at the end of the file as it is at the write, and O_NOFOLLOW refuses
    // a symbolic link under the journal's name.
    const int fd =
        ::open(pathOf(folder).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return !create && errno == ENOENT;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    return writeAll(fd, lines) && (!synced || ::fsync(fd) == 0);
}

// Gives 0 or the errno of the failure. All records go out in one append, so a synced call costs
// one fsync however many there are.
int appendMade(const QByteArray &folder, const QList<BackupRecords::NewRecord> &records, bool synced)
{
    QByteArray lines;
    for (const BackupRecords::NewRecord &record : records)
        lines += madeLine(record);
    if (appendLines(folder, lines, true, synced))
        return 0;
    // Taken before the logging calls, which may change errno.
    const int error = errno;
    lw_log_level(LogWarning, QStringLiteral("Warning: could not note the backups' origins in %@: %@"),
                 QString::fromUtf8(kFileName), QString::fromLocal8Bit(strerror(error)));
    return error;
}
} // namespace

// A failure is only logged here; a caller that must know whether the lines reached the disk uses
// recordMadeSynced.
void recordMade(const QByteArray &folder, const QList<BackupRecords::NewRecord> &records)
{
    appendMade(folder, records, false);
}

int recordMadeSynced(const QByteArray &folder, const QList<BackupRecords::NewRecord> &records)
{
    return appendMade(folder, records, true);
}

// Earlier lines are left as they are: a "-" line cancels the "+" line of the same name when read
// replays the journal.
void recordRemoved(const QByteArray &folder, const QStringList &names)
{
    QByteArray lines;
    for (const QString &name : names)
        lines += "-\t" + field(name) + '\n';
    if (!appendLines(folder, lines, false))
        lw_log_level(LogWarning, QStringLiteral("Warning: could not note the removal of backups in %@: %@"),
                     QString::fromUtf8(kFileName), QString::fromLocal8Bit(strerror(errno)));
}

// Replays the journal from top to bottom, so the last line about a name decides: "+a", "-a", "+a"
// leaves one backup, with the details of the third line, and a line count of 3. A file that cannot
// be opened or read to its end gives empty contents.
Contents read(const QByteArray &folder)
{
    Contents contents;
    // O_NONBLOCK keeps the open from hanging on a FIFO of this name; the check for a regular file
    // then turns it down.
    const int fd = ::open(pathOf(folder).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return contents;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st = {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaximumBytes) {
        lw_log_level(LogWarning, QStringLiteral("Warning: %@ in the backup folder is not read: not a file of ours"),
                     QString::fromUtf8(kFileName));
        return contents;
    }
    QByteArray data;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        // The limit is tested again while reading, as the file may have grown since fstat.
        if (got < 0 || data.size() + got > kMaximumBytes)
            return contents;
        data.append(buffer, got);
    }
    for (const QByteArray &line : data.split('\n')) {
        if (line.isEmpty())
            continue;
        // Removals and malformed lines count too: compact compares this number with the lines
        // still needed.
        ++contents.lines;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2 && fields.at(0) == "-") {
            contents.backups.remove(textOf(fields.at(1)));
            continue;
        }
        // A line cut off in an earlier field has too few of them and is passed over; the lines
        // after it are still read.
        if (fields.size() != 8 || fields.at(0) != "+" || fields.at(1).isEmpty())
            continue;
        BackupRecords::NewRecord record;
        record.name = textOf(fields.at(1));
        record.made = dateOf(fields.at(2));
        // An empty path stands for no origin at all, matching what madeLine writes.
        if (!fields.at(3).isEmpty())
            record.origin = BackupRecords::Origin{QByteArray::fromPercentEncoding(fields.at(3)), dateOf(fields.at(4)),
                                                  QByteArray::fromPercentEncoding(fields.at(5))};
        record.originalName = textOf(fields.at(6));
        record.incomplete = fields.at(7) == "1";
        contents.backups.insert(record.name, record);
    }
    return contents;
}

// Rewrites the journal with only the backups in `present`. Nothing may be appended between the
// read that gave `contents` and the rename below, as the new file replaces the old one whole.
void compact(const QByteArray &folder, const Contents &contents, const QSet<QString> &present)
{
    QByteArray lines;
    qsizetype kept = 0;
    for (auto it = contents.backups.cbegin(); it != contents.backups.cend(); ++it)
        if (present.contains(it.key())) {
            lines += madeLine(it.value());
            ++kept;
        }
    // Rewritten only when well over half the lines are dead weight: with 10 kept, 84 lines stay as
    // they are and 85 are compacted. The 64 spares small journals.
    if (contents.lines <= 2 * kept + 64)
        return;
    // Under a partial copy's name until complete: an interruption leaves a leftover the
    // next start removes, never half a journal.
    const QByteArray temporary = folder + '/' + uniqueTemporaryName();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    bool written = ::write(fd, lines.constData(), size_t(lines.size())) == ssize_t(lines.size());
    // Synced before the rename, so the journal's name never passes to data that is not yet on
    // disk.
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    // The rename swaps the files in one step; on failure the old journal stays in place and the
    // temporary file goes.
    if (!written || ::rename(temporary.constData(), pathOf(folder).constData()) != 0) {
        ::unlink(temporary.constData());
        return;
    }
    lw_log_level(LogInfo, QStringLiteral("compacted %@: %lli lines kept of %lli"), QString::fromUtf8(kFileName),
                 qint64(kept), qint64(contents.lines));
}

} // namespace BackupJournal
