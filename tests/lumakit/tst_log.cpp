// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logring.h"
#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>
#include <platform/platformlog.h>
#include <platform/userdefaults.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
// The map is returned by value, so one taken before a log call can be compared with one taken
// after it.
QVariantMap storedValues() { return UserDefaults::standardUserDefaults()->persistentDomain(); }

// A file that cannot be opened and an empty file both give an empty array, so a test that must
// tell them apart also checks that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each 26 bytes use all the letters once, since 7 and 26 share no factor, and i / 26 shifts the
// next row by one: bytes 0, 1 and 2 are 'a', 'h' and 'o', and byte 26 is 'b', not 'a' again. The
// pattern repeats only after 676 bytes, so a tail taken from a slightly wrong offset differs from
// the expected one.
QByteArray patternBytes(int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; i < size; ++i)
        bytes.append(char('a' + (i * 7 + i / 26) % 26));
    return bytes;
}

// A log that ends in a line feed splits into one empty string too many: "a\nb\n" gives "a", "b"
// and "". Only that last one is dropped, so a blank line further up still counts. An empty or
// unreadable file gives an empty list.
QStringList fileLines(const QString &path)
{
    QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

// The functions log a message and then look for it where it should have gone: in the ring kept in
// the user defaults, in a capture file, or on stderr. The ring, the file sink and the kept level
// belong to the process and outlive a test function. A test that needs a file therefore switches
// the capture to its own path first, and the message texts differ between tests so that a ring
// lookup cannot find an older one.
class TestLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. In a normal run the variable
    // is unset and nothing happens.
    void init()
    {
        // True only in the child process that fatalPrintsAndExits() starts. fatal() ends that
        // child here, before the test body runs, so the child does not start a child of its own.
        // Wrapping the name in QByteArray compares the text; two plain char pointers would be
        // compared by address.
        if (qEnvironmentVariableIsSet("TST_LOG_CALL_FATAL") &&
            QTest::currentTestFunction() == QByteArray("fatalPrintsAndExits"))
            fatal(QStringLiteral("cannot go on: %@ (%i)"), QStringLiteral("broken"), 7);
    }

    // One row for each level from 0 to 7, both ends included, named after the level.
    void messageUpdatesOneRingKey_data()
    {
        QTest::addColumn<int>("level");
        for (int level = 0; level <= 7; ++level)
            QTest::addRow("%s", qPrintable(lw_log_levelname(level))) << level;
    }

    // Compares the whole store before and after one message, so a write to any second key fails
    // the test too. The slot is not known beforehand, because earlier messages have moved the ring
    // on.
    void messageUpdatesOneRingKey()
    {
        QFETCH(int, level);
        const QString message = QStringLiteral("one key for level %1").arg(level);
        const QVariantMap before = storedValues();
        lw_log_level(level, QStringLiteral("%@"), message);
        const QVariantMap after = storedValues();

        // A key that was not there before yields an invalid value and so counts as changed. The
        // loop walks the newer map, so a key that vanished would not be listed.
        QStringList changed;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (before.value(it.key()) != it.value())
                changed << it.key();
        QCOMPARE(changed.size(), 1);
        // Only the part of the key that holds the level is fixed, such as lumakit_asl_lev3_pos for
        // level 3; the slot number after it depends on what was logged before.
        QVERIFY2(changed.first().startsWith(QStringLiteral("lumakit_asl_lev%1_pos").arg(level)),
                 qPrintable(changed.first()));
        QCOMPARE(logRingMessage(after.value(changed.first()).toString()), message);
    }

    // Fills one level's ring exactly, then logs one message more to show that the oldest entry is
    // the one replaced.
    void ringKeepsTenPerLevel()
    {
        // Level 1 is used by no other test here, so its ring holds only these.
        for (int i = 0; i < 10; ++i)
            lw_log_level(LogAlert, QStringLiteral("ring %i"), i);
        // The start is looked up, not assumed to be slot 0, and the others are counted from it
        // modulo 10. With first at 3, "ring 6" is in slot 9 and "ring 7" wraps round to slot 0.
        const int first = logRingSlotOf(LogAlert, QStringLiteral("ring 0"));
        QVERIFY(first >= 0);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(logRingSlotOf(LogAlert, QStringLiteral("ring %1").arg(i)), (first + i) % 10);

        // A message of another level comes between on purpose: if the levels shared one position,
        // "ring 10" would land one slot after first. With first at 3 it must replace "ring 0" in
        // slot 3, while "ring 1" stays in slot 4.
        lw_log_level(LogWarning, QStringLiteral("other level"));
        lw_log_level(LogAlert, QStringLiteral("ring 10"));
        QCOMPARE(logRingSlotOf(LogAlert, QStringLiteral("ring 10")), first);
        QCOMPARE(logRingSlotOf(LogAlert, QStringLiteral("ring 0")), -1);
        QCOMPARE(logRingSlotOf(LogAlert, QStringLiteral("ring 1")), (first + 1) % 10);
    }

    // The scale runs from 0 to 7, so -1 and 8 are the nearest values outside it. They must neither
    // write to the store nor move into another level's ring.
    void levelsOutsideTheScaleAreIgnored()
    {
        const QVariantMap before = storedValues();
        lw_log_level(-1, QStringLiteral("below"));
        lw_log_level(8, QStringLiteral("above"));
        QCOMPARE(storedValues(), before);
        QVERIFY(lw_log_levelname(8).isEmpty());
    }

    // The message goes in through platformLog() and is looked up in the same ring that
    // lw_log_level() fills.
    void platformMessagesReachTheRing()
    {
        platformLog(LogWarning, QStringLiteral("from the platform layer"));
        QVERIFY(logRingSlotOf(LogWarning, QStringLiteral("from the platform layer")) >= 0);
    }

    void fileGetsLevelsUpToTheMinimum()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app.log"));
        // The day is taken before and after logging, because midnight may fall between; a line may
        // carry either one. The C locale keeps the month names English whatever the system is set
        // to.
        const QString dayBefore = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("MMM dd"));
        // The maximum of 0 means no limit on what is kept of an existing file. LogError is level
        // 3, so of the eight messages below the file takes levels 0 to 3, four lines in all.
        lw_log_enablecapturetofile(QUrl::fromLocalFile(path), 0, LogError);
        QVERIFY(QFile::exists(path)); // created empty
        QCOMPARE(QFileInfo(path).size(), 0);
        for (int level = 0; level <= 7; ++level)
            lw_log_level(level, QStringLiteral("file line %i"), level);
        const QString dayAfter = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("MMM dd"));

        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 4);
        // Captures the day, the rest of the time stamp, the level name and the digit of the
        // message. Two spaces must stand before the program name, and the process id must be this
        // process's own.
        const QRegularExpression shape(
            QStringLiteral("^([A-Z][a-z]{2} \\d\\d) (\\S.*)  Ashvault\\[%1\\] <([A-Za-z]+)>: file line (\\d)$")
                .arg(QCoreApplication::applicationPid()));
        // Lines are in the order of logging, which began at level 0, so the line index is also the
        // level.
        for (int level = 0; level <= 3; ++level) {
            const QRegularExpressionMatch match = shape.match(lines.at(level));
            QVERIFY2(match.hasMatch(), qPrintable(lines.at(level)));
            QVERIFY(match.captured(1) == dayBefore || match.captured(1) == dayAfter);
            QCOMPARE(match.captured(3), lw_log_levelname(level));
            QCOMPARE(match.captured(4).toInt(), level);
        }
        // Every message still reaches the ring, whatever the file takes.
        QVERIFY(logRingSlotOf(LogDebug, QStringLiteral("file line 7")) >= 0);
    }

    // The error message is the probe: the first file's minimum would have let it in, the second's
    // does not. One line in each file shows that both the path and the level were replaced.
    void laterCallReplacesFileAndLevel()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.log"));
        const QString second = dir.filePath(QStringLiteral("second.log"));
        lw_log_enablecapturetofile(QUrl::fromLocalFile(first), 0, LogDebug);
        lw_log_level(LogDebug, QStringLiteral("to the first"));
        lw_log_enablecapturetofile(QUrl::fromLocalFile(second), 0, LogEmergency);
        lw_log_level(LogError, QStringLiteral("too mild for the second"));
        lw_log_level(LogEmergency, QStringLiteral("to the second"));

        QCOMPARE(fileLines(first).size(), 1);
        QVERIFY(fileLines(first).first().endsWith(QStringLiteral("<Debug>: to the first")));
        QCOMPARE(fileLines(second).size(), 1);
        QVERIFY(fileLines(second).first().endsWith(QStringLiteral("<Emergency>: to the second")));
    }

    // The kept size is the smaller of size and maximum, except that a maximum of 0 keeps
    // everything.
    void switchingOnCutsToTheLastBytes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<quint64>("maximum");
        QTest::addColumn<int>("kept");
        // The casts are needed: Qt Test checks a value's type against its column, and a plain int
        // does not match quint64.
        QTest::newRow("cut") << 5000 << quint64(1000) << 1000;
        QTest::newRow("no limit") << 5000 << quint64(0) << 5000;
        QTest::newRow("smaller than the limit") << 800 << quint64(1000) << 800;
        QTest::newRow("exactly the limit") << 1000 << quint64(1000) << 1000;
        QTest::newRow("larger than one copy buffer") << 200000 << quint64(150000) << 150000;
    }

    void switchingOnCutsToTheLastBytes()
    {
        QFETCH(int, size);
        QFETCH(quint64, maximum);
        QFETCH(int, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app.log"));
        const QByteArray original = patternBytes(size);
        QVERIFY(writeFile(path, original));

        // The cut happens in this call, before any message is logged, and it is the end of the
        // file that stays: of 5000 bytes with a maximum of 1000, bytes 4000 to 4999.
        lw_log_enablecapturetofile(QUrl::fromLocalFile(path), maximum, LogEmergency);
        QCOMPARE(readFile(path), original.right(kept));

        // Lines are appended after what was kept.
        lw_log_level(LogEmergency, QStringLiteral("appended"));
        // The kept bytes must still lead the file, so a sink that truncated it or wrote from its
        // start would fail here.
        const QByteArray after = readFile(path);
        QVERIFY(after.startsWith(original.right(kept)));
        QVERIFY(after.endsWith("<Emergency>: appended\n"));
    }

    void unopenableFileLeavesTheSinkOff()
    {
        QTemporaryDir dir;
        // The parent folder does not exist, so the file cannot be created, and the log must not
        // make the folder itself.
        const QString path = dir.filePath(QStringLiteral("missing-folder/app.log"));
        lw_log_enablecapturetofile(QUrl::fromLocalFile(path), 0, LogDebug);
        // The failure is reported as an error message in the ring, which works without the file
        // sink.
        QVERIFY(logRingSlotOf(LogError, QStringLiteral("could not open file %1 for log file usage").arg(path)) >= 0);
        lw_log_level(LogError, QStringLiteral("after the failure"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(logRingSlotOf(LogError, QStringLiteral("after the failure")) >= 0);
    }

    // Linux opens /dev/full without complaint and fails each write with "no space left", so the
    // error comes at the write and not at the opening. The call must still return, and the ring
    // must still have the message.
    void fullDiskLosesTheLineQuietly()
    {
        if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
            QSKIP("no /dev/full here");
        lw_log_enablecapturetofile(QUrl::fromLocalFile(QStringLiteral("/dev/full")), 0, LogDebug);
        lw_log_level(LogNotice, QStringLiteral("into a full disk"));
        QVERIFY(logRingSlotOf(LogNotice, QStringLiteral("into a full disk")) >= 0);
    }

    // Six threads write 150 lines each, and all 900 must come out unbroken. The order between
    // threads is left open.
    void linesFromManyThreadsStayWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("threads.log"));
        lw_log_enablecapturetofile(QUrl::fromLocalFile(path), 0, LogDebug);
        constexpr int threads = 6;
        constexpr int perThread = 150;
        // The padding makes each line long, so that text mixed in from another thread would break
        // the run of 200 that the expression below asks for.
        const QString padding(200, QLatin1Char('x'));
        std::vector<std::thread> workers;
        // The thread number is captured by value because the loop changes it. The padding can be a
        // reference because all workers are joined before it goes out of scope.
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([t, &padding] {
                for (int i = 0; i < perThread; ++i)
                    lw_log_level(LogInfo, QStringLiteral("thread %i line %i %@"), t, i, padding);
            });
        for (std::thread &worker : workers)
            worker.join();

        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), threads * perThread);
        // The thread number is matched as a single digit, which holds while there are no more than
        // ten threads.
        const QRegularExpression shape(QStringLiteral("<Info>: thread (\\d) line (\\d+) x{200}$"));
        // The line count alone would miss one line lost and another written twice. 900 lines with
        // 900 different thread/line pairs rule that out.
        QSet<QString> seen;
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = shape.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            seen.insert(match.captured(1) + QLatin1Char('/') + match.captured(2));
        }
        QCOMPARE(seen.size(), threads * perThread);
    }

    // A name in a message cannot forge a line of its own in any sink.
    void controlCharactersAreEscaped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Report.pdf") << QStringLiteral("Report.pdf");
        QTest::newRow("line feed") << QStringLiteral("a\nJan 01 00:00  Ashvault[1] <Emergency>: forged")
                                   << QStringLiteral("a\\nJan 01 00:00  Ashvault[1] <Emergency>: forged");
        QTest::newRow("carriage return and tab") << QStringLiteral("a\r\tb") << QStringLiteral("a\\r\\tb");
        QTest::newRow("other C0, DEL") << QStringLiteral("a\x01\x1b[31mb\x7f")
                                       << QStringLiteral("a\\x01\\x1b[31mb\\x7f");
        QTest::newRow("C1 and separators")
            << QStringLiteral("a\u0085b\u2028c\u2029") << QStringLiteral("a\\x85b\\u2028c\\u2029");
        // A backslash in the name is not doubled, so a name holding a backslash and an "n" looks
        // the same as an escaped line feed. The escaped form is for reading and cannot be turned
        // back.
        QTest::newRow("backslashes and non-ASCII stay")
            << QStringLiteral("\\n ü \U0001F642") << QStringLiteral("\\n ü \U0001F642");
    }

    // Checks the ring, the file and lw_log_escaped() itself against the same expected text.
    void controlCharactersAreEscaped()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app.log"));
        lw_log_enablecapturetofile(QUrl::fromLocalFile(path), 0, LogDebug);
        lw_log_level(LogNotice, QStringLiteral("making backup of file: %@"), name);

        const QString expected = QStringLiteral("making backup of file: ") + shown;
        QVERIFY(logRingSlotOf(LogNotice, expected) >= 0);
        const QStringList lines = fileLines(path);
        // A line feed that got through would make two lines of this one message.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(QStringLiteral("<Notice>: ") + expected), qPrintable(lines.first()));
        QCOMPARE(lw_log_escaped(name), shown);
    }

    // A level that no sink keeps leaves the store untouched; the file keeps its own minimum.
    void levelsNoSinkKeeps()
    {
        // The kept level belongs to the process, and a failed check returns from the function at
        // once. The guard puts the level back on that path too, or later tests would miss their
        // messages in the ring.
        const auto restore = qScopeGuard([] { lw_log_setkeptlevel(LogDebug); });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app.log"));
        // The file takes only emergencies at first, so it does not count as a sink that keeps
        // LogInfo in the checks below.
        lw_log_enablecapturetofile(QUrl::fromLocalFile(path), 0, LogEmergency);
        lw_log_setkeptlevel(LogNotice);
        QVERIFY(lw_log_keeps(LogNotice));
        QVERIFY(!lw_log_keeps(LogInfo));
        QVERIFY(!lw_log_keeps(8));

        const QVariantMap before = storedValues();
        lw_log_level(LogInfo, QStringLiteral("not kept %@"), QStringLiteral("anywhere"));
        lw_log_level(LogDebug, QStringLiteral("nor this"));
        QCOMPARE(storedValues(), before);

        // The file sink keeps what its minimum admits, the ring still does not.
        lw_log_enablecapturetofile(QUrl::fromLocalFile(path), 0, LogDebug);
        // lw_log_keeps() is true as soon as one sink wants the level: the ring still stops at
        // LogNotice, but the file now takes LogInfo.
        QVERIFY(lw_log_keeps(LogInfo));
        lw_log_level(LogInfo, QStringLiteral("to the file only"));
        QCOMPARE(storedValues(), before);
        // One line also shows that the two earlier messages did not reach this file, since it is
        // the same path and nothing was cut from it.
        QCOMPARE(fileLines(path).size(), 1);
        QVERIFY(fileLines(path).first().endsWith(QStringLiteral("<Info>: to the file only")));

        lw_log_setkeptlevel(LogDebug);
        lw_log_level(LogInfo, QStringLiteral("kept again"));
        QVERIFY(logRingSlotOf(LogInfo, QStringLiteral("kept again")) >= 0);
    }

    // The slots run from 0 to 42. Message 43 is the 44th, so it must wrap to slot 0 and not create
    // a key for slot 43.
    void logToPrefsHasFortyThreeSlots()
    {
        for (int i = 0; i < 43; ++i)
            log_to_prefs(QStringLiteral("prefs %1").arg(i));
        int first = -1;
        for (int slot = 0; slot < 43; ++slot)
            if (logRingMessage(defaultString(QStringLiteral("lumakit_logtoprefs_pos%1").arg(slot))) ==
                QLatin1String("prefs 0"))
                first = slot;
        QCOMPARE(first, 0); // nothing else here writes this ring
        QCOMPARE(logRingMessage(defaultString(QStringLiteral("lumakit_logtoprefs_pos42"))), QStringLiteral("prefs 42"));
        log_to_prefs(QStringLiteral("prefs 43"));
        QCOMPARE(logRingMessage(defaultString(QStringLiteral("lumakit_logtoprefs_pos0"))), QStringLiteral("prefs 43"));
        // A null string stands for a key that was never written.
        QVERIFY(defaultString(QStringLiteral("lumakit_logtoprefs_pos43")).isNull());
    }

    void fatalPrintsAndExits()
    {
        // The test runs itself with only this function; init() then calls fatal.
        QTemporaryDir childTemp; // the child leaves without removing its home
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TST_LOG_CALL_FATAL"), QStringLiteral("1"));
        // The child creates its temporary folders below childTemp, which removes them when this
        // function ends.
        env.insert(QStringLiteral("TMPDIR"), childTemp.path());
        child.setProcessEnvironment(env);
        // The function name as argument makes Qt Test run that function alone.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("fatalPrintsAndExits")});
        QVERIFY(child.waitForFinished(30000));
        // NormalExit tells a process that exited by itself from one ended by a signal; the exit
        // code means something only in the first case.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QVERIFY2(child.readAllStandardOutput().contains("cannot go on: broken (7)"), "fatal text on standard output");
    }

    // The stderr echo: a burst of notices arrives whole and in order; a warning arrives
    // at once, after the notices before it.
    void stderrEchoKeepsLinesWholeAndInOrder()
    {
        // ends[0] is the reading side, ends[1] the writing side.
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        // Keeps the real stderr for later. Once stderr is a copy of the writing side, ends[1] is
        // closed so that stderr is the only writer left; with another open, the reader would never
        // see the end of the pipe.
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
        // Guards run in the reverse order of their declaration, so this one runs after stopReader
        // below. By then stderr has been put back from saved and the reader has stopped using
        // ends[0].
        const auto restore = qScopeGuard([&] {
            ::close(saved);
            ::close(ends[0]);
        });
        // Read as a terminal would, beside the writing: a full pipe would stop the writers.
        std::mutex seenLock;
        QByteArray seen;
        std::thread reader([&] {
            char buffer[65536];
            // read() gives 0 when the last writing end is closed and -1 on an error; both end the
            // thread.
            for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
                // Locked only after read() has returned, so received() does not wait while the
                // pipe is quiet.
                const std::lock_guard lock(seenLock);
                seen.append(buffer, n);
            }
        });
        // Hands out a copy made under the lock, so callers can search it while the reader goes on
        // appending.
        const auto received = [&] {
            const std::lock_guard lock(seenLock);
            return seen;
        };
        // The flush must come first, or text still held by the echo would go to the real stderr.
        // The guard also covers a failed check: destroying a thread that was not joined ends the
        // whole process.
        const auto stopReader = qScopeGuard([&] {
            // Closing our end of the write side ends the reader's read.
            lw_log_flush();
            ::dup2(saved, STDERR_FILENO);
            reader.join();
        });
        constexpr int kLines = 2000; // more than the echo holds at once
        // No check stands between this start and the join, because a failing one would leave the
        // function with the thread still running.
        std::thread other([] {
            for (int i = 0; i < kLines / 2; ++i)
                lw_log_level(LogNotice, QStringLiteral("echo b %i"), i);
        });
        for (int i = 0; i < kLines / 2; ++i)
            lw_log_level(LogNotice, QStringLiteral("echo a %i"), i);
        other.join();
        lw_log_level(LogWarning, QStringLiteral("Warning: echo last"));
        // The warning was written before lw_log_level returned; the reader gets it soon.
        QTRY_VERIFY_WITH_TIMEOUT(received().endsWith("<Warning>: Warning: echo last\n"), 5000);
        const QList<QByteArray> lines = received().split('\n');
        QList<int> nextOf(2, 0);
        int echoed = 0;
        for (const QByteArray &line : lines) {
            // The closing warning reads ">: Warning: echo last", so it does not match and is not
            // counted among the notices.
            const qsizetype at = line.indexOf(">: echo ");
            if (at < 0)
                continue;
            // The marker is 8 characters long, so "<Notice>: echo a 5" leaves "a 5". Two lines run
            // together would give more than two words.
            const QList<QByteArray> words = line.mid(at + 8).split(' ');
            QVERIFY2(words.size() == 2, line.constData());
            const int who = words.at(0) == "a" ? 0 : 1;
            // Each thread's numbers must count up from 0 without a gap, while lines of the two
            // threads may alternate freely.
            QVERIFY2(words.at(1).toInt() == nextOf[who]++, line.constData());
            ++echoed;
        }
        QCOMPARE(echoed, kLines);
        // A notice alone goes out within a short while, with no later line to push it.
        lw_log_level(LogNotice, QStringLiteral("echo alone"));
        QTRY_VERIFY_WITH_TIMEOUT(received().endsWith(">: echo alone\n"), 5000);
    }
};

ASHVAULT_TEST_MAIN(TestLog)
#include "tst_log.moc"
