// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logring.h"
#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/foundation/makestring.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QTimeZone>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <limits>
#include <thread>

// Many tasks below capture locals by reference and run on other threads or later in the event
// loop. A slot therefore waits for its tasks before it returns, and flags that cross threads are
// atomic.
class TestCoreHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The argument types differ from row to row, so each row stores text that is already
    // formatted, and the test slot only compares.
    void makeStringFormats_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("object") << makeString("making backup of file: %@", QString("Report.pdf"))
                                << "making backup of file: Report.pdf";
        // A null string is written out as a marker and does not vanish from the text.
        QTest::newRow("null object") << makeString("[%@]", QString()) << "[(null)]";
        QTest::newRow("integers") << makeString("%i %li %lu %llu %d", -1, 2L, 3UL, 4ULL, 5) << "-1 2 3 4 5";
        // The product need not be exact in binary, but rounding to two decimals gives 1005.00.
        QTest::newRow("real") << makeString("%.2f MB", 1.005 * 1000) << "1005.00 MB";
        QTest::newRow("percent and C string") << makeString("100%% %s", "done") << "100% done";
        // Width 5 puts three blanks before 42, the minus flag puts three after 7, and the zero
        // flag fills 5 up to 005.
        QTest::newRow("width and flags") << makeString("[%5i|%-4i|%03i]", 42, 7, 5) << "[   42|7   |005]";
        QTest::newRow("hex") << makeString("%x %X", 255u, 255u) << "ff FF";
        // Items stand on their own lines with a comma after all but the last. The text with a
        // blank in it is quoted, the number is not.
        QTest::newRow("list") << makeString("%@", QVariantList{1, "two words"}) << "(\n    1,\n    \"two words\"\n)";
        QTest::newRow("dictionary") << makeString("%@", QVariantMap{{"a", 1}}) << "{\n    a = 1;\n}";
        // The date is built in UTC, so the expected text does not depend on the machine's time
        // zone.
        QTest::newRow("date") << makeString("%@", QDateTime(QDate(2021, 3, 7), QTime(9, 5, 2), Qt::UTC))
                              << "2021-03-07 09:05:02 +0000";
        // A specifier without an argument yields nothing while the text around it stays, hence the
        // two blanks between a and b.
        QTest::newRow("missing argument") << makeString("a %@ b %i") << "a  b ";
        QTest::newRow("trailing percent") << makeString("50%") << "50%";
    }

    void makeStringFormats()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void makeStringNumbersIgnoreTheLocale()
    {
        // Qt takes the environment's locale at start; a decimal comma there must not
        // reach the texts, which other programs read.
        const QByteArray previous = std::setlocale(LC_NUMERIC, nullptr);
        const char *comma = nullptr;
        // Systems spell locale names differently, so the first one that setlocale accepts is used.
        // A refused name returns null and leaves the current locale as it was, so skipping below
        // has nothing to restore.
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) {
                comma = name;
                break;
            }
        if (!comma)
            QSKIP("no locale with a decimal comma is installed");
        char direct[32];
        // The control sample: snprintf follows LC_NUMERIC, so it shows whether the comma was
        // really active while makeString ran.
        std::snprintf(direct, sizeof direct, "%.2f", 1.5);
        const QString formatted = makeString("%.2f MB, %i, %lu", 1.5, -3, 4000000UL);
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the foreign locale to later slots. The name was copied into a QByteArray since
        // later setlocale calls may overwrite the returned string.
        std::setlocale(LC_NUMERIC, previous.constData());
        QCOMPARE(QByteArray(direct), QByteArray("1,50")); // the locale really was in force
        QCOMPARE(formatted, QStringLiteral("1.50 MB, -3, 4000000"));
    }

    void defaultsAddToArrayKeepsNewest()
    {
        // The key starts with a value of the wrong type, which the first append must replace with
        // an array.
        setDefaultString("ring", "not an array");
        for (int i = 0; i < 12; ++i)
            lw_defaults_addtoarray("ring", i, 10);
        // Twelve appends with a limit of 10 push out the two oldest values, 0 and 1, and leave 2
        // to 11 in order.
        const QVariantList list = defaultArray("ring").value();
        QCOMPARE(list.size(), 10);
        QCOMPARE(list.first().toInt(), 2);
        QCOMPARE(list.last().toInt(), 11);
    }

    void logRingWrapsPerLevel()
    {
        // Eleven messages go round a ring of ten: message 10 overwrites message 0 in slot 0, while
        // message 1 still sits in slot 1. This counts on the error ring starting at slot 0.
        for (int i = 0; i < 11; ++i)
            lw_log_level(LogError, "message %i", i);
        // The notice lands in slot 0 of its own ring although eleven errors came before it, so
        // positions are counted per level.
        lw_log_level(LogNotice, "notice");
        QVERIFY(defaultString(logRingKey(LogError, 0)).endsWith(" message: message 10"));
        QVERIFY(defaultString(logRingKey(LogError, 1)).endsWith(" message: message 1"));
        QVERIFY(defaultString(logRingKey(LogNotice, 0)).endsWith(" message: notice"));
        QVERIFY(defaultString(logRingKey(LogError, 0)).startsWith("date: "));
    }

    void asyncMainReturnsBeforeTheTaskRuns()
    {
        bool ran = false;
        // The task waits in the event loop, which has no chance to run before the next check. The
        // QTRY after it spins the loop and lets the task through.
        dispatch_async_main([&] { ran = true; });
        QVERIFY(!ran);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
    }

    void syncMainRunsInlineOnMainAndWaitsFromBack()
    {
        bool ran = false;
        // On the main thread the task must run directly: queueing it and then waiting would block
        // the very thread that has to run it.
        dispatch_sync_main([&] { ran = true; });
        QVERIFY(ran);

        std::atomic<bool> onMain{false};
        std::atomic<bool> returned{false};
        std::thread worker([&] {
            dispatch_sync_main([&] { onMain = QThread::currentThread() == qApp->thread(); });
            returned = true;
        });
        // The worker is blocked until the main thread handles its task, so events must be
        // processed here before join(). Joining first would deadlock.
        QTRY_VERIFY_WITH_TIMEOUT(returned.load(), 5000);
        worker.join();
        QVERIFY(onMain.load());
    }

    void backHelpersRunOffMain()
    {
        std::atomic<bool> offMain{false};
        // The call returns only after the task has finished, so the flag can be checked without
        // polling.
        dispatch_sync_back([&] { offMain = QThread::currentThread() != qApp->thread(); });
        QVERIFY(offMain.load());

        std::atomic<bool> later{false};
        dispatch_after_back([&] { later = true; }, 0.05f);
        QTRY_VERIFY_WITH_TIMEOUT(later.load(), 5000);
    }

    void delaysAreSinglePrecisionNanoseconds_data()
    {
        QTest::addColumn<float>("seconds");
        QTest::addColumn<qint64>("nanoseconds");             // -1: never
        QTest::newRow("tenth") << 0.1f << qint64(100000000); // in double arithmetic: 100000001
        QTest::newRow("one and a half") << 1.5f << qint64(1500000000);
        // The largest finite delay in the table that still fits: about 1e18 nanoseconds, below the
        // 64-bit limit of about 9.22e18.
        QTest::newRow("a thousand million") << 1e9f << qint64(999999984306749440); // the float product
        QTest::newRow("zero") << 0.0f << qint64(0);
        QTest::newRow("negative") << -2.0f << qint64(0);
        // NaN compares false with everything, so a plain test for a negative number would not
        // catch it.
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << qint64(0);
        // 1e10 seconds would be 1e19 nanoseconds, past the 64-bit limit, so the delay counts as
        // endless and does not wrap around.
        QTest::newRow("beyond 64-bit nanoseconds") << 1e10f << qint64(-1);
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << qint64(-1);
    }

    void delaysAreSinglePrecisionNanoseconds()
    {
        QFETCH(float, seconds);
        QFETCH(qint64, nanoseconds);
        // An empty result means the delay never ends. Real delays are not negative, so -1 can
        // stand for it in the table.
        QCOMPARE(_dispatch_delay_nanoseconds(seconds).value_or(-1), nanoseconds);
    }

    void afterMainWaitsForTheDelay()
    {
        QElapsedTimer timer;
        timer.start();
        // Elapsed time is never negative, so -1 marks a task that has not run yet and the wait
        // below ends as soon as it has.
        qint64 ranAfter = -1;
        bool onMain = false;
        dispatch_after_main(
            [&] {
                ranAfter = timer.elapsed();
                onMain = QThread::currentThread() == qApp->thread();
            },
            0.15f);
        QTRY_VERIFY_WITH_TIMEOUT(ranAfter >= 0, 5000);
        // One millisecond less than the 150 requested, as elapsed() counts whole milliseconds.
        QVERIFY2(ranAfter >= 149, qPrintable(QString::number(ranAfter)));
        QVERIFY(onMain);
    }

    void syncBackTimeout()
    {
        // The return value tells whether the wait timed out, so a task that ends in time gives
        // false.
        QVERIFY(!dispatch_sync_back_timeout([] {}, 2.0f));

        // A task that outlasts the timeout: the wait ends at the timeout, the task goes on.
        std::atomic<bool> release{false};
        std::atomic<bool> finished{false};
        QElapsedTimer timer;
        timer.start();
        QVERIFY(dispatch_sync_back_timeout(
            [&] {
                // The task gives up after ten seconds, so it ends even if it is never released.
                QDeadlineTimer limit(10000);
                while (!release && !limit.hasExpired())
                    QThread::msleep(5);
                finished = true;
            },
            0.2f));
        // Read straight after the call, so that it measures the wait and nothing else.
        const qint64 waited = timer.elapsed();
        QVERIFY2(waited >= 199, qPrintable(QString::number(waited)));
        QVERIFY(!finished.load()); // the wait did not sit out the task
        // The task still uses locals of this slot, so it is released and waited for before the
        // slot goes on.
        release = true;
        QTRY_VERIFY_WITH_TIMEOUT(finished.load(), 5000);

        // No limit: waits for the task however long it takes.
        QVERIFY(!dispatch_sync_back_timeout([] { QThread::msleep(50); }, std::numeric_limits<float>::infinity()));
    }

    void emptyTasksDoNotBlock()
    {
        std::atomic<bool> returned{false};
        // Starting from a back thread sends the empty task down the path that would otherwise
        // queue it on the main thread and wait. A hang would show as a timeout.
        dispatch_async_back([&] {
            dispatch_sync_main(nullptr);
            dispatch_sync_back(nullptr);
            returned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(returned.load(), 5000);
        dispatch_sync_main(nullptr);
        QVERIFY(!dispatch_sync_back_timeout(nullptr, 1.0f));
        QVERIFY(!dispatch_async_to_sync(nullptr).isValid());
    }

    void asyncToSyncDeliversFromAnotherThread()
    {
        // The task itself returns at once. The call keeps waiting until another thread hands over
        // the result, here 42.
        const QVariant result =
            dispatch_async_to_sync([] { dispatch_async_back([] { dispatch_async_to_sync_resulthandler(42); }); });
        QCOMPARE(result.toInt(), 42);
        // A result handed over before the task returns is not lost.
        QCOMPARE(dispatch_async_to_sync([] { dispatch_async_to_sync_resulthandler("now"); }).toString(),
                 QString("now"));
    }

    void asyncToSyncKeepsTheFirstResult()
    {
        const QVariant result = dispatch_async_to_sync([] {
            dispatch_async_to_sync_resulthandler("first");
            dispatch_async_to_sync_resulthandler("second");
        });
        QCOMPARE(result.toString(), QString("first"));
        // A result with no call waiting for it never answers the next call.
        dispatch_async_to_sync_resulthandler("stray");
        // The short delay leaves room for a kept stray to show: it would answer this call before
        // "own" arrives.
        QCOMPARE(dispatch_async_to_sync([] {
                     dispatch_after_back([] { dispatch_async_to_sync_resulthandler("own"); }, 0.05f);
                 }).toString(),
                 QString("own"));
    }

    void asyncToSyncCallsTakeTurns()
    {
        // Two callers on different threads: the second waits for the first instead of
        // taking over its pending result.
        std::atomic<bool> firstStarted{false};
        // Set from inside the first task, so the second caller starts only when the first one
        // already holds the turn.
        QMutex mutex;
        QStringList results;
        // Both callers record from back threads while the main thread polls the list, so each
        // access takes the mutex.
        auto record = [&](const QVariant &value) {
            QMutexLocker lock(&mutex);
            results << value.toString();
        };
        dispatch_async_back([&] {
            record(dispatch_async_to_sync([&] {
                firstStarted = true;
                dispatch_after_back([] { dispatch_async_to_sync_resulthandler("first"); }, 0.2f);
            }));
        });
        QTRY_VERIFY_WITH_TIMEOUT(firstStarted.load(), 5000);
        dispatch_async_back(
            [&] { record(dispatch_async_to_sync([] { dispatch_async_to_sync_resulthandler("second"); })); });
        // Each caller got its own result (the order of recording is free).
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                // The lambda is evaluated again at every poll. It sorts a copy under the lock and
                // leaves the shared list alone.
                QMutexLocker lock(&mutex);
                QStringList sorted = results;
                sorted.sort();
                return sorted;
            }(),
            QStringList({"first", "second"}), 5000);
    }

    void asyncToSyncRefusesToWaitOnItself()
    {
        // The starting value is a valid QVariant, so an invalid one afterwards proves that the
        // nested call returned and was assigned.
        QVariant inner = "untouched";
        const QVariant outer = dispatch_async_to_sync([&] {
            // The outer call holds the turn until its task delivers, so a nested call that waited
            // for a turn would never return. It comes back with an invalid value instead.
            inner = dispatch_async_to_sync([] { dispatch_async_to_sync_resulthandler("inner"); });
            dispatch_async_to_sync_resulthandler("outer");
        });
        QVERIFY(!inner.isValid());
        // This also shows that the refused task delivered nothing: "inner" would have come first,
        // and the first result wins.
        QCOMPARE(outer.toString(), QString("outer"));
    }
};

ASHVAULT_TEST_MAIN(TestCoreHelpers)
#include "tst_corehelpers.moc"
