// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <platform/dispatch.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

// Results written by tasks on other threads and read by the test on the main thread.
struct TaskRecord
{
    // Guards the fields below. A test may read a field without the lock once it has seen ran set
    // under it, because the task writes its fields in the same locked block.
    QMutex mutex;
    bool ran = false;
    bool onMainThread = false;
    // Compared with other thread pointers and not dereferenced, so it may outlive the thread it
    // names.
    QThread *thread = nullptr;
    // Starts below zero, so a value that was not written cannot pass for an elapsed time of 0 ms
    // or more.
    qint64 elapsedMs = -1;
    QList<int> order;
};

// Runs tasks through dispatch and checks on which thread, in which order and how soon they come.
// Most tests let the task fill a shared record and poll it with the QTRY macros, which also
// process events, so tasks queued to the main thread can run during the wait. Two tests use
// semaphores where threads have to block.
class TestDispatch final : public QObject
{
    Q_OBJECT

private slots:
    void isMainThreadAnswersPerThread();
    void asyncMainQueuesEvenOnMainThread();
    void asyncMainKeepsOrder_data();
    void asyncMainKeepsOrder();
    void asyncBackRunsOffMainThread();
    void afterHonoursDelay_data();
    void afterHonoursDelay();
    void afterBackDoesNotNeedMainLoop();
    void backPoolGrowsWhileTasksBlock();
};

void TestDispatch::isMainThreadAnswersPerThread()
{
    QVERIFY(dispatch::isMainThread());
    auto record = std::make_shared<TaskRecord>();
    // The task holds its own reference to the record, which therefore stays valid even if the wait
    // below gives up and the test returns first.
    dispatch::asyncBack([record] {
        QMutexLocker lock(&record->mutex);
        record->onMainThread = dispatch::isMainThread();
        record->ran = true;
    });
    // The inner function is called anew at each poll and holds the mutex just for the read, so the
    // task can get in between polls.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QMutexLocker lock(&record->mutex);
            return record->ran;
        }(),
        5000);
    QVERIFY(!record->onMainThread);
}

void TestDispatch::asyncMainQueuesEvenOnMainThread()
{
    bool ran = false;
    // No events are processed between this call and the next check, so a task that has run by then
    // was called directly instead of queued.
    dispatch::asyncMain([&ran] { ran = true; });
    QVERIFY(!ran); // returned before the task ran
    QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
}

void TestDispatch::asyncMainKeepsOrder_data()
{
    QTest::addColumn<bool>("fromBackground");
    QTest::newRow("queued on the main thread") << false;
    QTest::newRow("queued from a background thread") << true;
}

void TestDispatch::asyncMainKeepsOrder()
{
    QFETCH(bool, fromBackground);
    constexpr int count = 200;
    auto record = std::make_shared<TaskRecord>();
    // Starts true and is only ever cleared, so a single task on the wrong thread is remembered
    // whatever the later ones do.
    auto allOnMain = std::make_shared<std::atomic<bool>>(true);
    // The whole loop runs on one thread, here or in the background, so the 200 calls have a
    // definite order to keep.
    auto queueAll = [record, allOnMain] {
        for (int i = 0; i < count; ++i) {
            dispatch::asyncMain([record, allOnMain, i] {
                if (!dispatch::isMainThread())
                    allOnMain->store(false);
                QMutexLocker lock(&record->mutex);
                record->order << i;
            });
        }
    };
    if (fromBackground)
        dispatch::asyncBack(queueAll);
    else
        queueAll();

    QList<int> expected;
    for (int i = 0; i < count; ++i)
        expected << i;
    // A list that is still growing, say 0 to 57, is unequal and gets polled again. A list with two
    // numbers swapped can never become equal and fails when the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            QMutexLocker lock(&record->mutex);
            return record->order;
        }(),
        expected, 5000);
    QVERIFY(allOnMain->load());
}

void TestDispatch::asyncBackRunsOffMainThread()
{
    auto record = std::make_shared<TaskRecord>();
    dispatch::asyncBack([record] {
        QMutexLocker lock(&record->mutex);
        record->thread = QThread::currentThread();
        record->ran = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QMutexLocker lock(&record->mutex);
            return record->ran;
        }(),
        5000);
    QVERIFY(record->thread != nullptr);
    // The pointer was stored in the same locked block as ran, so it is set by the time the wait
    // ends.
    QVERIFY(record->thread != QThread::currentThread());
}

