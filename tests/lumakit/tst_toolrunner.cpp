// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logring.h"
#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>
#include <lumakit/foundation/toolrunner.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Runs real system commands through the tool-running functions and checks the returned text, the
// reported status and the log. A command that launches gives an optional holding the output of
// both streams, whatever its exit status. One that can't be launched gives an empty optional,
// leaves the status variable alone and logs an error. Further tests cover progress callbacks,
// parallel runs and waiting for a QProcess under a time limit. The log outlives a single test, so
// init() has to empty it before its lines can be counted.
const QString kSizeWarning = u"Error: task argument size approaching or above limit, spawn will fail"_s;
// None of the commands here ends with this status, so finding it afterwards shows that nothing was
// written to the variable.
constexpr qint64 kUntouched = 4242;

} // namespace

class TestToolRunner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each data row as well as before each test function, so log checks
    // see only what the current row produced.
    void init() { clearLoggedMessages(3); }

    void runsTool_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("outputs"); // the acceptable outputs
        QTest::addColumn<qint64>("status");
        QTest::newRow("standard output") << QStringList{u"/bin/echo"_s, u"hello"_s, u"world"_s}
                                         << QStringList{u"hello world\n"_s} << qint64(0);
        QTest::newRow("standard error only")
            << QStringList{u"/bin/sh"_s, u"-c"_s, u"printf oops >&2"_s} << QStringList{u"oops"_s} << qint64(0);
        // Two separate writes to two streams: this row accepts both orders and only asks that
        // neither text is lost.
        QTest::newRow("both streams, either order")
            << QStringList{u"/bin/sh"_s, u"-c"_s, u"printf out; printf err >&2"_s}
            << QStringList{u"outerr"_s, u"errout"_s} << qint64(0);
        // A null QString equals an empty one, so this row matches any empty output; runsTool()
        // checks separately that the text is not null.
        QTest::newRow("nothing printed") << QStringList{u"/bin/true"_s} << QStringList{QString()} << qint64(0);
        QTest::newRow("exit status 1") << QStringList{u"/bin/sh"_s, u"-c"_s, u"echo partial; exit 1"_s}
                                       << QStringList{u"partial\n"_s} << qint64(1);
        QTest::newRow("exit status 255") << QStringList{u"/bin/sh"_s, u"-c"_s, u"exit 255"_s} << QStringList{QString()}
                                         << qint64(255);
        // The shell replaces $$ with its own process id and so kills itself. The expected status
        // is the bare signal number 9, not 128 + 9 as a shell would report it.
        QTest::newRow("ended by a signal")
            << QStringList{u"/bin/sh"_s, u"-c"_s, u"kill -9 $$"_s} << QStringList{QString()} << qint64(9);
        QTest::newRow("tool path alone") << QStringList{u"/bin/echo"_s} << QStringList{u"\n"_s} << qint64(0);
        // No shell: quotes, globs and variables reach the tool as they are.
        QTest::newRow("arguments as given")
            << QStringList{u"/usr/bin/printf"_s, u"[%s]"_s, u"a b"_s, u"$HOME"_s, u"*"_s, u"\"q\" 'r'"_s, QString()}
            << QStringList{u"[a b][$HOME][*][\"q\" 'r'][]"_s} << qint64(0);
        // printf turns \351 into the single byte 0xE9. The bytes E9 74 E9 are not valid UTF-8, so
        // the expected "été" can only come from reading them as Latin 1, where 0xE9 is é.
        QTest::newRow("latin 1 output") << QStringList{u"/usr/bin/printf"_s, u"\\351t\\351"_s} << QStringList{u"été"_s}
                                        << qint64(0);
        QTest::newRow("utf-8 output") << QStringList{u"/usr/bin/printf"_s, u"%s"_s, u"Grüße 😀"_s}
                                      << QStringList{u"Grüße 😀"_s} << qint64(0);
        // The streams are read to their end, also after the tool itself has gone.
        QTest::newRow("output of a child that outlives the tool")
            << QStringList{u"/bin/sh"_s, u"-c"_s, u"printf a; (sleep 0.2; printf b) &"_s} << QStringList{u"ab"_s}
            << qint64(0);
    }

    // Each command runs twice, with and without a status variable, so the commands in the rows
    // have to be repeatable without side effects.
    void runsTool()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, outputs);
        QFETCH(qint64, status);
        qint64 reported = kUntouched;
        const std::optional<QString> output = runAsTaskWithTerminationStatus(command, &reported);
        QVERIFY(output);
        QVERIFY2(outputs.contains(*output), qPrintable(*output));
        // contains() above treats null and empty text as equal; this keeps a silent tool apart
        // from a null result.
        QVERIFY(!output->isNull());
        QCOMPARE(reported, status);
        QCOMPARE(runAsTask(command).has_value(), true);
        // An exit status other than 0 is an ordinary result for the caller to judge and must not
        // leave a log line.
        QVERIFY2(loggedMessages(3).isEmpty(), qPrintable(loggedMessages(3).join(u'\n')));
    }

    void launchFailure_data()
    {
        QTest::addColumn<QStringList>("command");
        // A fragment searched for in the log line, not the whole message.
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such tool") << QStringList{u"/nonexistent/tool"_s, u"-x"_s, u"a b"_s}
                                      << u"No such file or directory"_s;
        QTest::newRow("a folder") << QStringList{u"/tmp"_s} << u"Permission denied"_s;
        // Arguments reach a program as NUL-terminated strings, so "a\0b" would arrive as just "a".
        // The launch has to fail instead of passing on a shortened argument.
        QTest::newRow("NUL in an argument") << QStringList{u"/bin/echo"_s, u"a"_s + QChar(0) + u"b"_s} << u"NUL"_s;
        QTest::newRow("empty command") << QStringList() << u"empty"_s;
    }

    void launchFailure()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, reason);
        qint64 status = kUntouched;
        bool called = false;
        QVERIFY(!runAsTaskWithTerminationStatus(command, &status));
        QVERIFY(!runAsTaskWithProgressBlock(
            command, [&](const std::optional<QString> &) { called = true; }, &status));
        // Both calls above were given this variable, so one check covers the two of them.
        QCOMPARE(status, kUntouched);
        QVERIFY(!called);
        const QStringList log = loggedMessages(3);
        // One line from each of the two calls: a failed launch is logged once, with or without a
        // progress block.
        QCOMPARE(log.size(), 2);
        // Log lines show control characters escaped.
        const QString expected = u" while trying to perform task "_s + lw_log_escaped(command.join(u' '));
        for (const QString &line : log) {
            QVERIFY2(line.startsWith(u"Error: got exception "_s), qPrintable(line));
            // The arguments are joined by plain spaces without quotes, so the first row ends in
            // "/nonexistent/tool -x a b" although "a b" is one argument.
            QVERIFY2(line.endsWith(expected), qPrintable(line));
            QVERIFY2(line.contains(reason), qPrintable(line));
        }
    }

    void launchFailureOfFileWithoutExecutePermission()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile script(folder.filePath(u"tool"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho ran\n");
        script.close();
        // No execute bit is left for anyone. The kernel then refuses to run the file even for
        // root, so the result does not depend on who runs the test.
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(!runAsTask({script.fileName()}));
        QCOMPARE(loggedMessages(3).size(), 1);
        QVERIFY(loggedMessages(3).first().contains(u"Permission denied"_s));
    }

    void argumentSizeWarning_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("warned");
        // With a total of 200000 both arguments get 100000 units, and é takes two bytes in UTF-8.
        // Counting bytes would give 200001 and warn here, so this row also fixes the unit of the
        // count. The tool path is not part of the total.
        QTest::newRow("one below") << 200000 << false;
        QTest::newRow("at the threshold") << 200001 << true;
    }

    void argumentSizeWarning()
    {
        QFETCH(int, total);
        QFETCH(bool, warned);
        // Two arguments, since the kernel refuses any single one above 128 KiB; the
        // units are UTF-16 units, so the multi-byte "é" counts once.
        const QString first = QString(total / 2 - 1, u'x') + u"é"_s;
        const QString second(total - first.size(), u'y');
        qint64 status = kUntouched;
        // /bin/false ignores its arguments and exits with 1, so that status proves that the tool
        // really ran despite the warning.
        const std::optional<QString> output = runAsTaskWithTerminationStatus({u"/bin/false"_s, first, second}, &status);
        QVERIFY(output); // launched all the same
        QCOMPARE(status, qint64(1));
        QCOMPARE(loggedMessages(3), warned ? QStringList{kSizeWarning} : QStringList());
    }

    void progressReportsPieces()
    {
        QStringList pieces;
        bool sawNull = false;
        qint64 status = kUntouched;
        // One pipe for both streams: the order in which the tool wrote is kept. The
        // pauses make separate reads likely; the second splits a UTF-8 character.
        const std::optional<QString> output = runAsTaskWithProgressBlock(
            {u"/bin/sh"_s, u"-c"_s, u"printf 'one\\303'; sleep 0.2; printf '\\251 two' >&2; sleep 0.2; exit 3"_s},
            [&](const std::optional<QString> &piece) {
                // Pieces arrive as optionals; a missing one is only noted here and checked after
                // the run, because a failed check inside the lambda would leave just the lambda.
                if (piece)
                    pieces << *piece;
                else
                    sawNull = true;
            },
            &status);
        QVERIFY(output);
        QCOMPARE(*output, u"oneé two"_s);
        // The é is written as byte C3 before the first pause and A9 after it. The pieces only add
        // up to the output if the lone C3 is held back until its second byte arrives.
        QCOMPARE(pieces.join(QString()), *output);
        QVERIFY(!sawNull);
        QCOMPARE(status, qint64(3));
        QVERIFY(loggedMessages(3).isEmpty());
    }

    void progressWithoutStatus()
    {
        int calls = 0;
        const std::optional<QString> output =
            runAsTaskWithProgressBlock({u"/bin/echo"_s, u"x"_s}, [&](const std::optional<QString> &) { ++calls; });
        QCOMPARE(output, std::optional<QString>(u"x\n"_s));
        // One short write makes one call; no extra empty piece follows at the end of the output.
        QCOMPARE(calls, 1);
        // A null progress block is allowed, and the output is still returned.
        QCOMPARE(runAsTaskWithProgressBlock({u"/bin/true"_s}, nullptr), std::optional<QString>(QString()));
    }

    void concurrentRunsShareNothing()
    {
        constexpr int kRuns = 8;
        std::vector<std::optional<QString>> outputs(kRuns);
        // Both vectors get their full size before a thread starts and each thread writes only its
        // own slot, so no lock is needed and no element moves while a thread holds its address.
        std::vector<qint64> statuses(kRuns, kUntouched);
        std::vector<std::thread> threads;
        for (int i = 0; i < kRuns; ++i)
            threads.emplace_back([&, i] {
                // The argument "sh" becomes $0 and the number $1. Run 3 prints 3 on both streams
                // and exits with 3, so it must give "33" and 3; a mix-up between runs changes one
                // of them, while the order of the streams doesn't matter.
                outputs[size_t(i)] = runAsTaskWithTerminationStatus({u"/bin/sh"_s, u"-c"_s,
                                                                     u"printf \"$1\"; printf \"$1\" >&2; exit \"$1\""_s,
                                                                     u"sh"_s, QString::number(i)},
                                                                    &statuses[size_t(i)]);
            });
        // Join before checking: a failed QCOMPARE returns at once, and destroying a thread that is
        // still joinable ends the program.
        for (std::thread &thread : threads)
            thread.join();
        for (int i = 0; i < kRuns; ++i) {
            QCOMPARE(outputs[size_t(i)], std::optional<QString>(QString::number(i).repeated(2)));
            QCOMPARE(statuses[size_t(i)], qint64(i));
        }
    }

    void waitForProcessThatHasEnded()
    {
        QProcess process;
        process.start(u"/bin/true"_s, {});
        QVERIFY(process.waitForFinished(10000));
        // A limit no run comes near: only a wait that sat out the limit takes long.
        QElapsedTimer clock;
        clock.start();
        // The result is true only if the wait had to end the process itself, so a process that is
        // already gone gives false.
        QVERIFY(!waitUntilExitWithTimeout(process, 3600));
        QVERIFY(clock.elapsed() < 60000);
    }

    void waitForProcessNeverStarted()
    {
        QProcess process;
        // Even with a limit of zero there is nothing to terminate, so the answer is false and the
        // call must return.
        QVERIFY(!waitUntilExitWithTimeout(process, 0));
    }

    void waitForProcessEndingInTime()
    {
        QProcess process;
        process.start(u"/bin/sleep"_s, {u"0.2"_s});
        QVERIFY(process.waitForStarted(10000));
        QVERIFY(!waitUntilExitWithTimeout(process, 30));
        QCOMPARE(process.state(), QProcess::NotRunning);
        // The exit status tells a process that finished by itself from one that was killed, which
        // the state alone does not show.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    }

    void waitTerminatesAfterLimit_data()
    {
        QTest::addColumn<double>("limit");
        QTest::newRow("no time at all") << 0.0;
        QTest::newRow("a short limit") << 0.2;
    }

    void waitTerminatesAfterLimit()
    {
        QFETCH(double, limit);
        QProcess process;
        process.start(u"/bin/sleep"_s, {u"60"_s});
        QVERIFY(process.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        const bool terminated = waitUntilExitWithTimeout(process, limit);
        // This comes before the checks because a failed check leaves the function, and destroying
        // a QProcess that still runs would block on the child.
        if (process.state() != QProcess::NotRunning) { // never leave the child behind
            process.kill();
            process.waitForFinished(10000);
        }
        QVERIFY(terminated);
        // On Unix QProcess reports a process ended by a signal as a crash, so this confirms that
        // sleep did not finish normally.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        // Ended by the wait (a crash exit, long before the child's own minute is up).
        QVERIFY(clock.elapsed() >= qint64(limit * 1000));
    }
};

ASHVAULT_TEST_MAIN(TestToolRunner)
#include "tst_toolrunner.moc"
