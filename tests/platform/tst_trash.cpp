// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Trash info files as outside input, putting items into a trash the way a desktop does,
// and which trash folders of a disk may be used.
#include "testmain.h"

#include <platform/platformlog.h>
#include <platform/trash.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Runs the Trash functions against real folders: reading .trashinfo files, moving items in under
// free names, and choosing which trash folder of a disk counts. Before each row init() builds a
// new root with Trash/info and Trash/files under it and empties the log, so the log counts belong
// to that row. Log lines come in through captureLog(), the sink set by initTestCase(), and
// takeLog() hands them over and clears them; a takeLog() in mid-test therefore also resets the
// count for what follows. Paths stay raw bytes and are checked with system calls, as names here
// need not be valid UTF-8.
QMutex g_logMutex;
// Guarded by g_logMutex: captureLog() appends, takeLog() empties.
QStringList g_log;

// The message goes in by the last arg(), so percent signs in it, which file names here do contain,
// are not taken for placeholders.
void captureLog(int level, const QString &message)
{
    QMutexLocker lock(&g_logMutex);
    g_log << QStringLiteral("<%1> %2").arg(level).arg(message);
}

// Reads and empties in one step under the lock: a line logged meanwhile lands in this result or in
// the next one, and is neither lost nor counted twice.
QStringList takeLog()
{
    QMutexLocker lock(&g_logMutex);
    return std::exchange(g_log, {});
}

// Byte paths as they are: names that are not UTF-8 do not survive QFile's decoding.
QByteArray readBytes(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // One read of at most 4096 bytes, enough for the short files written here; a longer file would
    // come back cut.
    QByteArray data(4096, Qt::Uninitialized);
    const ssize_t got = ::read(fd, data.data(), size_t(data.size()));
    ::close(fd);
    // A failed read and a failed open both give a null array, which compares equal to an empty
    // one, so compare with non-empty contents to prove that a file is there.
    return got < 0 ? QByteArray() : data.left(got);
}

// Uses lstat, so a link counts as existing even when its target does not.
bool exists(const QByteArray &path)
{
    struct stat st = {};
    return ::lstat(path.constData(), &st) == 0;
}

// What refusedInfo() puts where the info file belongs. Contents writes the row's bytes; the others
// ignore that column and bring their own file, link, fifo or folder.
enum class Shape { Contents, Link, Fifo, Folder, Huge };
} // namespace

// Lets a QTest column carry a Shape. The macro specialises a Qt template, so it has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Shape)

class TestTrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setPlatformLogSink(captureLog); }

    // Runs before every data row, not just once per test function, so no row sees the names
    // another one has taken.
    void init()
    {
        // Assigning the new folder destroys the old QTemporaryDir, which removes the previous
        // row's files.
        m_dir = std::make_unique<QTemporaryDir>(QDir::homePath() + QStringLiteral("/trash-XXXXXX"));
        QVERIFY(m_dir->isValid());
        m_root = QFile::encodeName(m_dir->path());
        m_trash = m_root + "/Trash";
        QVERIFY(QDir().mkpath(QFile::decodeName(m_trash + "/info")));
        QVERIFY(QDir().mkpath(QFile::decodeName(m_trash + "/files")));
        // Drops what the earlier row logged after its last takeLog().
        takeLog();
    }

    // Each text row spoils an otherwise good file in one way, so that a refusal can be put down to
    // that one rule.
    void refusedInfo_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QByteArray>("topDir");
        // Starts with a newline to end the line before it: "Path=/a" + date gives a Path line and
        // a DeletionDate line.
        const QByteArray date = "\nDeletionDate=2024-05-06T07:08:09\n";
        // An empty topDir stands for the home trash, where a Path has to be absolute; a row passes
        // one only to read the file as that of a disk's trash.
        const auto row = [](const char *name, const QByteArray &contents, const QByteArray &topDir = {}) {
            QTest::newRow(name) << Shape::Contents << contents << topDir;
        };
        row("relative path in the home trash", "[Trash Info]\nPath=home/u/a" + date);
        row("parent component", "[Trash Info]\nPath=/home/u/../../etc/passwd" + date);
        // %2E%2E decodes to "..", so components have to be checked after the escapes are undone,
        // not in the raw text.
        row("escaped parent component", "[Trash Info]\nPath=/home/u/%2E%2E/x" + date);
        // With a topDir a relative Path is allowed, which leaves the ".." as the reason for
        // refusal.
        row("parent component on a disk", "[Trash Info]\nPath=../outside" + date, "/media/disk");
        row("current component", "[Trash Info]\nPath=/home/./a" + date);
        row("root only", "[Trash Info]\nPath=/" + date);
        row("empty path", "[Trash Info]\nPath=" + date);
        row("no path", "[Trash Info]" + date);
        // Neither the first nor the last Path wins: a repeated key refuses the whole file.
        row("path twice", "[Trash Info]\nPath=/a\nPath=/etc/passwd" + date);
        row("bad escape letter", "[Trash Info]\nPath=/a%G1" + date);
        // Only one hex digit stands before the end of the line, so the escape may not reach into
        // the next line for its second.
        row("short escape", "[Trash Info]\nPath=/a%4" + date);
        row("lone percent", "[Trash Info]\nPath=/a%" + date);
        // Decoded, this is a NUL byte, at which system calls end a path: "/a", NUL, "b" would be
        // taken for "/a".
        row("escaped NUL", "[Trash Info]\nPath=/a%00b" + date);
        // Built with an explicit length, since conversion from a plain C string would stop at the
        // NUL; the - 1 leaves out the literal's own terminator.
        row("NUL byte", QByteArray("[Trash Info]\nPath=/a\0b", sizeof "[Trash Info]\nPath=/a\0b" - 1) + date);
        // The literal is split because a hex escape takes in every hex digit that follows: "\x01b"
        // would be the single character 0x1b.
        row("raw control character", "[Trash Info]\nPath=/a\x01"
                                     "b" +
                                         date);
        row("no deletion date", "[Trash Info]\nPath=/a\n");
        row("deletion date in words", "[Trash Info]\nPath=/a\nDeletionDate=yesterday\n");
        row("impossible month", "[Trash Info]\nPath=/a\nDeletionDate=2024-13-01T00:00:00\n");
        row("date with a blank", "[Trash Info]\nPath=/a\nDeletionDate=2024-01-01 10:00:00\n");
        // date already ends with a newline, so the second DeletionDate starts a line of its own.
        row("date twice", "[Trash Info]\nPath=/a" + date + "DeletionDate=2024-01-01T10:00:00\n");
        row("other group first", "[Desktop Entry]\nPath=/a" + date);
        // The Path stands above the header and so belongs to no group; the group itself holds only
        // the date.
        row("key before the group", "Path=/a\n[Trash Info]" + date);
        row("no group", "Path=/a" + date);
        row("not a key and value", "[Trash Info]\nPath=/a" + date + "garbage\n");
        row("empty file", "");
        QTest::newRow("link") << Shape::Link << QByteArray() << QByteArray();
        QTest::newRow("fifo") << Shape::Fifo << QByteArray() << QByteArray();
        QTest::newRow("folder") << Shape::Folder << QByteArray() << QByteArray();
        QTest::newRow("larger than the cap") << Shape::Huge << QByteArray() << QByteArray();
    }

    // Each is refused with exactly one log line, and nothing of it is trusted.
    void refusedInfo()
    {
        QFETCH(Shape, shape);
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, topDir);
        const QByteArray info = m_trash + "/info/item.trashinfo";
        // A file readInfo() would take, so the link and the oversized file below are refused for
        // what they are and not for their text.
        const QByteArray valid = "[Trash Info]\nPath=/home/u/a\nDeletionDate=2024-05-06T07:08:09\n";
        switch (shape) {
        case Shape::Contents:
            QVERIFY(writeFile(info, contents));
            break;
        case Shape::Link:
            QVERIFY(writeFile(m_root + "/elsewhere", valid));
            QCOMPARE(::symlink((m_root + "/elsewhere").constData(), info.constData()), 0);
            break;
        case Shape::Fifo:
            // Nobody writes to this fifo, so a plain blocking open for reading would wait for
            // ever; the reader has to turn it down without waiting.
            QCOMPARE(::mkfifo(info.constData(), 0600), 0);
            break;
        case Shape::Folder:
            QCOMPARE(::mkdir(info.constData(), 0700), 0);
            break;
        case Shape::Huge: {
            QByteArray padded = valid;
            // The padding follows a newline and starts with '#', so it reads as a comment line;
            // the file is over the cap by exactly the length of valid, and only its size counts
            // against it.
            padded.append(Trash::kMaxInfoFileSize, '#');
            QVERIFY(writeFile(info, padded));
            break;
        }
        }
        // The name is passed without its suffix: "item" stands for info/item.trashinfo.
        QVERIFY(!Trash::readInfo(m_trash, "item", topDir));
        const QStringList log = takeLog();
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().contains("item.trashinfo"), qPrintable(log.first()));
    }

    // The path column holds what readInfo() should return: absolute, unescaped, and joined to
    // topDir where the file's Path is relative.
    void acceptedInfo_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QByteArray>("topDir");
        QTest::addColumn<QByteArray>("path");
        const QByteArray date = "DeletionDate=2024-05-06T07:08:09\n";
        QTest::newRow("plain") << "[Trash Info]\nPath=/home/u/a.txt\n" + date << QByteArray()
                               << QByteArray("/home/u/a.txt");
        // Escapes are undone once: "50%25%20off" becomes "50% off", and the percent sign this
        // yields is not taken for the start of another escape.
        QTest::newRow("escaped blank and percent")
            << "[Trash Info]\nPath=/home/u/50%25%20off\n" + date << QByteArray() << QByteArray("/home/u/50% off");
        QTest::newRow("lower-case escapes")
            << "[Trash Info]\nPath=/d/caf%c3%a9\n" + date << QByteArray() << QByteArray("/d/caf\xc3\xa9");
        QTest::newRow("unescaped UTF-8") << "[Trash Info]\nPath=/d/caf\xc3\xa9\n" + date << QByteArray()
                                         << QByteArray("/d/caf\xc3\xa9");
        // The result holds a newline and the byte 0xff, which is not valid UTF-8, so the path has
        // to stay bytes all the way through.
        QTest::newRow("escaped newline and invalid UTF-8")
            << "[Trash Info]\nPath=/d/a%0Ab%FF\n" + date << QByteArray() << QByteArray("/d/a\nb\xff");
        // Carriage returns and the blanks around '=' are dropped, and the Path in the later
        // [Other] group neither replaces the first one nor counts as a repeat.
        QTest::newRow("CRLF, comment, blanks, another group after")
            << "# made by hand\r\n[Trash Info]\r\nPath = /d/a\r\n" + QByteArray(date).replace("\n", "\r\n") +
                   "[Other]\nPath=/etc/passwd\n"
            << QByteArray() << QByteArray("/d/a");
        // The slash that ends topDir is not doubled when the relative path is joined to it.
        QTest::newRow("relative on a disk") << "[Trash Info]\nPath=dir/file\n" + date << QByteArray("/media/disk/")
                                            << QByteArray("/media/disk/dir/file");
        QTest::newRow("absolute on a disk") << "[Trash Info]\nPath=/media/disk/file\n" + date
                                            << QByteArray("/media/disk") << QByteArray("/media/disk/file");
        // Runs of slashes become one and the final slash goes: "//d///a/" is read as "/d/a".
        QTest::newRow("repeated slashes folded")
            << "[Trash Info]\nPath=//d///a/\n" + date << QByteArray() << QByteArray("/d/a");
    }

    void acceptedInfo()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, topDir);
        QFETCH(QByteArray, path);
        QVERIFY(writeFile(m_trash + "/info/item.trashinfo", contents));
        const std::optional<Trash::Info> info = Trash::readInfo(m_trash, "item", topDir);
        QVERIFY(info);
        QCOMPARE(info->originalPath, path);
        // The text names no time zone, so it is read as local time.
        QCOMPARE(info->deletionDate, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::LocalTime));
        QCOMPARE(takeLog(), QStringList());
    }

    void missingInfoIsQuiet()
    {
        // The item may come before its info file, or without one.
        QVERIFY(!Trash::readInfo(m_trash, "nothing-here"));
        // A trash folder that does not exist at all is as quiet as a missing file.
        QVERIFY(!Trash::readInfo(m_root + "/no-trash", "item"));
        QCOMPARE(takeLog(), QStringList());
        // A name that is no single file name never reaches the file system.
        QVERIFY(!Trash::readInfo(m_trash, "../info/item"));
        // Unlike a missing file, a name with a slash in it costs a log line.
        QCOMPARE(takeLog().size(), 1);
    }

    // Each name runs twice: for a home trash, whose info file stores the absolute path, and for a
    // disk's, which stores it relative to the top folder.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("onDisk");
        for (const bool onDisk : {false, true}) {
            const char *where = onDisk ? " on a disk" : "";
            QTest::addRow("blanks%s", where) << QByteArray("my report  final.txt") << onDisk;
            // The percent signs must themselves be escaped when written: left as they are, "%25"
            // would read back as "%", and "%.t" is no valid escape.
            QTest::addRow("percent%s", where) << QByteArray("100%25 sure %.txt") << onDisk;
            // Written raw, the newline would split the Path line in two.
            QTest::addRow("newline%s", where) << QByteArray("two\nlines") << onDisk;
            QTest::addRow("invalid UTF-8%s", where) << QByteArray("bad\xff\xfe name") << onDisk;
            QTest::addRow("leading dash%s", where) << QByteArray("-rf") << onDisk;
            QTest::addRow("reserved characters%s", where) << QByteArray("a#b?c=d&e+f;g[h]") << onDisk;
            QTest::addRow("hidden%s", where) << QByteArray(".config") << onDisk;
        }
    }

    // What is written is read back as it was, and the item is where the name says.
    void roundTrip()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, onDisk);
        const QByteArray topDir = onDisk ? m_root : QByteArray();
        // Only recorded in the info file: this folder is never created, and the item that gets
        // moved is m_root/source. The name in the trash comes from here, not from the item.
        const QByteArray original = m_root + "/deep folder/" + name;
        const QByteArray item = m_root + "/source";
        QVERIFY(writeFile(item, "contents"));
        // A fixed time in the past shows that the given date is stored, not the moment of the
        // move.
        const QDateTime deleted(QDate(2023, 12, 31), QTime(23, 59, 58), Qt::LocalTime);

        // moveItem() only returns the step that places the item; putIntoTrash() runs it once a
        // name has been claimed.
        const Trash::PutResult put = Trash::putIntoTrash(m_trash, original, deleted, Trash::moveItem(item), topDir);
        QVERIFY2(put.error.isEmpty(), qPrintable(put.error.english()));
        QCOMPARE(put.name, name);
        QCOMPARE(readBytes(m_trash + "/files/" + put.name), QByteArray("contents"));
        QVERIFY(!exists(item));
        const QByteArray text = readBytes(m_trash + "/info/" + put.name + ".trashinfo");
        QVERIFY(text.startsWith("[Trash Info]\n"));
        // The three newlines end the header, the Path and the DeletionDate.
        QCOMPARE(text.count('\n'), 3); // nothing in the name breaks a line
        QCOMPARE(text.contains("Path=/"), !onDisk);

        const std::optional<Trash::Info> info = Trash::readInfo(m_trash, put.name, topDir);
        QVERIFY(info);
        QCOMPARE(info->originalPath, original);
        QCOMPARE(info->deletionDate, deleted);
        QCOMPARE(takeLog(), QStringList());
        // Gone by name, so that the folder can be removed whatever the name's bytes.
        QCOMPARE(::unlink((m_trash + "/files/" + put.name).constData()), 0);
        QCOMPARE(::unlink((m_trash + "/info/" + put.name + ".trashinfo").constData()), 0);
    }

    // A taken name gets a number, from 2 upwards, in front of its extension: report.txt,
    // report.2.txt, report.3.txt and so on.
    void freeNames()
    {
        const QDateTime deleted = QDateTime::currentDateTime();
        const QByteArray original = "/home/u/report.txt";
        // Puts a new item with the same original path each time, so every call competes for
        // report.txt.
        const auto put = [&](const QByteArray &contents) {
            QVERIFY(writeFile(m_root + "/item", contents));
            const Trash::PutResult result =
                Trash::putIntoTrash(m_trash, original, deleted, Trash::moveItem(m_root + "/item"));
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error.english()));
        };
        // Taken: by an info file alone, by an item alone (no stray info left for it),
        // and by a link named like an info file, which is neither followed nor replaced.
        QVERIFY(writeFile(m_trash + "/info/report.txt.trashinfo", "someone else's"));
        QVERIFY(writeFile(m_trash + "/files/report.2.txt", "no info"));
        QCOMPARE(::symlink((m_root + "/target").constData(), (m_trash + "/info/report.3.txt.trashinfo").constData()),
                 0);
        put("first");
        put("second");
        // report.txt and the numbers 2 and 3 are taken above, so the first item gets 4, and the
        // second finds that taken too and gets 5.
        QCOMPARE(readBytes(m_trash + "/files/report.4.txt"), QByteArray("first"));
        QCOMPARE(readBytes(m_trash + "/files/report.5.txt"), QByteArray("second"));
        QCOMPARE(readBytes(m_trash + "/info/report.txt.trashinfo"), QByteArray("someone else's"));
        QVERIFY(!exists(m_trash + "/info/report.2.txt.trashinfo"));
        // Writing through the link would have created its target.
        QVERIFY(!exists(m_root + "/target"));
        QCOMPARE(Trash::readInfo(m_trash, "report.5.txt")->originalPath, original);

        // Without an extension, and hidden: the number goes at the end.
        QVERIFY(writeFile(m_trash + "/info/Makefile.trashinfo", ""));
        QVERIFY(writeFile(m_trash + "/info/.profile.trashinfo", ""));
        // The leading dot of ".profile" does not start an extension, so the result is ".profile.2"
        // and not ".2.profile".
        for (const QByteArray &name : {QByteArray("Makefile"), QByteArray(".profile")}) {
            QVERIFY(writeFile(m_root + "/item", "x"));
            const Trash::PutResult result =
                Trash::putIntoTrash(m_trash, "/home/u/" + name, deleted, Trash::moveItem(m_root + "/item"));
            QCOMPARE(result.name, name + ".2");
        }
    }

    void aLongNameIsCutBetweenCharacters_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("expected");
        // The room a name gets: NAME_MAX less ".trashinfo" and a number's 8 bytes.
        const qsizetype room = NAME_MAX - 10 - 8;
        const QByteArray euro("\xE2\x82\xAC");
        // With Linux's NAME_MAX of 255 the room is 255 - 10 - 8 = 237 bytes, so 300 letters are
        // cut to 237.
        QTest::newRow("ascii") << QByteArray(300, 'a') << QByteArray(room, 'a');
        // After 236 letters the three-byte character fills bytes 237 to 239. A cut at 237 would
        // keep one byte of it, so the whole character goes and 236 letters stay.
        QTest::newRow("a character across the cut")
            << QByteArray(room - 1, 'a') + euro + "tail" << QByteArray(room - 1, 'a');
        // 234 letters and 3 bytes make 237 exactly: the character fits whole and only "tail" is
        // dropped.
        QTest::newRow("a character ending at the cut")
            << QByteArray(room - 3, 'a') + euro + "tail" << QByteArray(room - 3, 'a') + euro;
        // There is no lead byte to step back to. Backing up over continuation bytes without a
        // limit would eat the whole name, so here the cut stays at 237.
        QTest::newRow("stray continuation bytes") << QByteArray(300, '\x80') << QByteArray(room, '\x80');
    }
    void aLongNameIsCutBetweenCharacters()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, expected);
        QVERIFY(writeFile(m_root + "/item", "x"));
        const Trash::PutResult result = Trash::putIntoTrash(m_trash, "/home/u/" + name, QDateTime::currentDateTime(),
                                                            Trash::moveItem(m_root + "/item"));
        // The name is free, so no number is added, though the room for one is kept all the same.
        QCOMPARE(result.name, expected);
    }

    void failedPlacementTakesItsInfoBack()
    {
        // The lambda takes the place of moveItem() and fails on purpose; on its false,
        // putIntoTrash() has to delete the info file it has already written.
        const Trash::PutResult result =
            Trash::putIntoTrash(m_trash, "/home/u/a", QDateTime::currentDateTime(),
                                [](int, const QByteArray &, const QByteArray &target, QString *error) {
                                    // The info file is in place before the item is.
                                    if (!exists(target.left(target.lastIndexOf("/files/")) + "/info/a.trashinfo"))
                                        *error = QStringLiteral("no info first");
                                    else
                                        *error = QStringLiteral("disk full");
                                    return false;
                                });
        QVERIFY(result.name.isEmpty());
        // The placement's own reason ends the message, so this also tells "disk full" from the "no
        // info first" of a wrong order.
        QVERIFY2(result.error.english().endsWith("disk full"), qPrintable(result.error.english()));
        // Hidden is in the filter so that a leftover whose name starts with a dot would be seen as
        // well.
        QVERIFY(
            QDir(QFile::decodeName(m_trash + "/info")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        // A missing item is a failure too, with nothing left behind.
        const Trash::PutResult missing = Trash::putIntoTrash(m_trash, "/home/u/a", QDateTime::currentDateTime(),
                                                             Trash::moveItem(m_root + "/missing"));
        QVERIFY(missing.name.isEmpty());
        QVERIFY(!missing.error.isEmpty());
        QVERIFY(!exists(m_trash + "/info/a.trashinfo"));
    }

    // Each name is heard before its info file exists, taken ones too, so that a note of them
    // covers an info file that a crash leaves without its item.
    void aNameIsHeardBeforeItsInfoFileClaimsIt()
    {
        QVERIFY(QDir().mkpath(QFile::decodeName(m_trash + "/files")) && writeFile(m_trash + "/files/a", "taken"));
        QVERIFY(writeFile(m_root + "/item", "x"));
        // This overload works on an open descriptor of the trash folder, which has to stay open
        // during the call; the guard below closes it even when a failed check returns early.
        const int trash = ::open(m_trash.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(trash >= 0);
        const auto closeTrash = qScopeGuard([trash] { ::close(trash); });
        QList<QByteArray> heard;
        bool infoBefore = false;
        const Trash::PutResult result =
            Trash::putIntoTrash(trash, m_trash, "/home/u/a", QDateTime::currentDateTime(),
                                Trash::moveItem(m_root + "/item"), {}, true, [&](int, const QByteArray &name) {
                                    // Called once for each candidate name. Looking for the info
                                    // file at this moment is what proves the order.
                                    heard << name;
                                    infoBefore = infoBefore || exists(m_trash + "/info/" + name + ".trashinfo");
                                });
        QCOMPARE(result.name, QByteArray("a.2"));
        // "a" is heard although files/a holds that name, then "a.2", which is the one used.
        QCOMPARE(heard, (QList<QByteArray>{"a", "a.2"}));
        QVERIFY(!infoBefore);
    }

    // Paths that could not be read back from an info file in the home trash, so they are turned
    // down when putting an item in, too.
    void refusedPutBack_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::newRow("relative") << QByteArray("home/u/a");
        QTest::newRow("parent component") << QByteArray("/home/u/../a");
        QTest::newRow("root") << QByteArray("/");
        // The length 9 counts "/home/a" (7), the NUL and the "b"; without it the array would end
        // at the NUL and hold a good path.
        QTest::newRow("NUL") << QByteArray("/home/a\0b", 9);
    }

    void refusedPutBack()
    {
        QFETCH(QByteArray, original);
        QVERIFY(writeFile(m_root + "/item", "x"));
        const Trash::PutResult result =
            Trash::putIntoTrash(m_trash, original, QDateTime::currentDateTime(), Trash::moveItem(m_root + "/item"));
        QVERIFY(result.name.isEmpty());
        QVERIFY(!result.error.isEmpty());
        // The refusal comes before the move, so the user's item is still where it was.
        QVERIFY(exists(m_root + "/item"));
    }

    // logLines is the cost of one trashFoldersOfTopDir() call: a .Trash that is absent is normal
    // and quiet, one that cannot be used is reported.
    void topDirTrashes_data()
    {
        QTest::addColumn<QString>("shared"); // what "topDir/.Trash" is
        QTest::addColumn<bool>("sharedUsed");
        QTest::addColumn<int>("logLines");
        QTest::newRow("none") << "none" << false << 0;
        QTest::newRow("sticky folder") << "sticky" << true << 0;
        QTest::newRow("folder without the sticky bit") << "plain" << false << 1;
        QTest::newRow("link to a sticky folder") << "link" << false << 1;
        QTest::newRow("file") << "file" << false << 1;
    }

    // The shared trash counts only as a real, sticky folder; the user's own one beside
    // it always does.
    void topDirTrashes()
    {
        QFETCH(QString, shared);
        QFETCH(bool, sharedUsed);
        QFETCH(int, logLines);
        const QByteArray top = m_root + "/disk";
        const QByteArray uid = QByteArray::number(getuid());
        QVERIFY(QDir().mkpath(QFile::decodeName(top)));
        const QByteArray sharedPath = top + "/.Trash";
        // The mode is set again by chmod because the umask takes bits away from what mkdir is
        // given. The user's own subfolder is made as well, so that the shared trash is complete.
        const auto makeSticky = [](const QByteArray &path) {
            return ::mkdir(path.constData(), 0777) == 0 && ::chmod(path.constData(), 01777) == 0 &&
                   ::mkdir((path + "/" + QByteArray::number(getuid())).constData(), 0700) == 0;
        };
        if (shared == "sticky") {
            QVERIFY(makeSticky(sharedPath));
        } else if (shared == "plain") {
            QCOMPARE(::mkdir(sharedPath.constData(), 0777), 0);
            // The user's subfolder is there, so the missing sticky bit is the one thing wrong.
            QCOMPARE(::mkdir((sharedPath + "/" + uid).constData(), 0700), 0);
        } else if (shared == "link") {
            // The link leads to a complete sticky trash, so it is refused for being a link.
            QVERIFY(makeSticky(m_root + "/real-shared"));
            QCOMPARE(::symlink((m_root + "/real-shared").constData(), sharedPath.constData()), 0);
        } else if (shared == "file") {
            QVERIFY(writeFile(sharedPath, ""));
        }
        QList<QByteArray> expected;
        if (sharedUsed)
            expected << sharedPath + "/" + uid;
        // The user's own .Trash-uid does not exist yet, so at most the shared folder is listed.
        QCOMPARE(Trash::trashFoldersOfTopDir(top, getuid()), expected);
        QCOMPARE(takeLog().size(), logLines);

        Reason error;
        const std::optional<QByteArray> writable = Trash::trashFolderForWriting(top, getuid(), &error);
        QVERIFY2(writable, qPrintable(error.english()));
        // A usable shared trash is preferred for writing; otherwise the user's own folder beside
        // it is chosen.
        QCOMPARE(*writable, sharedUsed ? sharedPath + "/" + uid : top + "/.Trash-" + uid);
        takeLog();
        // The order matters in the comparison: the shared folder first, then the user's own.
        expected << top + "/.Trash-" + uid;
        if (!sharedUsed)
            expected = {top + "/.Trash-" + uid};
        // mkpath() also succeeds if the folder is there already, so this holds in either case.
        QVERIFY(QDir().mkpath(QFile::decodeName(top + "/.Trash-" + uid)));
        QCOMPARE(Trash::trashFoldersOfTopDir(top, getuid()), expected);

        // The user's own folder replaced by a link is not used either.
        QVERIFY(QDir(QFile::decodeName(top + "/.Trash-" + uid)).removeRecursively());
        QVERIFY(QDir().mkpath(QFile::decodeName(m_root + "/decoy")));
        QCOMPARE(::symlink((m_root + "/decoy").constData(), (top + "/.Trash-" + uid).constData()), 0);
        takeLog();
        QVERIFY(!Trash::trashFoldersOfTopDir(top, getuid()).contains(top + "/.Trash-" + uid));
        // One line for the link, on top of what the shared folder costs on each call.
        QCOMPARE(takeLog().size(), logLines + 1);
    }

    void aTrashWhoseFilesOrInfoIsNoFolderOfTheUsersIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QString>("kind");
        for (const char *folder : {"files", "info"}) {
            QTest::addRow("%s a link", folder) << QByteArray(folder) << "link";
            QTest::addRow("%s a file", folder) << QByteArray(folder) << "file";
            QTest::addRow("%s of another user", folder) << QByteArray(folder) << "other user";
        }
    }
    // Builds a complete trash and then spoils just one of its two subfolders; that is enough to
    // rule out the whole trash for listing and for writing.
    void aTrashWhoseFilesOrInfoIsNoFolderOfTheUsersIsIgnored()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QString, kind);
        if (kind == "other user" && geteuid() != 0)
            QSKIP("needs root to give a folder away");
        const QByteArray top = m_root + "/disk";
        const QByteArray trash = top + "/.Trash-" + QByteArray::number(getuid());
        QVERIFY(QDir().mkpath(QFile::decodeName(trash + "/files")) &&
                QDir().mkpath(QFile::decodeName(trash + "/info")));
        QVERIFY(QDir().mkpath(QFile::decodeName(m_root + "/Documents")));
        const QByteArray path = trash + '/' + folder;
        if (kind == "link") {
            QCOMPARE(::rmdir(path.constData()), 0);
            // The link leads to a real folder of the same user, so only its being a link can rule
            // it out.
            QCOMPARE(::symlink((m_root + "/Documents").constData(), path.constData()), 0);
        } else if (kind == "file") {
            QCOMPARE(::rmdir(path.constData()), 0);
            QVERIFY(writeFile(path, ""));
        } else {
            QCOMPARE(::chown(path.constData(), 4242, 4242), 0);
        }
        takeLog();
        QCOMPARE(Trash::trashFoldersOfTopDir(top, getuid()), QList<QByteArray>());
        QCOMPARE(takeLog().size(), 1);
        QVERIFY(!Trash::trashContentsAreUsable(trash, getuid()));
        Reason error;
        // With no shared trash either, there is no folder left to offer, and the result is empty.
        QVERIFY(!Trash::trashFolderForWriting(top, getuid(), &error));
    }

private:
    // Owns the folder on disk; m_root and m_trash are paths into it and go stale when init()
    // replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Doubles as the top folder of a disk in roundTrip().
    QByteArray m_root;
    QByteArray m_trash;
};

ASHVAULT_TEST_MAIN(TestTrash)
#include "tst_trash.moc"
