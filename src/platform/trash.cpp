// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "trash.h"

#include "platformlog.h"

#include <QDate>
#include <QTime>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Trash {
namespace {
// Puts items into freedesktop trash folders and reads back the info files that tell where an item
// came from and when. On the way in, putIntoTrash() checks path and folders, claims a free name by
// creating its info file, and then calls the Placer that brings the item into files/. On the way
// out, readInfo() opens the info file without following a link and parseInfo() takes it apart with
// decodePath(), checkedPath() and parseDate(). trashFoldersOfTopDir() and trashFolderForWriting()
// pick a disk's folders and accept just real ones owned by the given user. Paths stay raw bytes;
// printable() prepares them for messages.
constexpr char kInfoSuffix[] = ".trashinfo";
constexpr char kGroup[] = "[Trash Info]";
// infoText() writes this shape and parseDate() checks for the same one in kShape, so the two must
// change together.
constexpr char kDateFormat[] = "yyyy-MM-ddTHH:mm:ss";

// Owns one descriptor and closes it on whichever return is taken. -1 means nothing is held, so the
// result of a failed open can be stored directly and tested with get(). Copying is off because two
// owners would close the same number twice.
class FdGuard
{
public:
    explicit FdGuard(int fd = -1) : m_fd(fd) {}
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    ~FdGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now; false (errno set) when close reports an error.
    bool close()
    {
        // The member is emptied before closing, so neither the destructor nor a second call closes
        // the number again, when it may already belong to another file. A second call answers
        // true.
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Bytes for a log line: printable ASCII as it is, everything else as \xNN, so a
// hostile name cannot forge lines or hide itself.
QString printable(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped as well, as \x5c; otherwise a name that holds the four
        // characters \x0a would look the same as one with a real newline.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Lets through a single path component, so that joining it to a folder or opening it below one
// cannot lead out of that folder.
bool isItemName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

// Spelled out as ASCII ranges so that the locale has no say, as it would with isalnum(). Bytes
// from 0x80 up match nothing here and are therefore escaped.
bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("-_.!~*'()", c) != nullptr;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<QDateTime> parseDate(const QByteArray &value)
{
    // Exactly YYYY-MM-DDThh:mm:ss.
    static constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd";
    if (value.size() != qsizetype(sizeof kShape - 1))
        return std::nullopt;
    // The shape is checked before any number is read because toInt() also takes signs and blanks:
    // "+026" would otherwise pass as the year 26.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const bool digit = value.at(i) >= '0' && value.at(i) <= '9';
        if (kShape[i] == 'd' ? !digit : value.at(i) != kShape[i])
            return std::nullopt;
    }
    const auto number = [&](qsizetype from, qsizetype length) { return value.mid(from, length).toInt(); };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The text carries no time zone, so it is read as local time, which is also how infoText()
    // writes it.
    QDateTime result(date, time, Qt::LocalTime);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

// Reads at most `limit` + 1 bytes, so a file that grew past the limit is noticed.
std::optional<QByteArray> readLimited(int fd, qint64 limit)
{
    // The buffer starts uninitialized; the truncate() at the end cuts off whatever read() did not
    // fill. A result of limit + 1 bytes tells the caller that the file is too long.
    QByteArray data(limit + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < data.size()) {
        // read() may deliver less than asked for, so the loop goes on until the buffer is full or
        // the file ends.
        const ssize_t got = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    data.truncate(filled);
    return data;
}

// The name `base` or its numbered form: "report.txt", "report.2.txt", "report.3.txt".
QByteArray numberedName(const QByteArray &base, int number)
{
    if (number <= 1)
        return base;
    // The number goes before the last dot, so "a.tar.gz" becomes "a.tar.2.gz". A dot in first
    // place does not start an extension: ".profile" becomes ".profile.2".
    const qsizetype dot = base.lastIndexOf('.');
    const QByteArray suffix = '.' + QByteArray::number(number);
    return dot > 0 ? base.left(dot) + suffix + base.mid(dot) : base + suffix;
}

// The original's last component, short enough that a numbered name and the info
// suffix still fit in a file name; never cut inside a character. Only a lead byte at most
// three bytes back starts a character the cut would split: stray continuation bytes are
// no character and are cut like any other byte (a name of them never shrinks to nothing).
QByteArray trashNameBase(const QByteArray &originalPath)
{
    QByteArray base = originalPath.mid(originalPath.lastIndexOf('/') + 1);
    // With a NAME_MAX of 255 and the 10 bytes of ".trashinfo" this leaves 255 - 10 - 8 = 237. The
    // 8 spare bytes hold the number; the longest that putIntoTrash() tries, ".10000", takes 6.
    constexpr qsizetype kRoom = NAME_MAX - qsizetype(sizeof kInfoSuffix - 1) - 8;
    if (base.size() > kRoom) {
        const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(base.at(i)); };
        qsizetype start = kRoom;
        // `start` begins at the first byte to be cut off and walks back over continuation bytes to
        // the lead byte. Say a three-byte character begins at 236: byte 237 is a continuation,
        // start becomes 236, and 236 + 3 = 239 lies past 237, so the name is cut to 236 bytes. If
        // byte 237 is itself a lead byte, start stays at 237 and the cut already falls between
        // characters.
        while (start > 0 && kRoom - start < 3 && (byte(start) & 0xC0) == 0x80)
            --start;
        const unsigned char lead = byte(start);
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const bool splitsCharacter = start < kRoom && start + length > kRoom;
        base.truncate(splitsCharacter ? start : kRoom);
    }
    return base;
}

// An existing entry counts as success whatever it is, even a file or a link. The callers find out
// afterwards, by isOwnTrash() or by opening it as a directory.
bool makeFolder(const QByteArray &path) { return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST; }

// Whether the folder at `path` may be used: a real folder (not a link) that `rule`
// (empty: nothing to say against it) accepts. An absent one is passed over quietly,
// an unusable one with a log line naming it `what`.
template <typename Rule> bool isUsableFolder(const QByteArray &path, const char *what, Rule rule)
{
    struct stat st = {};
    // lstat() looks at the link itself, where stat() would describe its target and the link test
    // below could never match.
    if (::lstat(path.constData(), &st) != 0)
        return false;
    // The rule is consulted last, so it can count on `st` describing a real folder.
    const QString problem = S_ISLNK(st.st_mode)    ? QStringLiteral("it is a symbolic link")
                            : !S_ISDIR(st.st_mode) ? QStringLiteral("it is not a folder")
                                                   : rule(st);
    if (problem.isEmpty())
        return true;
    platformLog(4, QStringLiteral("Warning: ignored the %1 %2: %3").arg(QLatin1String(what), printable(path), problem));
    return false;
}

// A trash folder of the user's own.
bool isOwnFolder(const QByteArray &path, uid_t uid)
{
    return isUsableFolder(path, "trash folder", [uid](const struct stat &st) {
        return st.st_uid != uid ? QStringLiteral("it belongs to another user") : QString();
    });
}

// A trash folder of the user's own, with its "files" and "info" fit for use.
bool isOwnTrash(const QByteArray &path, uid_t uid)
{
    return isOwnFolder(path, uid) && trashContentsAreUsable(path, uid);
}

// "topDir/.Trash", which may hold the users' trash folders.
bool sharedTrashIsValid(const QByteArray &shared)
{
    // Several users make their folders in here. The sticky bit is what stops one of them from
    // renaming or removing another's, so a shared folder without it is not used.
    return isUsableFolder(shared, "shared trash folder", [](const struct stat &st) {
        return !(st.st_mode & S_ISVTX) ? QStringLiteral("it does not have the sticky bit") : QString();
    });
}
} // namespace

namespace {
// What makes the contents of the trash folder open at `trashFd` unfit for the user
// `uid`; empty when nothing does.
QString contentsProblem(int trashFd, uid_t uid)
{
    // The trash folder's own device number is needed to compare with those of its two subfolders.
    struct stat top = {};
    if (::fstat(trashFd, &top) != 0)
        return QStringLiteral("it cannot be examined: %1").arg(errorText(errno));
    for (const char *name : {"files", "info"}) {
        struct stat st = {};
        if (::fstatat(trashFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue; // made with the first item trashed there
            return QStringLiteral("its \"%1\" folder cannot be examined: %2")
                .arg(QLatin1String(name), errorText(errno));
        }
        // The last test keeps files/ and info/ on the file system of the trash folder: a rename
        // cannot cross to another one, so a separate mount in their place would make moves into
        // the trash fail.
        const QString problem = S_ISLNK(st.st_mode)       ? QStringLiteral("is a symbolic link")
                                : !S_ISDIR(st.st_mode)    ? QStringLiteral("is not a folder")
                                : st.st_uid != uid        ? QStringLiteral("belongs to another user")
                                : st.st_dev != top.st_dev ? QStringLiteral("is on another disk")
                                                          : QString();
        if (!problem.isEmpty())
            return QStringLiteral("its \"%1\" folder %2").arg(QLatin1String(name), problem);
    }
    return {};
}
} // namespace

bool trashContentsAreUsable(const QByteArray &trash, uid_t uid)
{
    // The checks go through this descriptor, so they all concern one folder even if the path is
    // renamed meanwhile. A folder that cannot be opened is turned down without a log line.
    const FdGuard folder(::open(trash.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return false;
    const QString problem = contentsProblem(folder.get(), uid);
    if (!problem.isEmpty())
        platformLog(4, QStringLiteral("Warning: ignored the trash folder %1: %2").arg(printable(trash), problem));
    return problem.isEmpty();
}

// Gives the absolute path without doubled or trailing slashes: "docs//a/" with the top folder
// "/mnt/usb/" becomes "/mnt/usb/docs/a". An absolute `path` does not use topDir at all. On
// nullopt, *problem says why; on success it is left alone.
std::optional<QByteArray> checkedPath(const QByteArray &path, const QByteArray &topDir, QString *problem)
{
    QByteArray result;
    if (!path.startsWith('/')) {
        if (topDir.isEmpty()) {
            *problem = QStringLiteral("its Path is relative, which the home trash does not allow");
            return std::nullopt;
        }
        if (!topDir.startsWith('/')) {
            *problem = QStringLiteral("the disk's top folder is not an absolute path");
            return std::nullopt;
        }
        result = topDir;
        // A top folder of "/" shrinks to nothing here, and the loop below puts the slash back in
        // front of each component.
        while (result.endsWith('/'))
            result.chop(1);
    }
    qsizetype components = 0;
    for (const QByteArray &component : path.split('/')) {
        if (component.isEmpty())
            continue;
        // Dot components are refused, not resolved, so a relative path cannot climb out of the top
        // folder.
        if (component == "." || component == "..") {
            *problem = QStringLiteral("its Path has a \"%1\" component").arg(QString::fromLatin1(component));
            return std::nullopt;
        }
        result += '/' + component;
        ++components;
    }
    // Without this, an empty relative path would come out as the top folder itself.
    if (components == 0) {
        *problem = QStringLiteral("its Path names no item");
        return std::nullopt;
    }
    return result;
}

// Works byte by byte and keeps slashes, so no character set is assumed: a space becomes %20 and a
// UTF-8 "é" becomes %C3%A9. The percent sign is not unreserved and turns into %25, which lets
// decodePath() restore the exact bytes.
QByteArray encodePath(const QByteArray &path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        if (c == '/' || isUnreserved(c)) {
            encoded += c;
        } else {
            // A plain char may be negative from 0x80 up, and would then index kHex out of range.
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

std::optional<QByteArray> decodePath(const QByteArray &value)
{
    QByteArray decoded;
    decoded.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value.at(i));
        if (byte < 0x20 || byte == 0x7f)
            return std::nullopt; // writers escape these
        if (byte != '%') {
            decoded += char(byte);
            continue;
        }
        // Both digits must lie inside the value; a missing or wrong one gives -1 and refuses the
        // whole value. "%2F" gives 2 * 16 + 15 = 47, the slash. %00 is refused because a NUL would
        // end the path early in system calls.
        const int high = i + 2 < value.size() ? hexValue(value.at(i + 1)) : -1;
        const int low = i + 2 < value.size() ? hexValue(value.at(i + 2)) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        decoded += char(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Goes through the lines once, collecting the two raw values, and decodes them after the loop.
// *problem is set whenever the result is nullopt. Inside the group, keys other than Path and
// DeletionDate are skipped, but a line without "=" refuses the file.
std::optional<Info> parseInfo(const QByteArray &contents, const QByteArray &topDir, QString *problem)
{
    const auto fail = [&](const QString &why) -> std::optional<Info> {
        *problem = why;
        return std::nullopt;
    };
    if (contents.contains('\0'))
        return fail(QStringLiteral("it holds a NUL byte"));
    bool seenGroup = false;
    bool inGroup = false;
    // The optionals tell a missing key from an empty value: "Path=" counts as given and is refused
    // later because it names no item.
    std::optional<QByteArray> pathValue;
    std::optional<QByteArray> dateValue;
    for (QByteArray line : contents.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[')) {
            if (trimmed == kGroup) {
                if (seenGroup)
                    return fail(QStringLiteral("it has two [Trash Info] groups"));
                seenGroup = inGroup = true;
            } else if (!seenGroup) {
                return fail(QStringLiteral("it does not begin with the [Trash Info] group"));
            } else {
                inGroup = false; // another group: not ours to read
            }
            continue;
        }
        if (!seenGroup)
            return fail(QStringLiteral("it does not begin with the [Trash Info] group"));
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            return fail(QStringLiteral("a line of it is not a key and a value"));
        const QByteArray key = line.left(equals).trimmed();
        // Taken from the untrimmed line, since blanks at the end may belong to the file name. Only
        // those after the equals sign are dropped.
        QByteArray value = line.mid(equals + 1);
        while (value.startsWith(' ') || value.startsWith('\t'))
            value.remove(0, 1);
        std::optional<QByteArray> *slot = key == "Path" ? &pathValue : key == "DeletionDate" ? &dateValue : nullptr;
        if (!slot)
            continue;
        if (*slot)
            return fail(QStringLiteral("it gives %1 twice").arg(QString::fromLatin1(key)));
        *slot = value;
    }
    if (!seenGroup)
        return fail(QStringLiteral("it has no [Trash Info] group"));
    if (!pathValue)
        return fail(QStringLiteral("it has no Path"));
    if (!dateValue)
        return fail(QStringLiteral("it has no DeletionDate"));
    // Unescaping has to come before checkedPath(), otherwise "%2E%2E" would slip past its test for
    // "..".
    const std::optional<QByteArray> decoded = decodePath(*pathValue);
    if (!decoded)
        return fail(QStringLiteral("its Path is not validly escaped"));
    std::optional<QByteArray> path = checkedPath(*decoded, topDir, problem);
    if (!path)
        return std::nullopt;
    const std::optional<QDateTime> date = parseDate(dateValue->trimmed());
    // The text is cut to 64 bytes so that an overlong value does not fill the log.
    if (!date)
        return fail(QStringLiteral("its DeletionDate \"%1\" is not a date").arg(printable(dateValue->left(64))));
    return Info{*path, *date};
}

// An info folder or file that does not exist gives nullopt silently; the other failures are logged
// with the file's path. The steps run from name to folder, file and contents, and later ones count
// on the earlier.
std::optional<Info> readInfo(const QByteArray &trash, const QByteArray &itemName, const QByteArray &topDir)
{
    const QByteArray infoFolder = joined(trash, "info");
    const QByteArray shown = joined(infoFolder, itemName + kInfoSuffix);
    const auto refuse = [&](const QString &why) -> std::optional<Info> {
        platformLog(4, QStringLiteral("Warning: ignored the trash info file %1: %2").arg(printable(shown), why));
        return std::nullopt;
    };
    if (!isItemName(itemName))
        return refuse(QStringLiteral("the item's name is not a single file name"));
    const QByteArray infoName = itemName + kInfoSuffix;
    if (infoName.size() > NAME_MAX)
        return refuse(QStringLiteral("the name is too long"));
    // O_NOFOLLOW refuses a link in place of info/, and the file is then opened relative to this
    // descriptor, so swapping the folder afterwards has no effect.
    const FdGuard folder(::open(infoFolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        return errno == ENOENT ? std::nullopt
                               : refuse(QStringLiteral("its folder cannot be opened: %1").arg(errorText(errno)));
    // Non-blocking: a FIFO put there must not hang the reader; it is refused below.
    const FdGuard file(
        ::openat(folder.get(), infoName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT)
            return std::nullopt; // not written yet, or never: no info to use
        return refuse(errno == ELOOP ? QStringLiteral("it is a symbolic link")
                                     : QStringLiteral("it cannot be opened: %1").arg(errorText(errno)));
    }
    // Type and size are asked of the open descriptor, not of the name, so they describe the very
    // file that is read below.
    struct stat st = {};
    if (::fstat(file.get(), &st) != 0)
        return refuse(QStringLiteral("it cannot be examined: %1").arg(errorText(errno)));
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral("it is not a regular file"));
    if (st.st_size > kMaxInfoFileSize)
        return refuse(QStringLiteral("it is larger than %1 bytes").arg(kMaxInfoFileSize));
    const std::optional<QByteArray> contents = readLimited(file.get(), kMaxInfoFileSize);
    if (!contents)
        return refuse(QStringLiteral("it cannot be read: %1").arg(errorText(errno)));
    // Tested again after reading, because the file may have grown since fstat().
    if (contents->size() > kMaxInfoFileSize)
        return refuse(QStringLiteral("it is larger than %1 bytes").arg(kMaxInfoFileSize));
    QString problem;
    std::optional<Info> info = parseInfo(*contents, topDir, &problem);
    if (!info)
        return refuse(problem);
    return info;
}

// Builds the text that parseInfo() reads back. With the top folder "/mnt/usb", the item
// "/mnt/usb/docs/a b.txt" gets the line "Path=docs/a%20b.txt". With an empty topDir, or for an
// item that is not below it, the path stays absolute.
QByteArray infoText(const QByteArray &originalPath, const QDateTime &deletionDate, const QByteArray &topDir)
{
    QByteArray path = originalPath;
    if (!topDir.isEmpty()) {
        // Below the disk's top folder: relative, so the entry stays right wherever the
        // disk is mounted.
        QByteArray top = topDir;
        while (top.endsWith('/'))
            top.chop(1);
        // The added slash keeps "/mnt/usb2/x" from being taken for something below "/mnt/usb".
        if (path.startsWith(top + '/'))
            path = path.mid(top.size() + 1);
    }
    return QByteArray(kGroup) + "\nPath=" + encodePath(path) +
           "\nDeletionDate=" + deletionDate.toLocalTime().toString(QLatin1String(kDateFormat)).toLatin1() + '\n';
}

PutResult putIntoTrash(const QByteArray &trash, const QByteArray &originalPath, const QDateTime &deletionDate,
                       const Placer &place, const QByteArray &topDir)
{
    // Makes the trash folder itself if needed, but not its parents. If mkdir fails, the guard
    // holds -1 and errno still has the reason for the message.
    const FdGuard folder(makeFolder(trash) ? ::open(trash.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    if (folder.get() < 0)
        return PutResult{QByteArray(),
                         Reason::because("Trash", QT_TRANSLATE_NOOP("Trash", "could not put %1 into the Trash %2: %3"),
                                         {printable(originalPath), printable(trash), errorText(errno)})};
    return putIntoTrash(folder.get(), trash, originalPath, deletionDate, place, topDir);
}

// On success the result carries the name the item got in files/, on failure an empty name and a
// reason. trashFd is borrowed and stays open. Once an info file is created, the failing exits
// remove it again, so that no info is left for an item that never arrived.
PutResult putIntoTrash(int trashFd, const QByteArray &trash, const QByteArray &originalPath,
                       const QDateTime &deletionDate, const Placer &place, const QByteArray &topDir, bool syncInfo,
                       const Claimer &claiming)
{
    // Each a whole sentence, the item and the Trash its first two fill-ins.
    const auto failure = [&](const char *text, const QStringList &details = {}) {
        return PutResult{
            QByteArray(),
            Reason::because("Trash", text, QStringList{printable(originalPath), printable(trash)} + details)};
    };
    QString problem;
    // checkedPath() gets no top folder here, so a relative path cannot pass. `problem` is filled
    // only when that call ran and refused, which decides between the two messages.
    if (originalPath.contains('\0') || !originalPath.startsWith('/') || !checkedPath(originalPath, {}, &problem))
        return problem.isEmpty()
                   ? failure(QT_TRANSLATE_NOOP("Trash", "could not put %1 into the Trash %2: its original path is not "
                                                        "absolute"))
                   : failure(QT_TRANSLATE_NOOP("Trash", "could not put %1 into the Trash %2: %3"), {problem});
    if (!deletionDate.isValid())
        return failure(
            QT_TRANSLATE_NOOP("Trash", "could not put %1 into the Trash %2: its deletion date is not valid"));
    const QByteArray filesPath = joined(trash, "files");
    for (const char *folder : {"files", "info"})
        if (::mkdirat(trashFd, folder, 0700) != 0 && errno != EEXIST)
            return failure(QT_TRANSLATE_NOOP("Trash", "could not put %1 into the Trash %2: cannot make its "
                                                      "folder %3: %4"),
                           {QString::fromLatin1(folder), errorText(errno)});
    // Looked at after mkdirat(), because EEXIST says nothing about what stands there. The
    // effective user id is the one that new files and folders are created under.
    if (const QString problem = contentsProblem(trashFd, ::geteuid()); !problem.isEmpty())
        return failure(QT_TRANSLATE_NOOP("Trash", "could not put %1 into the Trash %2: %3"), {problem});
    // O_NOFOLLOW once more, in case a link took the place of a folder since the check. From here
    // on names are resolved below these two descriptors.
    const FdGuard files(::openat(trashFd, "files", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const FdGuard infos(::openat(trashFd, "info", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (files.get() < 0 || infos.get() < 0)
        return failure(QT_TRANSLATE_NOOP("Trash", "could not put %1 into the Trash %2: cannot open its folders: %3"),
                       {errorText(errno)});

    const QByteArray text = infoText(originalPath, deletionDate, topDir);
    const QByteArray base = trashNameBase(originalPath);
    constexpr int kMostTries = 10000;
    // If "report.txt" is taken, "report.2.txt" is next. The limit keeps a crowded trash from
    // holding the caller forever.
    for (int number = 1; number <= kMostTries; ++number) {
        const QByteArray name = numberedName(base, number);
        const QByteArray infoName = name + kInfoSuffix;
        // Called before the name is secured, so it also hears of names that turn out to be taken.
        if (claiming)
            claiming(files.get(), name);
        // The info file claims the name: whoever creates it first owns it.
        FdGuard info(
            ::openat(infos.get(), infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (info.get() < 0) {
            if (errno == EEXIST)
                continue;
            return failure(
                QT_TRANSLATE_NOOP("Trash", "could not put %1 into the Trash %2: cannot create its info file: %3"),
                {errorText(errno)});
        }
        const auto dropInfo = [&] { ::unlinkat(infos.get(), infoName.constData(), 0); };
        struct stat st = {};
        // Any answer but a clear "not there" counts as taken, errors included. The info file was
        // just created by this call, so removing it harms no other entry.
        if (::fstatat(files.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
            info.close();
            dropInfo(); // an item without info holds the name in files/
            continue;
        }
        qsizetype written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(info.get(), text.constData() + written, size_t(text.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += n;
        }
        // Evaluated left to right: after a short write neither fsync() nor close() runs. Closing
        // belongs to the test because some file systems report a failed write only then.
        if (written < text.size() || (syncInfo && ::fsync(info.get()) != 0) || !info.close()) {
            // Saved first, since closing and unlinking may overwrite errno. The close() that
            // follows does nothing if the one in the condition already ran.
            const int error = errno;
            info.close();
            dropInfo();
            return failure(
                QT_TRANSLATE_NOOP("Trash", "could not put %1 into the Trash %2: cannot write its info file: %3"),
                {errorText(error)});
        }
        QString placeError;
        // By now the info file is complete and closed, so an item that appears in files/ already
        // has its origin on record. The text in placeError ends up in the reason.
        if (!place(files.get(), name, joined(filesPath, name), &placeError)) {
            dropInfo();
            return failure(QT_TRANSLATE_NOOP("Trash", "could not put %1 into the Trash %2: %3"), {placeError});
        }
        return PutResult{name, Reason()};
    }
    return failure(QT_TRANSLATE_NOOP("Trash", "could not put %1 into the Trash %2: no name is free there"));
}

// The returned function keeps its own copy of the path, so it may be called after the argument is
// gone. It only renames: an item on another file system fails with EXDEV and stays where it is.
Placer moveItem(const QByteArray &item)
{
    return [item](int filesFd, const QByteArray &name, const QByteArray &, QString *error) {
        if (::renameat2(AT_FDCWD, item.constData(), filesFd, name.constData(), RENAME_NOREPLACE) == 0)
            return true;
        int code = errno;
        // EINVAL is also the answer to moving a folder into itself; the plain rename below then
        // fails in the same way, so the error still reaches the caller.
        if (code == EINVAL || code == ENOSYS) {
            // The file system cannot refuse to replace: look first.
            struct stat st = {};
            if (::fstatat(filesFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                code = EEXIST;
            else if (::renameat(AT_FDCWD, item.constData(), filesFd, name.constData()) == 0)
                return true;
            else
                code = errno;
        }
        *error = QStringLiteral("cannot move %1 there: %2").arg(printable(item), errorText(code));
        return false;
    };
}

// Lists the existing folders fit for use and creates none. For user 1000 on /mnt/usb these are
// /mnt/usb/.Trash/1000 and then /mnt/usb/.Trash-1000; both are returned if both are usable, since
// items may lie in either.
QList<QByteArray> trashFoldersOfTopDir(const QByteArray &topDir, uid_t uid)
{
    QList<QByteArray> folders;
    const QByteArray uidText = QByteArray::number(qulonglong(uid));
    if (const QByteArray shared = joined(topDir, ".Trash"); sharedTrashIsValid(shared))
        if (const QByteArray own = joined(shared, uidText); isOwnTrash(own, uid))
            folders << own;
    if (const QByteArray own = joined(topDir, ".Trash-" + uidText); isOwnTrash(own, uid))
        folders << own;
    return folders;
}

// Prefers the shared folder and falls back to ".Trash-<uid>" when that is absent or unfit, or when
// the user's folder in it cannot be made or used. Both places are among those
// trashFoldersOfTopDir() looks in. *error is set only with nullopt, so a failure in the shared
// folder alone does not show there.
std::optional<QByteArray> trashFolderForWriting(const QByteArray &topDir, uid_t uid, Reason *error)
{
    const QByteArray uidText = QByteArray::number(qulonglong(uid));
    if (const QByteArray shared = joined(topDir, ".Trash"); sharedTrashIsValid(shared)) {
        const QByteArray own = joined(shared, uidText);
        // Made first, then judged: makeFolder() also accepts an entry that was already there, and
        // isOwnTrash() rejects it if it is a link or another user's.
        if (makeFolder(own) && isOwnTrash(own, uid))
            return own;
    }
    const QByteArray own = joined(topDir, ".Trash-" + uidText);
    if (!makeFolder(own)) {
        *error = Reason::because("Trash", QT_TRANSLATE_NOOP("Trash", "cannot make the Trash folder %1: %2"),
                                 {printable(own), errorText(errno)});
        return std::nullopt;
    }
    if (!isOwnTrash(own, uid)) {
        *error = Reason::because("Trash", QT_TRANSLATE_NOOP("Trash", "the Trash folder %1 cannot be used"),
                                 {printable(own)});
        return std::nullopt;
    }
    return own;
}

} // namespace Trash
