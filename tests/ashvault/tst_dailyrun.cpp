// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's daily run (trimming and expiry, then the ping) across the machine's sleep:
// a day that ended during the sleep is made up for once on waking; a wake before the
// day ends only re-arms. Sleep and wake are posted, the clock is moved instead of waited.
#include "enginefixture.h"
#include "testmain.h"

#include "simulatedsleep.h"

#include <QFileInfo>

class TestDailyRun final : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimulatedSleep> m_sleep;
    std::unique_ptr<Ashvault> m_engine;

    void sleepFor(qint64 seconds) { m_sleep->sleepFor(seconds * 1000); }

private Q_SLOTS:
    void initTestCase()
    {
        m_sleep = std::make_unique<SimulatedSleep>();
        EngineFixture::setUpProcess();
        EngineFixture::reset();
        setDefaultInt(kBackupStatusKey, 0);
        setDefaultInt(kDeleteOldEnabledKey, 0);
        m_engine = std::make_unique<Ashvault>(nullptr, false);
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->trimTimer() && m_engine->trimTimer()->isArmed(), 10000);
    }
    void cleanupTestCase()
    {
        m_engine.reset();
        m_sleep.reset();
    }

    void aWakeWithinTheDayOnlyRearms()
    {
        KTCorrectTimer *timer = m_engine->trimTimer();
        const QDateTime due = timer->date();
        QVERIFY(qAbs(KTCorrectTimer::now().secsTo(due) - kSecondsPerDay) < 60);
        sleepFor(3600);
        QCOMPARE(m_engine->trimTimer(), timer);
        QVERIFY(timer->isArmed());
        QCOMPARE(timer->date(), due);
    }

    void aDayEndedInSleepRunsOnceOnWaking()
    {
        // A backup older than the expiry, recorded after the start-up pass.
        const QString name = QStringLiteral("2021-03-07_09.05.02__old.txt");
        EngineFixture::writeFile(EngineFixture::backups() + "/" + name.toUtf8(), "old");
        BackupRecords::append(name, QDateTime::currentDateTime().addDays(-10));
        setDefaultInt(kDeleteOldThresholdKey, 1);
        setDefaultInt(kDeleteOldEnabledKey, 1);

        KTCorrectTimer *before = m_engine->trimTimer();
        sleepFor(2 * kSecondsPerDay);
        // The run happened (expiry removed the backup) and the next day is armed, once.
        KTCorrectTimer *after = m_engine->trimTimer();
        QVERIFY(after != before);
        QVERIFY(after->isArmed());
        QVERIFY(qAbs(KTCorrectTimer::now().secsTo(after->date()) - kSecondsPerDay) < 60);
        QCOMPARE(after->i1.load(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QFile::decodeName(EngineFixture::backups()) + "/" + name), 10000);
        QVERIFY(!defaultArray(kBackupsKey).value_or(QVariantList()).contains(name));
    }
};

ASHVAULT_TEST_MAIN(TestDailyRun)
#include "tst_dailyrun.moc"
