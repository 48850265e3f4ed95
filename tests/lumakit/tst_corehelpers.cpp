#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/makestring.h>

#include <QDateTime>
#include <QThread>
#include <QTimeZone>

#include <atomic>
#include <thread>

class TestCoreHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void makeStringFormats_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("object") << makeString("making backup of file: %@", QString("Report.pdf"))
                                << "making backup of file: Report.pdf";
        QTest::newRow("null object") << makeString("[%@]", QString()) << "[(null)]";
        QTest::newRow("integers") << makeString("%i %li %lu %llu %d", -1, 2L, 3UL, 4ULL, 5) << "-1 2 3 4 5";
        QTest::newRow("real") << makeString("%.2f MB", 1.005 * 1000) << "1005.00 MB";
        QTest::newRow("percent and C string") << makeString("100%% %s", "done") << "100% done";
        QTest::newRow("width and flags") << makeString("[%5i|%-4i|%03i]", 42, 7, 5) << "[   42|7   |005]";
        QTest::newRow("hex") << makeString("%x %X", 255u, 255u) << "ff FF";
        QTest::newRow("list") << makeString("%@", QVariantList{1, "two words"}) << "(\n    1,\n    \"two words\"\n)";
        QTest::newRow("dictionary") << makeString("%@", QVariantMap{{"a", 1}}) << "{\n    a = 1;\n}";
        QTest::newRow("date") << makeString("%@", QDateTime(QDate(2021, 3, 7), QTime(9, 5, 2), Qt::UTC))
                              << "2021-03-07 09:05:02 +0000";
        QTest::newRow("missing argument") << makeString("a %@ b %i") << "a  b ";
        QTest::newRow("trailing percent") << makeString("50%") << "50%";
    }

    void makeStringFormats()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void defaultsAddToArrayKeepsNewest()
    {
        setDefaultString("ring", "not an array");
        for (int i = 0; i < 12; ++i)
            lw_defaults_addtoarray("ring", i, 10);
        const QVariantList list = defaultArray("ring").value();
        QCOMPARE(list.size(), 10);
        QCOMPARE(list.first().toInt(), 2);
        QCOMPARE(list.last().toInt(), 11);
    }

    void logRingWrapsPerLevel()
    {
        for (int i = 0; i < 11; ++i)
            lw_log_level(LogError, "message %i", i);
        lw_log_level(LogNotice, "notice");
        QVERIFY(defaultString("lumakit_asl_lev3_pos0").endsWith(" message: message 10"));
        QVERIFY(defaultString("lumakit_asl_lev3_pos1").endsWith(" message: message 1"));
        QVERIFY(defaultString("lumakit_asl_lev5_pos0").endsWith(" message: notice"));
        QVERIFY(defaultString("lumakit_asl_lev3_pos0").startsWith("date: "));
    }

    void asyncMainReturnsBeforeTheTaskRuns()
    {
        bool ran = false;
        dispatch_async_main([&] { ran = true; });
        QVERIFY(!ran);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
    }

    void syncMainRunsInlineOnMainAndWaitsFromBack()
    {
        bool ran = false;
        dispatch_sync_main([&] { ran = true; });
        QVERIFY(ran);

        std::atomic<bool> onMain{false};
        std::atomic<bool> returned{false};
        std::thread worker([&] {
            dispatch_sync_main([&] { onMain = QThread::currentThread() == qApp->thread(); });
            returned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(returned.load(), 5000);
        worker.join();
        QVERIFY(onMain.load());
    }

    void backHelpersRunOffMain()
    {
        std::atomic<bool> offMain{false};
        dispatch_sync_back([&] { offMain = QThread::currentThread() != qApp->thread(); });
        QVERIFY(offMain.load());

        std::atomic<bool> later{false};
        dispatch_after_back([&] { later = true; }, 0.05f);
        QTRY_VERIFY_WITH_TIMEOUT(later.load(), 5000);
    }

    void syncBackTimeout()
    {
        QVERIFY(!dispatch_sync_back_timeout([] {}, 2.0f));
        std::atomic<bool> finished{false};
        QElapsedTimer timer;
        timer.start();
        QVERIFY(dispatch_sync_back_timeout([&] { QThread::msleep(400); finished = true; }, 0.2f));
        QVERIFY(timer.elapsed() < 390);
        QTRY_VERIFY_WITH_TIMEOUT(finished.load(), 5000); // the task goes on
    }

    void asyncToSyncDeliversFromAnotherThread()
    {
        const QVariant result = dispatch_async_to_sync([] {
            dispatch_async_back([] { dispatch_async_to_sync_resulthandler(42); });
        });
        QCOMPARE(result.toInt(), 42);
        // A result handed over before the task returns is not lost.
        QCOMPARE(dispatch_async_to_sync([] { dispatch_async_to_sync_resulthandler("now"); }).toString(), QString("now"));
    }
};

ASHVAULT_TEST_MAIN(TestCoreHelpers)
#include "tst_corehelpers.moc"
