// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's start and daily pings go through server logging, and only to a
// configured server.
#include "enginefixture.h"
#include "simulatedsleep.h"
#include "testmain.h"

#include <lumakit/core/infovalues.h>
#include <lumakit/diagnostics/serverlogging.h>

#include <lumakit/services/correcttimer.h>

#include <QMutex>
#include <QUrlQuery>

namespace {
// What server logging would have posted, by kind.
struct PostedKinds
{
    // Both callbacks and both getters hold this lock, so the fields stay consistent even if a ping
    // is logged on a thread other than the test's.
    QMutex lock;
    QStringList kinds;
    // Counts questions to the online probe, so an attempted ping shows here even when nothing gets
    // posted.
    int probed = 0;

    // Both callbacks capture this object. The tests declare it before the engine, so it is in
    // place for the start ping and is destroyed only after the engine.
    PostedKinds()
    {
        KTServerLogging::setOnlineProbe([this] {
            QMutexLocker locker(&lock);
            ++probed;
            return true;
        });
        KTServerLogging::setTransport([this](const QUrl &report) {
            QMutexLocker locker(&lock);
            kinds << QUrlQuery(report).queryItemValue("kind");
            return true;
        });
    }
    // Empty functions replace the callbacks, which would otherwise point to a destroyed object.
    ~PostedKinds()
    {
        KTServerLogging::setTransport({});
        KTServerLogging::setOnlineProbe({});
    }
    QStringList posted()
    {
        QMutexLocker locker(&lock);
        return kinds;
    }
    int probes()
    {
        QMutexLocker locker(&lock);
        return probed;
    }
};

// A day passes (in a sleep, so nothing waits): the engine's daily run comes.
void passADay(Ashvault &engine, SimulatedSleep &sleep)
{
    // The engine arms this timer in its own time; the sleep has to find it armed, or no daily run
    // would come due.
    QTRY_VERIFY_WITH_TIMEOUT(engine.trimTimer() && engine.trimTimer()->isArmed(), 10000);
    // A day and one minute, in milliseconds: the extra minute takes the clock clearly past the due
    // time.
    sleep.sleepFor(qint64(kSecondsPerDay + 60) * 1000);
}
} // namespace

class TestPings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { EngineFixture::setUpProcess(); }

    void startAndDailyPingsReachAConfiguredServer()
    {
        InfoValuesForTesting info;
        info.set(kReportServerKey, "reports.invalid");
        PostedKinds posted;
        SimulatedSleep sleep;
        Ashvault engine(nullptr, false);
        // Waiting for the start ping before the day passes fixes the order of the two entries
        // compared below.
        QTRY_COMPARE_WITH_TIMEOUT(posted.posted(), QStringList{"ping-start"}, 30000);
        passADay(engine, sleep);
        QTRY_COMPARE_WITH_TIMEOUT(posted.posted(), QStringList({"ping-start", "ping-daily"}), 30000);
        engine.finishWork(30000);
    }

    void withoutAServerNothingIsPosted()
    {
        PostedKinds posted;
        SimulatedSleep sleep;
        Ashvault engine(nullptr, false);
        passADay(engine, sleep);
        // Two probes, for the start and the daily run, show that both pings were attempted.
        // Without this wait the empty list below could just mean that the engine had not got that
        // far.
        QTRY_COMPARE_WITH_TIMEOUT(posted.probes(), 2, 30000);
        QCOMPARE(posted.posted(), QStringList());
        engine.finishWork(30000);
    }
};

ASHVAULT_TEST_MAIN(TestPings)
#include "tst_pings.moc"
