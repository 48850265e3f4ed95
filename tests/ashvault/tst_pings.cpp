// The engine's start and daily pings go through server logging, and only to a
// configured server.
#include "enginefixture.h"
#include "testmain.h"

#include <lumakit/core/infovalues.h>
#include <lumakit/diagnostics/serverlogging.h>

#include <QMutex>
#include <QTimer>
#include <QUrlQuery>

namespace {
// What server logging would have posted, by kind.
struct PostedKinds
{
    QMutex lock;
    QStringList kinds;
    int probed = 0;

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
        });
    }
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

void fireDailyTimer(Ashvault &engine)
{
    for (QTimer *timer : engine.findChildren<QTimer *>())
        if (timer->interval() == 86400 * 1000)
            QMetaObject::invokeMethod(timer, "timeout");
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
        Ashvault engine(nullptr, false);
        QTRY_COMPARE_WITH_TIMEOUT(posted.posted(), QStringList{"ping-start"}, 30000);
        fireDailyTimer(engine);
        QTRY_COMPARE_WITH_TIMEOUT(posted.posted(), QStringList({"ping-start", "ping-daily"}), 30000);
        engine.finishWork(30000);
    }

    void withoutAServerNothingIsPosted()
    {
        PostedKinds posted;
        Ashvault engine(nullptr, false);
        fireDailyTimer(engine);
        QTRY_COMPARE_WITH_TIMEOUT(posted.probes(), 2, 30000);
        QCOMPARE(posted.posted(), QStringList());
        engine.finishWork(30000);
    }
};

ASHVAULT_TEST_MAIN(TestPings)
#include "tst_pings.moc"