void TestDispatch::afterHonoursDelay_data()
{
    QTest::addColumn<bool>("onBack");
    QTest::addColumn<bool>("calledFromBackground");
    QTest::addColumn<double>("delay");
    QTest::newRow("main, called on main") << false << false << 0.3;
    QTest::newRow("main, called from background") << false << true << 0.3;
    QTest::newRow("main, no delay") << false << false << 0.0;
    QTest::newRow("back, called on main") << true << false << 0.3;
    QTest::newRow("back, called from background") << true << true << 0.3;
    // A negative delay counts as none: the expected minimum is clamped to 0 ms further down.
    QTest::newRow("back, negative delay runs at once") << true << false << -1.0;
}

void TestDispatch::afterHonoursDelay()
{
    QFETCH(bool, onBack);
    QFETCH(bool, calledFromBackground);
    QFETCH(double, delay);

    auto record = std::make_shared<TaskRecord>();
    auto clock = std::make_shared<QElapsedTimer>();
    // Started before anything is scheduled, so time spent reaching a background thread can
    // lengthen the measured delay but not shorten it.
    clock->start();
    auto task = [record, clock] {
        QMutexLocker lock(&record->mutex);
        record->elapsedMs = clock->elapsed();
        record->onMainThread = dispatch::isMainThread();
        record->ran = true;
    };
    // Holds the choice of target queue, so the same call can be made from either thread.
    auto schedule = [onBack, delay, task] {
        if (onBack)
            dispatch::afterBack(task, delay);
        else
            dispatch::afterMain(task, delay);
    };
    if (calledFromBackground)
        dispatch::asyncBack(schedule);
    else
        schedule();

    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QMutexLocker lock(&record->mutex);
            return record->ran;
        }(),
        10000);
    // A delay of 0.3 gives 300 ms, and -1.0 is raised to 0.0 first and gives 0 ms.
    const qint64 delayMs = qint64(std::max(delay, 0.0) * 1000);
    // Not before its time; not far too late either, which the bounded wait above tells.
    QVERIFY2(record->elapsedMs >= delayMs, qPrintable(QString::number(record->elapsedMs)));
    QCOMPARE(record->onMainThread, !onBack);
}

void TestDispatch::afterBackDoesNotNeedMainLoop()
{
    // The main thread blocks without an event loop; the delayed background task still comes.
    auto done = std::make_shared<QSemaphore>();
    QElapsedTimer clock;
    clock.start();
    dispatch::afterBack([done] { done->release(); }, 0.1);
    // Blocks this thread without processing events, so a delayed task that went by way of the main
    // loop would not arrive in time.
    QVERIFY(done->tryAcquire(1, 5000));
    QVERIFY(clock.elapsed() >= 100);
}

void TestDispatch::backPoolGrowsWhileTasksBlock()
{
    // Each task holds its thread until all have started: only a pool that adds a thread
    // per waiting task gets them all running.
    constexpr int count = 10;
    // The tasks refer to these locals directly. The last one a task touches is finished, and the
    // test waits for it to reach count before it goes out of scope.
    QSemaphore started;
    QSemaphore release;
    std::atomic<int> finished{0};
    std::atomic<int> timedOut{0};
    for (int i = 0; i < count; ++i) {
        dispatch::asyncBack([&] {
            started.release();
            // The time limit lets a task end even if the test releases nothing; such a task is
            // counted and fails the test below.
            if (!release.tryAcquire(1, 10000))
                timedOut.fetch_add(1);
            finished.fetch_add(1);
        });
    }
    // Succeeds when all ten permits are there together. The result is kept and checked later,
    // because a failing check here would return while tasks still use the locals.
    const bool allStarted = started.tryAcquire(count, 5000);
    // Done whether or not all started, so tasks still waiting for a thread also find a permit and
    // the pool drains.
    release.release(count);
    QTRY_COMPARE_WITH_TIMEOUT(finished.load(), count, 15000);
    QVERIFY(allStarted);
    QCOMPARE(timedOut.load(), 0);
    QVERIFY(dispatch::backPool()->maxThreadCount() >= count);
}

// The moc output is included after this line because the Q_OBJECT class is declared in a source
// file and not in a header.
ASHVAULT_TEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
