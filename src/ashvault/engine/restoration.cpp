// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "restoration.h"

#include "backuppass.h"
#include "backuprecords.h"

#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/filesystem.h>
#include <platform/standardfolders.h>
#include <platform/trash.h>
#include <platform/userdefaults.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <platform/mounttable.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Restoration {
namespace {

// Restoration's reasons: marked with QT_TRANSLATE_NOOP("Restoration", …); those said in
// more than one place are named.
Reason because(const char *text, const QStringList &arguments = {})
{
    return Reason::because("Restoration", text, arguments);
}
const char *const kNotAFileName = QT_TRANSLATE_NOOP("Restoration", "the backup's record is not a valid file name");
const char *const kMissing = QT_TRANSLATE_NOOP("Restoration", "the backup is missing from the backup folder");
const char *const kFolderNotMade = QT_TRANSLATE_NOOP("Restoration", "the folder %1 could not be made: %2");
const char *const kDiskNotMounted =
    QT_TRANSLATE_NOOP("Restoration", "the disk it was deleted from, %1, is not mounted");

// The folder part and the name of an absolute path.
std::pair<QByteArray, QByteArray> split(const QByteArray &path) { return {folderOfPath(path), nameOfPath(path)}; }

// Makes the missing folders of an absolute path, as a shell's mkdir -p would; the
// error of the first that could not be made. *made counts those it made.
int makeFolders(const QByteArray &path, int *made)
{
    QByteArray sofar;
    for (const QByteArray &component : path.split('/')) {
        if (component.isEmpty())
            continue;
        sofar += '/' + component;
        if (::mkdir(sofar.constData(), 0777) == 0)
            ++*made;
        else if (errno != EEXIST)
            return errno;
    }
    struct stat st = {};
    if (::stat(path.constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// The put-back mark of an item: its path in the Trash, as record text.
QString markOf(const QByteArray &folder, const QByteArray &name) { return nameFromBytes(joinedPath(folder, name)); }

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

bool existsIn(int folderFd, const QByteArray &name)
{
    struct stat st = {};
    return ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Removes the folders a restore made for its copy, the last `made` of `folder`'s path,
// deepest first, as long as they are empty.
void removeMadeFolders(QByteArray folder, int made)
{
    for (int i = 0; i < made && ::rmdir(folder.constData()) == 0; ++i)
        folder = folderOfPath(folder);
}

// Beside the backups, while a copy is made into a folder elsewhere: a note naming the
// process and that folder. Should the process be killed meanwhile, the copy's unfinished
// item stays there under a hidden temporary name; the next start reads the note and
// removes it, and with it the folders the restore made above it (the last `made` of the
// folder's path) while they are empty. A copy into a Trash's "files" folder names its
// item too: its info file, written first, goes as well when the item never arrived.
const QByteArray kUnderwayPrefix = QByteArrayLiteral(".restore-underway-");

class CopyUnderway
{
public:
    explicit CopyUnderway(const QByteArray &folder, const QByteArray &trashedName = {}, int made = 0)
        : m_note(joinedPath(BackupRecords::folderPath(),
                            kUnderwayPrefix + uniqueTemporaryName().mid(partialCopyPrefix().size())))
    {
        const int fd = ::open(m_note.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return; // the copy goes ahead: only its clean-up after a crash is lost
        // Neither a path nor a name holds a NUL.
        QByteArray text = QByteArray::number(::getpid()) + '\n' + folder;
        if (!trashedName.isEmpty() || made > 0)
            text += '\0' + trashedName;
        if (made > 0)
            text += '\0' + QByteArray::number(made);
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

// Beside the backups, while put-backs of a batch wait for their names in a Trash's "files"
// folder: a note naming the process, that folder and each item's name there, added before
// its copy starts. Should the process be killed meanwhile, the next start removes the
// unfinished copies and the info files of the items that never arrived.
const QByteArray kPutBackUnderwayPrefix = QByteArrayLiteral(".putback-underway-");

class PutBackUnderway
{
public:
    explicit PutBackUnderway(const QByteArray &filesFolder)
        : m_note(joinedPath(BackupRecords::folderPath(),
                            kPutBackUnderwayPrefix + uniqueTemporaryName().mid(partialCopyPrefix().size())))
    {
        m_fd = ::open(m_note.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_APPEND, 0600);
        if (m_fd < 0)
            return; // the put-backs go ahead: only their clean-up after a crash is lost
        const QByteArray text = QByteArray::number(::getpid()) + '\n' + filesFolder + '\n';
        if (::write(m_fd, text.constData(), size_t(text.size())) != text.size())
            close();
        else
            ::fsync(m_fd);
    }
    ~PutBackUnderway()
    {
        close();
        ::unlink(m_note.constData());
    }
    PutBackUnderway(const PutBackUnderway &) = delete;
    PutBackUnderway &operator=(const PutBackUnderway &) = delete;
    // Neither a path nor a name holds a NUL.
    void add(const QByteArray &name)
    {
        const QByteArray text = name + '\0';
        if (m_fd >= 0 && ::write(m_fd, text.constData(), size_t(text.size())) != text.size())
            close();
    }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    QByteArray m_note;
    int m_fd = -1;
};

// What a put-back note left by a crash names: removed are the unfinished copies in the
// folder and the info files of the items that never arrived. False for a note of this very
// process (its put-backs are under way).
bool cleanUpPutBacks(int backupsFd, const QByteArray &name, int *removed)
{
    const int fd = ::openat(backupsFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    QByteArray text;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < (64 << 20);)
        text.append(buffer, got);
    ::close(fd);
    const QList<QByteArray> lines = text.split('\n');
    const qint64 pid = lines.value(0).toLongLong();
    const QByteArray folder = lines.value(1);
    if (pid == ::getpid())
        return false;
    if (lines.size() != 3 || pid <= 0 || !folder.startsWith('/') || !folder.endsWith("/files"))
        return true; // not written by this version: only the note goes
    *removed += removeLeftoverPartials(folder);
    const QByteArray infoFolder = folder.chopped(int(sizeof "files")) + "/info/";
    for (const QByteArray &item : lines.at(2).split('\0')) {
        struct stat st = {};
        if (isSinglePathComponent(item) && ::lstat(joinedPath(folder, item).constData(), &st) != 0 && errno == ENOENT)
            ::unlink((infoFolder + item + ".trashinfo").constData());
    }
    return true;
}

struct Note
{
    qint64 pid = 0;
    QByteArray folder;      // absolute
    QByteArray trashedName; // the item's name in a Trash's "files" folder, or empty
    int made = 0;           // folders the restore made: the folder and those above it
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
    bool madeRead = true;
    Note note{text.left(newline).toLongLong(), parts.at(0), parts.value(1),
              parts.size() > 2 ? parts.at(2).toInt(&madeRead) : 0};
    if (newline <= 0 || note.pid <= 0 || !note.folder.startsWith('/') || parts.size() > 3 || !madeRead ||
        note.made < 0 || note.made > note.folder.count('/') ||
        (!note.trashedName.isEmpty() && (!note.folder.endsWith("/files") || !isSinglePathComponent(note.trashedName))))
        return std::nullopt;
    return note;
}

} // namespace

std::optional<QByteArray> markedItem(const QString &mark)
{
    // The Trash folder's own bytes are its text's UTF-8; the name after it may hold escapes.
    for (qsizetype slash = mark.lastIndexOf(QLatin1Char('/')); slash > 0;
         slash = mark.lastIndexOf(QLatin1Char('/'), slash - 1)) {
        const std::optional<QByteArray> name = recordNameToComponent(mark.mid(slash + 1));
        if (!name)
            continue;
        const QByteArray folder = mark.left(slash).toUtf8();
        if (markOf(folder, *name) == mark && statItem(joinedPath(folder, *name)))
            return joinedPath(folder, *name);
    }
    return std::nullopt;
}

void removeInterruptedCopies()
{
    const QByteArray backups = BackupRecords::folderPath();
    const int backupsFd = ::open(backups.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backupsFd < 0)
        return;
    int removed = 0;
    for (const QByteArray &entry : folderEntryNames(backups).value_or(QList<QByteArray>())) {
        if (entry.startsWith(kPutBackUnderwayPrefix)) {
            if (cleanUpPutBacks(backupsFd, entry, &removed))
                ::unlinkat(backupsFd, entry.constData(), 0);
            continue;
        }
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
        if (note)
            removeMadeFolders(note->folder, note->made);
        ::unlinkat(backupsFd, entry.constData(), 0);
    }
    ::close(backupsFd);
    if (removed > 0)
        lw_log_level(LogNotice, QStringLiteral("removed %i unfinished copies left by an interrupted restore"), removed);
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

namespace {
template <typename Taken> QByteArray keepBothNameWhere(const QByteArray &name, bool isFolder, Taken taken)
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
        if (!taken(candidate))
            return candidate;
    }
}
} // namespace

QByteArray keepBothName(const QByteArray &folder, const QByteArray &name, bool isFolder)
{
    return keepBothNameWhere(name, isFolder,
                             [&](const QByteArray &candidate) { return exists(joinedPath(folder, candidate)); });
}

QByteArray keepBothName(int folderFd, const QByteArray &name, bool isFolder)
{
    return keepBothNameWhere(name, isFolder,
                             [&](const QByteArray &candidate) { return existsIn(folderFd, candidate); });
}

struct Batch::Folder
{
    FileDescriptor fd;
    QByteArray path;
    int made = 0;
    std::optional<CopyUnderway> underway;
    std::optional<PutBackUnderway> putBacks; // a Trash's "files" folder that put-backs wait in
};

struct Batch::Waiting
{
    QString record;
    std::shared_ptr<Folder> folder;
    QByteArray partialName;
    QByteArray name;
    bool isFolder = false;
    Conflict conflict = Conflict::Refuse;
    // A put-back: its info file and mark go when it cannot take its name.
    QByteArray infoPath = {};
    QString mark = {};
};

namespace {
constexpr size_t kBatchItems = 1000;
constexpr qint64 kBatchMilliseconds = 500;

// Where a restore writes: the folder, open, its path for people, and how many folders
// were made for it (the folder and those above it).
struct Place
{
    FileDescriptor folder;
    QByteArray path;
    int made = 0;
};

Outcome restoreInto(const QString &record, const QByteArray &source, bool isFolder, Place &place, QByteArray name,
                    const Options &options)
{
    Outcome outcome;
    CopyOptions copyOptions;
    copyOptions.cancel = options.cancel;
    copyOptions.progress = options.progress;
    copyOptions.synchronous = !options.batch;
    copyOptions.keepPartial = options.batch != nullptr;
    copyOptions.testHook = options.testHook;
    // In a batch, one note stands for all the copies into one folder.
    const std::shared_ptr<Batch::Folder> batchFolder =
        options.batch ? options.batch->folder(place.folder.get(), place.path, place.made) : nullptr;
    // The name is taken by the copy itself (no replacing rename), so an item that appears
    // at the target meanwhile is never overwritten either.
    for (int attempt = 0; attempt < 100; ++attempt) {
        outcome.target = joinedPath(place.path, name);
        if (existsIn(place.folder.get(), name)) {
            if (options.conflict == Conflict::Refuse) {
                outcome.status = Outcome::Status::Exists;
                break;
            }
            name = keepBothName(place.folder.get(), name, isFolder);
            outcome.target = joinedPath(place.path, name);
        }
        std::optional<CopyUnderway> underway;
        if (!batchFolder)
            underway.emplace(place.path, QByteArray(), place.made);
        const CopyResult result = copyItem(source, place.folder.get(), name, copyOptions);
        if (result.ok && batchFolder) {
            options.batch->add(std::unique_ptr<Batch::Waiting>(
                new Batch::Waiting{record, batchFolder, result.partialName, name, isFolder, options.conflict}));
            outcome.status = Outcome::Status::Waiting;
            return outcome;
        }
        if (result.ok) {
            outcome.status = Outcome::Status::Restored;
            lw_log_level(LogNotice, QStringLiteral("restored backup %@ to %@"), record, displayPath(outcome.target));
            return outcome;
        }
        if (result.error == EEXIST) {
            outcome.status = Outcome::Status::Exists;
            continue; // taken since the look: as above
        }
        if (result.error == ECANCELED) {
            outcome.status = Outcome::Status::Cancelled;
            lw_log_level(LogNotice, QStringLiteral("restore of backup %@ cancelled"), record);
        } else {
            outcome.status = Outcome::Status::Failed;
            outcome.reason = result.reason;
        }
        break;
    }
    if (!batchFolder)
        removeMadeFolders(place.path, place.made);
    return outcome;
}
} // namespace

namespace {
// Put-backs under way, from their first mark to their items' names: when each began, and
// when it ended (null while it runs). An ended one is kept a while for the passes that
// listed the Trash before its end.
QMutex g_underwayLock;
QList<std::pair<QDateTime, QDateTime>> g_underway;
constexpr qint64 kUnderwayKeptSeconds = 3600;

QDateTime beginUnderway()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QMutexLocker lock(&g_underwayLock);
    g_underway.removeIf(
        [&](const auto &span) { return span.second.isValid() && span.second.secsTo(now) > kUnderwayKeptSeconds; });
    g_underway.append({now, QDateTime()});
    return now;
}

void endUnderway(const QDateTime &began)
{
    QMutexLocker lock(&g_underwayLock);
    for (auto &span : g_underway)
        if (span.first == began && !span.second.isValid()) {
            span.second = QDateTime::currentDateTimeUtc();
            return;
        }
}

class Underway final
{
public:
    Underway() : m_began(beginUnderway()) {}
    ~Underway() { endUnderway(m_began); }
    Underway(const Underway &) = delete;
    Underway &operator=(const Underway &) = delete;

private:
    const QDateTime m_began;
};
} // namespace

QDateTime putBackMarksSettledBefore(const QDateTime &listedAt)
{
    QDateTime settled = listedAt;
    QMutexLocker lock(&g_underwayLock);
    for (const auto &span : std::as_const(g_underway))
        if ((!span.second.isValid() || span.second >= listedAt) && span.first < settled)
            settled = span.first;
    return settled;
}

Batch::Batch() : m_began(beginUnderway()) { m_since.start(); }

Batch::~Batch()
{
    flush();
    endUnderway(m_began);
}

bool Batch::isDue() const
{
    return m_waiting.size() >= kBatchItems || (!m_waiting.empty() && m_since.elapsed() >= kBatchMilliseconds);
}

std::shared_ptr<Batch::Folder> Batch::folder(int folderFd, const QByteArray &path, int made)
{
    struct stat wanted = {};
    if (::fstat(folderFd, &wanted) == 0) {
        for (const std::shared_ptr<Folder> &known : m_folders) {
            struct stat st = {};
            if (::fstat(known->fd.get(), &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
                return known;
        }
    }
    auto folder = std::make_shared<Folder>();
    folder->fd.reset(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    folder->path = path;
    folder->made = made;
    folder->underway.emplace(path, QByteArray(), made);
    m_folders.push_back(folder);
    return folder;
}

void Batch::add(std::unique_ptr<Waiting> waiting)
{
    if (m_waiting.empty())
        m_since.restart();
    m_waiting.push_back(std::move(waiting));
}

QList<Batch::Done> Batch::flush()
{
    QList<Done> done;
    // The data and entries of every copy reach the disk before any of them gets its
    // name: once per file system.
    QHash<dev_t, int> flushErrors;
    for (const std::shared_ptr<Folder> &folder : m_folders) {
        struct stat st = {};
        if (::fstat(folder->fd.get(), &st) == 0 && !flushErrors.contains(st.st_dev))
            flushErrors.insert(st.st_dev, ::syncfs(folder->fd.get()) == 0 ? 0 : errno);
    }
    // What each put-back is goes into its mark before the item takes its name, which keeps
    // it (inode, sizes and times), so no pass meets a finished put-back whose mark cannot
    // tell it from another item; one write of the store for the batch.
    QHash<QString, BackupRecords::Identity> putBackItems;
    for (const std::unique_ptr<Waiting> &waiting : m_waiting)
        if (!waiting->infoPath.isEmpty())
            if (const auto item = identityOf(joinedPath(waiting->folder->path, waiting->partialName)))
                putBackItems.insert(waiting->mark, *item);
    BackupRecords::notePutBackItems(putBackItems);
    // On the disk too: a crash after the names, within the store's second, would otherwise
    // leave items put back without their marks, to be backed up and put back once more.
    if (!putBackItems.isEmpty())
        userDefaults->synchronize();
    for (const std::unique_ptr<Waiting> &waiting : m_waiting) {
        const int folderFd = waiting->folder->fd.get();
        Outcome outcome;
        QByteArray name = waiting->name;
        struct stat st = {};
        int error = ::fstat(folderFd, &st) == 0 ? flushErrors.value(st.st_dev) : errno;
        bool renamed = false;
        for (int attempt = 0; error == 0 && !renamed && attempt < 100; ++attempt) {
            const int answer = renameNoReplace(folderFd, waiting->partialName, name, waiting->isFolder);
            if (answer == EEXIST && waiting->conflict == Conflict::KeepBoth)
                name = keepBothName(folderFd, name, waiting->isFolder); // taken: beside it, as asked
            else if (answer == 0)
                renamed = true;
            else
                error = answer;
        }
        if (!renamed && error == 0)
            error = EEXIST;
        outcome.target = joinedPath(waiting->folder->path, name);
        if (error == 0) {
            outcome.status = Outcome::Status::Restored;
            if (waiting->infoPath.isEmpty())
                lw_log_level(LogNotice, QStringLiteral("restored backup %@ to %@"), waiting->record,
                             displayPath(outcome.target));
            else
                lw_log_level(LogNotice, QStringLiteral("put backup %@ back into the Trash as %@"), waiting->record,
                             nameFromBytes(name));
        } else {
            outcome.status = error == EEXIST ? Outcome::Status::Exists : Outcome::Status::Failed;
            outcome.reason = because(QT_TRANSLATE_NOOP("Restoration", "%1 while restoring to %2"),
                                     {qt_error_string(error), displayPath(outcome.target)});
            removeItem(folderFd, waiting->partialName);
            if (!waiting->infoPath.isEmpty()) {
                ::unlink(waiting->infoPath.constData());
                BackupRecords::unmarkPutBack(waiting->mark);
            }
        }
        done << Done{waiting->record, outcome};
    }
    for (const std::shared_ptr<Folder> &folder : m_folders)
        ::fsync(folder->fd.get());
    m_waiting.clear();
    for (const std::shared_ptr<Folder> &folder : m_folders)
        removeMadeFolders(folder->path, folder->made); // those whose copies all failed
    m_folders.clear();
    m_since.restart();
    return done;
}

Outcome restore(const QString &record, const QByteArray &targetPath, const Options &options)
{
    Outcome outcome;
    outcome.target = targetPath;
    const std::optional<QByteArray> source = BackupRecords::itemPath(BackupRecords::folderPath(), record);
    if (!source) {
        outcome.reason = because(kNotAFileName);
        return outcome;
    }
    const std::optional<ItemStat> sourceStat = statItem(*source);
    if (!sourceStat) {
        outcome.reason = because(kMissing);
        return outcome;
    }
    const auto [folder, name] = split(targetPath);
    if (!targetPath.startsWith('/') || !isSinglePathComponent(name)) {
        outcome.reason =
            because(QT_TRANSLATE_NOOP("Restoration", "%1 is not a place to restore to"), {displayPath(targetPath)});
        return outcome;
    }
    Place place;
    place.path = folder;
    if (options.makeParents && !exists(folder)) {
        if (const int error = makeFolders(folder, &place.made); error != 0) {
            removeMadeFolders(folder, place.made);
            outcome.reason = because(kFolderNotMade, {displayPath(folder), qt_error_string(error)});
            return outcome;
        }
    }
    place.folder.reset(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!place.folder.isOpen()) {
        outcome.reason = because(QT_TRANSLATE_NOOP("Restoration", "%1 while copying to %2"),
                                 {qt_error_string(errno), displayPath(folder)});
        removeMadeFolders(folder, place.made);
        return outcome;
    }
    return restoreInto(record, *source, sourceStat->type == ItemStat::Type::Directory, place, name, options);
}

Outcome restoreInPlace(const QString &record, const Options &options)
{
    const std::optional<BackupRecords::Origin> origin = BackupRecords::origin(record);
    Outcome outcome;
    if (!origin) {
        outcome.reason = because(QT_TRANSLATE_NOOP("Restoration", "where it was is not known"));
        return outcome;
    }
    outcome.target = origin->path;
    if (origin->disk.isEmpty()) {
        Options inPlace = options;
        inPlace.makeParents = true;
        return restore(record, origin->path, inPlace);
    }
    // Folders are never made where a disk that is not there would be mounted.
    if (!isMounted(origin->disk)) {
        outcome.reason = because(kDiskNotMounted, {displayPath(origin->disk)});
        return outcome;
    }
    const std::optional<QByteArray> source = BackupRecords::itemPath(BackupRecords::folderPath(), record);
    const std::optional<ItemStat> sourceStat = source ? statItem(*source) : std::nullopt;
    if (!sourceStat) {
        outcome.reason = because(source ? kMissing : kNotAFileName);
        return outcome;
    }
    // Beneath the disk's top folder, whatever links its writer put on the way.
    QByteArray top = origin->disk;
    while (top.size() > 1 && top.endsWith('/'))
        top.chop(1);
    const QByteArray relative = origin->path.mid(top.size() + 1);
    const QByteArray name = nameOfPath(relative);
    const QByteArray relativeFolder = relative.chopped(name.size()); // with its final "/", or empty
    if (!origin->path.startsWith(top + '/') || !isSinglePathComponent(name)) {
        outcome.reason = because(QT_TRANSLATE_NOOP("Restoration", "%1 is not a place on the disk %2"),
                                 {displayPath(origin->path), displayPath(origin->disk)});
        return outcome;
    }
    const FileDescriptor topFd(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Place place;
    place.path = folderOfPath(origin->path);
    if (topFd.isOpen())
        place.folder.reset(openFolderBeneath(topFd.get(), relativeFolder.chopped(relativeFolder.isEmpty() ? 0 : 1),
                                             true, &place.made));
    if (!place.folder.isOpen()) {
        const int error = errno;
        outcome.reason =
            error == EXDEV || error == ELOOP
                ? because(QT_TRANSLATE_NOOP("Restoration",
                                            "the way to %1 leaves the disk %2 through a link; nothing is restored "
                                            "there (the backup stays: restore it into a folder of your choice)"),
                          {displayPath(origin->path), displayPath(origin->disk)})
                : because(kFolderNotMade, {displayPath(place.path), qt_error_string(error)});
        lw_log_level(LogWarning, QStringLiteral("Warning: did not restore backup %@: %@"), record,
                     outcome.reason.english());
        return outcome;
    }
    return restoreInto(record, *source, sourceStat->type == ItemStat::Type::Directory, place, name, options);
}

PutBackOutcome putBack(const QString &record, std::atomic<bool> *cancel, bool intoItsOwnTrash, Batch *batch)
{
    const Underway underway;
    PutBackOutcome outcome;
    const std::optional<QByteArray> source = BackupRecords::itemPath(BackupRecords::folderPath(), record);
    const std::optional<ItemStat> sourceStat = source ? statItem(*source) : std::nullopt;
    if (!sourceStat) {
        outcome.reason = because(source ? kMissing : kNotAFileName);
        return outcome;
    }
    const bool isFolder = sourceStat->type == ItemStat::Type::Directory;
    BackupRecords::Origin origin;
    if (const std::optional<BackupRecords::Origin> recorded = BackupRecords::origin(record)) {
        origin = *recorded;
    } else {
        origin.path = joinedPath(QFile::encodeName(StandardFolders::home()), restoredName(record));
        origin.deletionDate = BackupRecords::backupDates().value(record).toDateTime().toLocalTime();
        if (!origin.deletionDate.isValid())
            origin.deletionDate = QDateTime::currentDateTime();
    }
    // Back into the Trash it came from: that of its disk while the disk is there, found
    // beneath the disk's top folder.
    QByteArray trash;
    FileDescriptor trashFd;
    Reason problem;
    if (!origin.disk.isEmpty() && isMounted(origin.disk)) {
        if (const std::optional<QByteArray> own = Trash::trashFolderForWriting(origin.disk, getuid(), &problem)) {
            const FileDescriptor topFd(::open(origin.disk.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (topFd.isOpen() && own->startsWith(origin.disk + '/'))
                trashFd.reset(openFolderBeneath(topFd.get(), own->mid(origin.disk.size() + 1)));
            if (trashFd.isOpen())
                trash = *own;
        }
    }
    if (trash.isEmpty() && !origin.disk.isEmpty() && intoItsOwnTrash) {
        outcome.reason = !isMounted(origin.disk) ? because(kDiskNotMounted, {displayPath(origin.disk)})
                         : problem.isEmpty()
                             ? because(QT_TRANSLATE_NOOP("Restoration", "the Trash of the disk %1 cannot be opened"),
                                       {displayPath(origin.disk)})
                             : problem;
        return outcome;
    }
    if (trash.isEmpty()) {
        if (!StandardFolders::ensureTrashFolders()) {
            outcome.reason = because(QT_TRANSLATE_NOOP("Restoration", "the Trash cannot be made"));
            return outcome;
        }
        trash = QFile::encodeName(StandardFolders::trashFolder());
        trashFd.reset(::open(trash.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!trashFd.isOpen()) {
            outcome.reason =
                because(QT_TRANSLATE_NOOP("Restoration", "the Trash cannot be opened: %1"), {qt_error_string(errno)});
            return outcome;
        }
    }
    Reason copyFailure; // the copy's own words, when it was the copy that failed
    // A batch syncs each disk, its info files included, before its items take their names.
    const bool syncInfo = batch == nullptr;
    // Each name is noted before its info file claims it, so that the clean-up after a crash
    // also finds an info file left without its item.
    const QByteArray filesFolder = joinedPath(trash, "files");
    std::optional<CopyUnderway> note; // a put-back on its own
    const auto claiming = [&](int filesFd, const QByteArray &name) {
        if (!batch) {
            note.reset();
            note.emplace(filesFolder, name);
            return;
        }
        const std::shared_ptr<Batch::Folder> waitIn = batch->folder(filesFd, filesFolder, 0);
        if (!waitIn->putBacks)
            waitIn->putBacks.emplace(filesFolder);
        waitIn->putBacks->add(name);
    };
    const Trash::PutResult result = Trash::putIntoTrash(
        trashFd.get(), trash, origin.path, origin.deletionDate,
        [&](int filesFd, const QByteArray &name, const QByteArray &target, QString *error) {
            const QByteArray folder = folderOfPath(target);
            // Marked before it appears, so no pass sees it unmarked.
            const QString mark = markOf(folder, name);
            BackupRecords::markPutBack(mark, record);
            CopyOptions options;
            options.cancel = cancel;
            CopyResult copy;
            if (batch) {
                // It waits under a hidden name for the batch's one flush.
                const std::shared_ptr<Batch::Folder> waitIn = batch->folder(filesFd, folder, 0); // noted when claimed
                options.keepPartial = true;
                copy = copyItem(*source, filesFd, name, options);
                if (copy.ok)
                    batch->add(std::unique_ptr<Batch::Waiting>(
                        new Batch::Waiting{record, waitIn, copy.partialName, name, isFolder, Conflict::Refuse,
                                           joinedPath(folderOfPath(folder) + "/info", name + ".trashinfo"), mark}));
            } else {
                options.synchronous = true;
                copy = copyItem(*source, filesFd, name, options);
                if (copy.ok)
                    if (const auto item = identityOf(joinedPath(folder, name)))
                        BackupRecords::notePutBackItems({{mark, *item}});
            }
            if (!copy.ok) {
                BackupRecords::unmarkPutBack(mark);
                copyFailure = copy.reason;
                *error = copy.reason.english();
            }
            return copy.ok;
        },
        {}, syncInfo, claiming);
    if (result.name.isEmpty()) {
        outcome.reason = copyFailure.isEmpty() ? result.error : copyFailure;
        return outcome;
    }
    outcome.trashName = result.name;
    outcome.waiting = batch != nullptr;
    if (!batch)
        lw_log_level(LogNotice, QStringLiteral("put backup %@ back into the Trash as %@"), record,
                     nameFromBytes(result.name));
    return outcome;
}

} // namespace Restoration
