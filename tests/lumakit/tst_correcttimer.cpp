// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sleep-aware timer, driven through the workspace centre's sleep and wake notices
// and a movable clock: no real sleep, and no waiting for a date that lies far ahead.
#include "testmain.h"

#include "simulatedsleep.h"

#include <QRegularExpression>
#include <QThread>

#include <memory>

namespace {
// The handlers write to these counters through a reference, so a Runs must outlive its timer. The
// slots declare it before the timer for that reason.
struct Runs
{
    int timer = 0;
    int drop = 0;
};

// The date is counted from the timer's own movable clock, so it stays right after earlier slots
// have moved that clock. Without withDrop the timer gets an empty block.
std::unique_ptr<KTCorrectTimer> makeTimer(qint64 inMs, Runs &runs, bool withDrop = true)
{
    return std::make_unique<KTCorrectTimer>(
        KTCorrectTimer::now().addMSecs(inMs), [&runs] { ++runs.timer; },
        withDrop ? KTCorrectTimer::Block([&runs] { ++runs.drop; }) : KTCorrectTimer::Block());
}
} // namespace

class TestCorrectTimer final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One simulation serves all slots and must exist before the first timer is made.
    void initTestCase() { m_sleep = std::make_unique<SimulatedSleep>(); }
    void cleanupTestCase() { m_sleep.reset(); }

    void aDateThatPassesInSleepRunsTheDropHandlerOnce()
    {
        Runs runs;
        auto timer = makeTimer(3'600'000, runs);
        QVERIFY(timer->isArmed());
        // The date is one hour ahead and the sleep lasts two, so the machine wakes an hour too
        // late.
        m_sleep->sleepFor(2 * 3'600'000);
        QCOMPARE(runs.drop, 1);
        QCOMPARE(runs.timer, 0);
        QVERIFY(!timer->isArmed());
        // Done: later sleeps and wakes are not its business.
        m_sleep->sleepFor(0);
        m_sleep->sleepFor(24 * 3'600'000);
        QCOMPARE(runs.drop, 1);
        QCOMPARE(runs.timer, 0);
        // These still read 1 after three sleeps, so the two later ones left the finished timer
        // untouched.
        QCOMPARE(timer->i5.load(), 1);
        QCOMPARE(timer->i8.load(), 1);
        QCOMPARE(timer->i9.load(), 1);
    }

    void aDateStillAheadIsArmedAgainAndFiresOnce()
    {
        Runs runs;
        auto timer = makeTimer(1'000, runs);
        m_sleep->sleepFor(500); // wakes half a second before the date
        QVERIFY(timer->isArmed());
        QCOMPARE(timer->i10.load(), 1);
        // The remaining half second passes in real time, with the event loop running so that the
        // timer can fire.
        QTRY_COMPARE_WITH_TIMEOUT(runs.timer, 1, 10000);
        QVERIFY(KTCorrectTimer::now() >= timer->date());
        QCOMPARE(runs.drop, 0);
        QVERIFY(!timer->isArmed());
        QCOMPARE(timer->i4.load(), 1);
    }

    void aMissedDateWithoutDropHandlerLeavesTheTimerIdle()
    {
        Runs runs;
        // The date is 60 seconds ahead and the sleep takes 120, so it is missed with no drop
        // handler to call.
        auto timer = makeTimer(60'000, runs, false);
        m_sleep->sleepFor(120'000);
        QVERIFY(!timer->isArmed());
        QCOMPARE(timer->i8.load(), 1);
        QCOMPARE(timer->i9.load(), 0);
        // Still listening, and never runs the handler late.
        m_sleep->sleepFor(0);
        QCOMPARE(timer->i6.load(), 2);
        QCOMPARE(runs.timer, 0);
    }

    void aDateInThePastFiresAtOnce()
    {
        Runs runs;
        // A date already past when the timer is made does not count as missed in sleep, so the
        // ordinary handler runs.
        auto timer = makeTimer(-60'000, runs);
        QTRY_COMPARE_WITH_TIMEOUT(runs.timer, 1, 10000);
        QCOMPARE(runs.drop, 0);
    }

    void invalidatedRunsNothing()
    {
        Runs runs;
        auto timer = makeTimer(0, runs);
        // No events have been processed since the timer was made, so it is stopped before its due
        // date can fire.
        timer->invalidate();
        m_sleep->sleepFor(60'000);
        QCOMPARE(timer->i5.load(), 0);
        // Gives a shot that was wrongly left pending the chance to run before the counters are
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(!timer->isArmed());
        QCOMPARE(runs.timer + runs.drop, 0);
    }

    // The daily-run pattern: the handler itself arms the next timer in its place.
    void aHandlerMayReplaceItsTimer()
    {
        int runs = 0;
        QPointer<KTCorrectTimer> current;
        // A std::function lets the lambda call itself by name. The handlers refer to it and to the
        // locals above, so the last timer must go before this slot ends.
        std::function<void()> arm = [&] {
            // This may run inside the old timer's own handler, so deletion is put off until that
            // handler has returned.
            if (current)
                current->deleteLater();
            // Only the first date is due at once. Later ones lie an hour ahead, or the chain would
            // rearm and fire without end.
            current = new KTCorrectTimer(
                KTCorrectTimer::now().addMSecs(runs == 0 ? 0 : 3'600'000),
                [&] {
                    ++runs;
                    arm();
                },
                [&] {
                    ++runs;
                    arm();
                });
        };
        arm();
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 10000);
        QTRY_VERIFY(current && current->isArmed());
        // Two hours of sleep pass the one-hour date, so this time the drop handler counts and arms
        // the successor.
        m_sleep->sleepFor(2 * 3'600'000);
        QCOMPARE(runs, 2);
        QVERIFY(current->isArmed());
        delete current;
    }

    void notesFromAnotherThreadAreHandledOnTheTimersThread()
    {
        Runs runs;
        auto timer = makeTimer(3'600'000, runs);
        std::unique_ptr<QThread> poster(
            QThread::create([] { NotificationCenter::workspaceCenter()->post(NSWorkspaceWillSleepNotification); }));
        // The thread has finished before anything is checked, but its note still needs this
        // thread's event loop, hence the polling below.
        poster->start();
        QVERIFY(poster->wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(timer->i5.load(), 1, 10000);
        QVERIFY(!timer->isArmed());
        // Posted from the timer's own thread, the note is handled before post() returns, so no
        // polling is needed.
        NotificationCenter::workspaceCenter()->post(NSWorkspaceDidWakeNotification);
        QVERIFY(timer->isArmed());
    }

    void infoListsTheCountersAndIdentities()
    {
        Runs runs;
        auto timer = makeTimer(3'600'000, runs);
        m_sleep->sleepFor(0);
        // Ten counters, a dash and three pointers. Each pointer must contain a nonzero digit, so a
        // null one does not match.
        static const QRegularExpression shape(
            QStringLiteral("^1 2 0 0 1 1 0 0 0 1 - 0x[0-9a-f]*[1-9a-f][0-9a-f]* 0x[0-9a-f]*[1-9a-f][0-9a-f]* "
                           "0x[0-9a-f]*[1-9a-f][0-9a-f]*$"));
        QVERIFY2(shape.match(timer->info()).hasMatch(), qPrintable(timer->info()));
        timer->invalidate();
        // Compared with the text before, only the third number changes, from 0 to 1.
        QVERIFY2(timer->info().startsWith("1 2 1 0 1 1 0 0 0 1 - "), qPrintable(timer->info()));
        // The printed form of a null pointer is taken from the same formatter instead of being
        // written out here.
        const QString null = QString::asprintf("%p", static_cast<void *>(nullptr));
        QVERIFY2(timer->info().endsWith(" - " + null + " " + null + " " + null), qPrintable(timer->info()));
    }

private:
    std::unique_ptr<SimulatedSleep> m_sleep;
};

ASHVAULT_TEST_MAIN(TestCorrectTimer)
#include "tst_correcttimer.moc"
