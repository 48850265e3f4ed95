#include "restoration.h"

#include "backuprecords.h"

#include <lumakit/core/log.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/filesystem.h>
#include <platform/standardfolders.h>
#include <platform/trash.h>

#include <QDateTime>
#include <QFile>

#include <platform/mounttable.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Restoration {
namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The folder part and the name of an absolute path.
std::pair<QByteArray, QByteArray> split(const QByteArray &path)
{
    return {folderOfPath(path), path.mid(path.lastIndexOf('/') + 1)};
}

// Makes the missing folders of an absolute path, as a shell's mkdir -p would; the
// error of the first that could not be made.
int makeFolders(const QByteArray &path)
{
    QByteArray sofar;
    for (const QByteArray &component : path.split('/')) {
        if (component.isEmpty())
            continue;
        sofar += '/' + component;
        if (::mkdir(sofar.constData(), 0777) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat st = {};
    if (::stat(path.constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// The put-back mark of an item: its path in the Trash, as record text.
QString markOf(const QByteArray &folder, const QByteArray &name)
{
    return nameFromBytes(joinedPath(folder, name));
}

bool isMounted(const QByteArray &mountPoint)
{
    const QList<MountTable::Mount> mounts = MountTable::read();
    return std::any_of(mounts.cbegin(), mounts.cend(),
                       [&](const auto &mount) { return mount.mountPoint == mountPoint; });
}

bool exists(const QByteArray &path)
{
    struct stat st = {};
    return ::lstat(path.constData(), &st) == 0 || errno != ENOENT;
}

// Beside the backups, while a copy is made into a folder elsewhere: a note naming the
// process and that folder. Should the process be killed meanwhile, the copy's unfinished
// item stays there under a hidden temporary name; the next start reads the note and
// removes it. A copy into a Trash's "files" folder names its item too: its info file,
// written first, goes as well when the item never arrived.
const QByteArray kUnderwayPrefix = QByteArrayLiteral(".restore-underway-");

class CopyUnderway
{
public:
    explicit CopyUnderway(const QByteArray &folder, const QByteArray &trashedName = {})
        : m_note(joinedPath(BackupRecords::folderPath(),
                            kUnderwayPrefix + uniqueTemporaryName().mid(partialCopyPrefix().size())))
    {
        const int fd = ::open(m_note.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return; // the copy goes ahead: only its clean-up after a crash is lost
        QByteArray text = QByteArray::number(::getpid()) + '\n' + folder;
        if (!trashedName.isEmpty())
            text += '\0' + trashedName; // neither a path nor a name holds a NUL
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::fsync(fd);
        ::close(fd);
        if (!written)
            ::unlink(m_note.constData());
    }
    ~CopyUnderway() { ::unlink(m_note.constData()); }
    CopyUnderway(const CopyUnderway &) = delete;
    CopyUnderway &operator=(const CopyUnderway &) = delete;

private:
    QByteArray m_note;
};

struct Note
{
    qint64 pid = 0;
    QByteArray folder;      // absolute
    QByteArray trashedName; // the item's name in a Trash's "files" folder, or empty
};
std::optional<Note> readNote(int backupsFd, const QByteArray &name)
{
    const int fd = ::openat(backupsFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray text(PATH_MAX + NAME_MAX + 32, Qt::Uninitialized);
    const ssize_t got = ::read(fd, text.data(), size_t(text.size()));
    ::close(fd);
    if (got <= 0 || got == text.size())
        return std::nullopt;
    text.truncate(got);
    const qsizetype newline = text.indexOf('\n');
    const QList<QByteArray> parts = text.mid(newline + 1).split('\0');
    Note note{text.left(newline).toLongLong(), parts.at(0), parts.value(1)};
    if (newline <= 0 || note.pid <= 0 || !note.folder.startsWith('/') || parts.size() > 2 ||
        (parts.size() == 2 && (!note.folder.endsWith("/files") || !isSinglePathComponent(note.trashedName))))
        return std::nullopt;
    return note;
}

} // namespace

void removeInterruptedCopies()
{
    const QByteArray backups = BackupRecords::folderPath();
    const int backupsFd = ::open(backups.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backupsFd < 0)
        return;
    int removed = 0;
    for (const QByteArray &entry : folderEntryNames(backups).value_or(QList<QByteArray>())) {
        if (!entry.startsWith(kUnderwayPrefix))
            continue;
        const std::optional<Note> note = readNote(backupsFd, entry);
        if (note && note->pid == ::getpid())
            continue; // a copy of this very process, under way
        if (note)
            removed += removeLeftoverPartials(note->folder);
        if (note && !note->trashedName.isEmpty() && !exists(joinedPath(note->folder, note->trashedName))) {
            const QByteArray info =
                note->folder.chopped(int(sizeof "files")) + "/info/" + note->trashedName + ".trashinfo";
            ::unlink(info.constData());
        }
        ::unlinkat(backupsFd, entry.constData(), 0);
    }
    ::close(backupsFd);
    if (removed > 0)
        lw_log_level(LogNotice, QStringLiteral("removed %i unfinished copies left by an interrupted restore"),
                     removed);
}

QByteArray restoredName(const QString &record)
{
    const std::optional<QByteArray> name = bytesFromName(BackupRecords::originalName(record));
    if (name && isSinglePathComponent(*name))
        return *name;
    return recordNameToComponent(record).value_or(QByteArray());
}

std::optional<QByteArray> originalLocation(const QString &record)
{
    if (const std::optional<BackupRecords::Origin> origin = BackupRecords::origin(record))
        return origin->path;
    return std::nullopt;
}

QByteArray keepBothName(const QByteArray &folder, const QByteArray &name, bool isFolder)
{
    // "report.txt" → "report" + ".txt"; ".bashrc", "notes." and folders keep the whole name.
    const qsizetype dot = isFolder ? -1 : name.lastIndexOf('.');
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QByteArray stem = hasExtension ? name.left(dot) : name;
    const QByteArray extension = hasExtension ? name.mid(dot) : QByteArray();
    for (int number = 1;; ++number) {
        const QByteArray mark =
            number == 1 ? QByteArray(" (restored)") : " (restored " + QByteArray::number(number) + ')';
        // A name at the length limit gives up the end of its stem, never the mark.
        QByteArray candidate =
            utf8Prefix(stem, qMax<qsizetype>(1, NAME_MAX - mark.size() - extension.size())) + mark + extension;
        if (!exists(joinedPath(folder, candidate)))
            return candidate;
    }
}

Outcome restore(const QString &record, const QByteArray &targetPath, const Options &options)
{
    Outcome outcome;
    outcome.target = targetPath;
    const std::optional<QByteArray> source = BackupRecords::itemPath(BackupRecords::folderPath(), record);
    if (!source) {
        outcome.reason = QStringLiteral("the backup's record is not a valid file name");
        return outcome;
    }
    const std::optional<ItemStat> sourceStat = statItem(*source);
    if (!sourceStat) {
        outcome.reason = QStringLiteral("the backup is missing from the backup folder");
        return outcome;
    }
    auto [folder, name] = split(targetPath);
    if (!targetPath.startsWith('/') || !isSinglePathComponent(name)) {
        outcome.reason = QStringLiteral("%1 is not a place to restore to").arg(displayPath(targetPath));
        return outcome;
    }
    if (options.makeParents && !exists(folder)) {
        if (const int error = makeFolders(folder); error != 0) {
            outcome.reason = QStringLiteral("the folder %1 could not be made: %2")
                                 .arg(displayPath(folder), errorText(error));
            return outcome;
        }
    }
    CopyOptions copyOptions;
    copyOptions.cancel = options.cancel;
    copyOptions.progress = options.progress;
    copyOptions.synchronous = true;
    copyOptions.testHook = options.testHook;
    // The name is taken by the copy itself (no replacing rename), so an item that appears
    // at the target meanwhile is never overwritten either.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (exists(joinedPath(folder, name))) {
            if (options.conflict == Conflict::Refuse) {
                outcome.status = Outcome::Status::Exists;
                outcome.target = joinedPath(folder, name);
                return outcome;
            }
            name = keepBothName(folder, name, sourceStat->type == ItemStat::Type::Directory);
        }
        const CopyUnderway underway(folder);
        const CopyResult result = copyItem(*source, folder, name, copyOptions);
        outcome.target = joinedPath(folder, name);
        if (result.ok) {
            outcome.status = Outcome::Status::Restored;
            lw_log_level(LogNotice, QStringLiteral("restored backup %@ to %@"), record,
                         displayPath(outcome.target));
            return outcome;
        }
        if (result.error == EEXIST)
            continue; // taken since the look: as above
        if (result.error == ECANCELED) {
            outcome.status = Outcome::Status::Cancelled;
            lw_log_level(LogNotice, QStringLiteral("restore of backup %@ cancelled"), record);
            return outcome;
        }
        outcome.reason = result.reason;
        return outcome;
    }
    outcome.status = Outcome::Status::Exists;
    return outcome;
}

Outcome restoreInPlace(const QString &record, const Options &options)
{
    const std::optional<BackupRecords::Origin> origin = BackupRecords::origin(record);
    Outcome outcome;
    if (!origin) {
        outcome.reason = QStringLiteral("where it was is not known");
        return outcome;
    }
    // Folders are never made where a disk that is not there would be mounted.
    if (!origin->disk.isEmpty() && !isMounted(origin->disk)) {
        outcome.target = origin->path;
        outcome.reason =
            QStringLiteral("the disk it was deleted from, %1, is not mounted").arg(displayPath(origin->disk));
        return outcome;
    }
    Options inPlace = options;
    inPlace.makeParents = true;
    return restore(record, origin->path, inPlace);
}

PutBackOutcome putBack(const QString &record, std::atomic<bool> *cancel)
{
    PutBackOutcome outcome;
    const std::optional<QByteArray> source = BackupRecords::itemPath(BackupRecords::folderPath(), record);
    if (!source || !statItem(*source)) {
        outcome.reason = source ? QStringLiteral("the backup is missing from the backup folder")
                                : QStringLiteral("the backup's record is not a valid file name");
        return outcome;
    }
    BackupRecords::Origin origin;
    if (const std::optional<BackupRecords::Origin> recorded = BackupRecords::origin(record)) {
        origin = *recorded;
    } else {
        origin.path = joinedPath(QFile::encodeName(StandardFolders::home()), restoredName(record));
        origin.deletionDate = BackupRecords::backupDates().value(record).toDateTime().toLocalTime();
        if (!origin.deletionDate.isValid())
            origin.deletionDate = QDateTime::currentDateTime();
    }
    // Back into the Trash it came from: that of its disk while the disk is there.
    QByteArray trash;
    QByteArray topDir;
    QString problem;
    if (!origin.disk.isEmpty() && isMounted(origin.disk)) {
        if (const std::optional<QByteArray> own =
                Trash::trashFolderForWriting(origin.disk, getuid(), &problem)) {
            trash = *own;
            topDir = origin.disk;
        }
    }
    if (trash.isEmpty()) {
        if (!StandardFolders::ensureTrashFolders()) {
            outcome.reason = QStringLiteral("the Trash cannot be made");
            return outcome;
        }
        trash = QFile::encodeName(StandardFolders::trashFolder());
    }
    const Trash::PutResult result = Trash::putIntoTrash(
        trash, origin.path, origin.deletionDate, [&](const QByteArray &target, QString *error) {
            const auto [folder, name] = split(target);
            // Marked before it appears, so no pass sees it unmarked.
            BackupRecords::markPutBack(markOf(folder, name), record);
            CopyOptions options;
            options.cancel = cancel;
            options.synchronous = true;
            const CopyUnderway underway(folder, name);
            const CopyResult copy = copyItem(*source, folder, name, options);
            if (!copy.ok) {
                BackupRecords::unmarkPutBack(markOf(folder, name));
                *error = copy.reason;
            }
            return copy.ok;
        });
    if (result.name.isEmpty()) {
        outcome.reason = result.error;
        return outcome;
    }
    outcome.trashName = result.name;
    lw_log_level(LogNotice, QStringLiteral("put backup %@ back into the Trash as %@"), record,
                 nameFromBytes(result.name));
    return outcome;
}

} // namespace Restoration
