// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "enginefixture.h"
#include "testmain.h"

#include <lumakit/core/dispatchhelpers.h>
#include <platform/bundle.h>

#include <QFileInfo>
#include <QSemaphore>
#include <QThread>

#include <atomic>

// Trimming and expiry over a backup folder of sparse files (their logical size counts).
class TestTrimming : public QObject
{
    Q_OBJECT

    std::unique_ptr<Ashvault> m_engine;

    // Records and creates `count` backups of `mib` MiB each, oldest first, made `age` seconds ago.
    static QStringList addBackups(int count, qint64 mib, qint64 ageSeconds = 0, const QString &stem = "item")
    {
        // Names and ages are independent: the stamp in the name is fixed in 2021, while the age
        // that expiry goes by is the date stored with the record. Records are appended in the
        // order of the returned list, so names.mid(n) is what remains once the n oldest have gone.
        QStringList names;
        for (int i = 0; i < count; ++i) {
            // The seconds field is i % 60, so it repeats from the 61st item on; the index after
            // the stem keeps names distinct. For i = 61 the name is 2021-03-07_09.05.01__item61.
            const QString name = QString("2021-03-07_09.05.%1__%2%3").arg(i % 60, 2, 10, QChar('0')).arg(stem).arg(i);
            EngineFixture::makeSparse(EngineFixture::backups() + "/" + name.toUtf8(), mib * kBytesPerMebibyte);
            BackupRecords::append(name, QDateTime::currentDateTime().addSecs(-ageSeconds));
            names << name;
        }
        return names;
    }

    // What "BackupsTrimmed" said while it lives.
    struct TrimmedAnnouncements
    {
        TrimmedAnnouncements()
        {
            // The lambda writes through this, so the observer must not outlive the object; the
            // destructor removes it by its token. Create the object before the call under test, or
            // an announcement could go out with nobody listening.
            token = notificationCenter->addObserver(kBackupsTrimmedKey, [this](const auto &n) { seen << n.userInfo; });
        }
        ~TrimmedAnnouncements() { notificationCenter->removeObserver(token); }
        quint64 token = 0;
        QList<QVariantMap> seen;
    };

    static bool backupExists(const QString &name)
    {
        return QFileInfo::exists(QFile::decodeName(EngineFixture::backups()) + "/" + name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        EngineFixture::setUpProcess();
        // Backup stays switched off except in the last case, which sets this key to 1 around its
        // passes; the other cases fill the backup folder themselves.
        setDefaultInt(kBackupStatusKey, 0);
        m_engine = std::make_unique<Ashvault>(nullptr, false);
    }
    void cleanupTestCase() { m_engine.reset(); }

    // Qt Test runs this before each test function and again before each data row. Removing the
    // four keys means no limit set by one case reaches the next; the first case counts on trimming
    // being on with a limit of 3000 MiB when nothing is stored.
    void init()
    {
        EngineFixture::reset();
        setDefaultInt(kBackupStatusKey, 0);
        for (const QString &key :
             {kTrimBackupsEnabledKey, kTrimBackupsThresholdKey, kDeleteOldEnabledKey, kDeleteOldThresholdKey})
            userDefaults->removeObject(key);
    }

    void trimsOldestFirstDownToTheLimit()
    {
        // 32 backups of 100 MiB are 3200 MiB against a limit of 3000. Deleting the oldest leaves
        // 3100, still above; deleting the next leaves 3000, which is not above, so two go and
        // names.mid(2) remains.
        const QStringList names = addBackups(32, 100);
        TrimmedAnnouncements announced;
        m_engine->trimBackups();
        QCOMPARE(BackupRecords::backups(), names.mid(2));
        // The records are already right when trimBackups() returns, but the announcement may come
        // later through the event loop, so it is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(announced.seen.size(), 1, 5000);
        QCOMPARE(announced.seen.first().value("Reason").toString(), QStringLiteral("size"));
        QCOMPARE(announced.seen.first().value("Count").toLongLong(), 2);
        QVERIFY(!backupExists(names.at(0)) && !backupExists(names.at(1)) && backupExists(names.at(2)));
        QVERIFY(!BackupRecords::backupDates().contains(names.at(0)));
        const QStringList log = loggedMessages(LogNotice);
        QVERIFY(log.contains("size above threshold, we have to trim: 3200 > 3000"));
        QVERIFY(log.contains("size above threshold, we have to trim: 3100 > 3000"));
        // This line would be logged if the comparison were "at least" instead of "more than", and
        // a third backup would go.
        QVERIFY(!log.join('\n').contains("3000 > 3000"));
        QVERIFY(log.contains("deleting backup of file for trimming: " + names.at(1)));
    }

    void folderAtTheLimitOrTrimmingOffIsLeftAlone_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("enabled");
        // 30 times 100 MiB is exactly 3000, the boundary that has to count as within the limit.
        // The other row has 4000 MiB, so only the switch can hold the trim back.
        QTest::newRow("exactly at the limit") << 30 << 1;
        QTest::newRow("over the limit, trimming off") << 40 << 0;
    }

    void folderAtTheLimitOrTrimmingOffIsLeftAlone()
    {
        QFETCH(int, count);
        QFETCH(int, enabled);
        setDefaultInt(kTrimBackupsEnabledKey, enabled);
        const QStringList names = addBackups(count, 100);
        m_engine->trimBackups();
        QCOMPARE(BackupRecords::backups(), names);
    }

    void missingItemIsDroppedWithoutReducingTheTotal()
    {
        setDefaultInt(kTrimBackupsThresholdKey, 250);
        const QStringList names = addBackups(4, 100);
        // Only the file goes; its record stays first in the list. The trim therefore starts from
        // 300 MiB on disk and not from the 400 the records suggest. If the missing item were
        // subtracted like a real one, the total would seem to be 200 after the first step and
        // names.at(1) would be kept.
        QVERIFY(QFile::remove(QFile::decodeName(EngineFixture::backups()) + "/" + names.first()));
        m_engine->trimBackups();
        // 300 MiB left: the missing oldest goes, then the next one brings it to 200.
        QCOMPARE(BackupRecords::backups(), names.mid(2));
        QVERIFY(loggedMessages(LogError).contains("Error: backup doesn't exist: " + names.first()));
    }

    void userFilesOverTheLimitLeadToTheAlertAndCostNoBackup()
    {
        // Deleting every backup could not bring the folder under the limit: none is deleted.
        setDefaultInt(kTrimBackupsThresholdKey, 100);
        const QStringList names = addBackups(2, 10);
        // This file has no record, so a trim cannot count on removing it. The folder holds 520
        // MiB, and without both backups it would still hold 500 against a limit of 100.
        EngineFixture::makeSparse(EngineFixture::backups() + "/my own big file", 500 * kBytesPerMebibyte);
        AlertRecorder alerts;
        m_engine->trimBackups();
        QCOMPARE(BackupRecords::backups(), names);
        QTRY_COMPARE_WITH_TIMEOUT(alerts.seen.size(), 1, 5000);
        // Said as it is: nothing was trimmed, and where the files lie.
        QCOMPARE(alerts.seen.first().section('|', 1), "Error: no backup has been trimmed: files that " +
                                                          Bundle::name() + " did not make fill the backup folder " +
                                                          QFile::decodeName(EngineFixture::backups()) +
                                                          " beyond the threshold. please remove them.");
        QCOMPARE(alerts.buttonsSeen.first(), QStringList{"D'Oh"});
        QVERIFY(QFileInfo::exists(QFile::decodeName(EngineFixture::backups()) + "/my own big file"));
    }

    // Checks that a trim does not measure the folder in the middle of another deletion. Five
    // backups make 500 MiB. Run at the halfway point, a trim would find 400 MiB on disk but three
    // records, and would delete names 0 and 1 to get to 200. Run afterwards, it finds 300 and
    // deletes name 0 alone.
    void aDeletionByTheUserAndTheDailyTrimTakeTurns()
    {
        setDefaultInt(kTrimBackupsThresholdKey, 250);
        const QStringList names = addBackups(5, 100);
        // The user deletes the two newest, held when the first is gone: the second has
        // left the records but is still on disk.
        QSemaphore halfway;
        QSemaphore resume;
        int deleted = 0;
        // The progress callback blocks on resume, so the deletion has to run on another thread for
        // the test to get any further. The callbacks hold references to locals here, which is why
        // the test waits for the completion callback before it ends.
        Ashvault::deleteBackups(
            names.mid(3), [&](int) { ++deleted; },
            [&](qsizetype done, quint64) {
                if (done == 1) {
                    halfway.release();
                    resume.acquire();
                }
            });
        QVERIFY(halfway.tryAcquire(1, 10000));
        // The daily run's trim meanwhile: it waits for its turn (or, out of order, is done).
        QSemaphore trimmed;
        dispatch_async_back([&] {
            m_engine->trimBackups();
            trimmed.release();
        });
        // The deletion is let go only once the trim is known to be queued behind it, or to have
        // finished already. Resuming earlier could let the deletion end before the trim had begun,
        // and the case would pass without testing the overlap.
        QTRY_VERIFY_WITH_TIMEOUT(Ashvault::folderWorkWaitingForTesting() == 1 || trimmed.available() == 1, 10000);
        resume.release();
        QVERIFY(trimmed.tryAcquire(1, 20000));
        QTRY_COMPARE_WITH_TIMEOUT(deleted, 1, 20000);
        // The deletion left 300 MiB: the oldest alone goes.
        QCOMPARE(BackupRecords::backups(), names.mid(1, 2));
        QVERIFY(backupExists(names.at(1)) && backupExists(names.at(2)));
    }

    void expiryRemovesExactlyTheBackupsOlderThanTheLimit()
    {
        // With trimming by size off, only expiry can delete here. Its limit is not set, so the 30
        // days below are what applies with nothing stored.
        setDefaultInt(kTrimBackupsEnabledKey, 0);
        const qint64 limit = 30 * kSecondsPerDay;
        // Five seconds short of the limit leaves time for the test itself to run before this
        // backup would expire; one second past it is enough for the other. The young one is
        // recorded first, so a deletion that went by position instead of date would take the wrong
        // one.
        const QStringList young = addBackups(1, 1, limit - 5, "young");
        const QStringList old = addBackups(1, 1, limit + 1, "old");
        TrimmedAnnouncements announced;
        m_engine->trimBackups();
        QCOMPARE(BackupRecords::backups(), young);
        QTRY_COMPARE_WITH_TIMEOUT(announced.seen.size(), 1, 5000);
        QCOMPARE(announced.seen.first().value("Reason").toString(), QStringLiteral("age"));
        QCOMPARE(announced.seen.first().value("Count").toLongLong(), 1);
        QVERIFY(backupExists(young.first()) && !backupExists(old.first()));
        QVERIFY(!BackupRecords::backupDates().contains(old.first()));
        QVERIFY(loggedMessages(LogNotice).contains("deleting backup of file: old0 for expiry"));

        // The remaining backup is five seconds short of 30 days old, so a limit of one day now
        // removes it too.
        setDefaultInt(kDeleteOldThresholdKey, 1);
        m_engine->trimBackups();
        QVERIFY(BackupRecords::backups().isEmpty());
    }

    void expiryDatesDamagedRecordsAndDropsForeignOnesWithoutTouchingFiles()
    {
        setDefaultInt(kTrimBackupsEnabledKey, 0);
        const QStringList dated = addBackups(2, 1);
        const QString undated = "2021-03-07_09.05.02__undated";
        EngineFixture::writeFile(EngineFixture::backups() + "/" + undated.toUtf8(), "x");
        const QByteArray outside = QFile::encodeName(qEnvironmentVariable("HOME")) + "/precious";
        EngineFixture::writeFile(outside, "keep me");
        // Damages the records in two ways: names without a date, one with a file and one without,
        // and names with a slash that would lead out of the backup folder or into a subfolder. The
        // undated one goes between the two good ones so that a change of place would show.
        BackupRecords::update([&](QStringList &names, QVariantMap &dates) {
            names.insert(1, undated);
            names << "2021-03-07_09.05.03__gone"
                  << "../precious"
                  << "a/b";
            // A year is well past the expiry limit, so these two would be due for deletion if they
            // were handled as ordinary backups. The file outside must still read the same
            // afterwards.
            dates.insert("../precious", QDateTime::currentDateTime().addYears(-1));
            dates.insert("a/b", QDateTime::currentDateTime().addYears(-1));
        });
        m_engine->trimBackups();
        // The undated record keeps its backup and its place, dated by its file; one whose
        // item is gone, and names that are no file names, go; nothing outside is touched.
        QCOMPARE(BackupRecords::backups(), (QStringList{dated.at(0), undated, dated.at(1)}));
        QVERIFY(BackupRecords::backupDates().value(undated).toDateTime().isValid());
        QVERIFY(backupExists(undated));
        QCOMPARE(EngineFixture::readFile(outside), QByteArray("keep me"));
        QVERIFY(loggedMessages(LogError).contains("Error: damaged backup entry has no date: backup"));
        QVERIFY(loggedMessages(LogWarning)
                    .contains("Warning: backup " + undated + " had no date; dated by its file's change time"));
        // So the next start has nothing to adopt: it stays where it was.
        Ashvault::putRightWhatACrashLeft();
        QCOMPARE(BackupRecords::backups(), (QStringList{dated.at(0), undated, dated.at(1)}));
    }

    // Each row stores one setting, and expects how many of four backups survive and whether a
    // warning names the key. Together they hold 400 MiB, and at ten days old they are inside the
    // expiry limit that applies when none is stored.
    void hostileSettingsNeitherWrapNorDeleteEverything_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kept"); // of 4 backups of 100 MiB made 10 days ago
        QTest::addColumn<bool>("warned");
        const QVariant huge = QVariant::fromValue(qint64(1) << 44);
        // 2^44 MiB times 2^20 bytes is 2^64, which wraps to 0 in 64 bits; a limit of 0 would
        // delete everything. Such a value is huge but valid, so all four stay and no warning is
        // due.
        QTest::newRow("cap 2^44") << kTrimBackupsThresholdKey << huge << 4 << false;
        QTest::newRow("cap 2^62") << kTrimBackupsThresholdKey << QVariant::fromValue(qint64(1) << 62) << 4 << false;
        QTest::newRow("cap 250") << kTrimBackupsThresholdKey << QVariant::fromValue(qint64(250)) << 2 << false;
        // A whole number stored as a floating-point value is accepted like the integer: 400 MiB
        // goes to 300 and then 200, and two are kept. 1e300 is far beyond a 64-bit integer and
        // still has to act as a very high limit.
        QTest::newRow("cap 250.0") << kTrimBackupsThresholdKey << QVariant(250.0) << 2 << false;
        QTest::newRow("cap 1e300") << kTrimBackupsThresholdKey << QVariant(1e300) << 4 << false;
        // From here to the last cap row the value is no usable limit: text, even text made of
        // digits, a negative number, a fraction, a boolean and zero. Each must delete nothing and
        // leave a warning.
        QTest::newRow("cap text") << kTrimBackupsThresholdKey << QVariant(QStringLiteral("abc")) << 4 << true;
        QTest::newRow("cap -5") << kTrimBackupsThresholdKey << QVariant::fromValue(qint64(-5)) << 4 << true;
        QTest::newRow("cap 250 as text") << kTrimBackupsThresholdKey << QVariant(QStringLiteral("250")) << 4 << true;
        QTest::newRow("cap 0.5") << kTrimBackupsThresholdKey << QVariant(0.5) << 4 << true;
        QTest::newRow("cap false") << kTrimBackupsThresholdKey << QVariant(false) << 4 << true;
        QTest::newRow("cap 0") << kTrimBackupsThresholdKey << QVariant::fromValue(qint64(0)) << 4 << true;
        QTest::newRow("expiry -1") << kDeleteOldThresholdKey << QVariant::fromValue(qint64(-1)) << 4 << true;
        QTest::newRow("expiry text") << kDeleteOldThresholdKey << QVariant(QStringLiteral("soon")) << 4 << true;
        // 2^62 days times 86400 seconds is a multiple of 2^64 and would wrap to 0, making every
        // backup too old.
        QTest::newRow("expiry 2^62") << kDeleteOldThresholdKey << QVariant::fromValue(qint64(1) << 62) << 4 << false;
        QTest::newRow("expiry 0") << kDeleteOldThresholdKey << QVariant::fromValue(qint64(0)) << 4 << true;
        QTest::newRow("expiry false") << kDeleteOldThresholdKey << QVariant(false) << 4 << true;
        QTest::newRow("expiry 0.5") << kDeleteOldThresholdKey << QVariant(0.5) << 4 << true;
        // The one expiry row that deletes: five days is a valid limit and the backups are ten days
        // old. It shows that the other expiry rows keep their backups because of the value and not
        // because expiry is idle.
        QTest::newRow("expiry 5.0") << kDeleteOldThresholdKey << QVariant(5.0) << 0 << false;
    }

    void hostileSettingsNeitherWrapNorDeleteEverything()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, kept);
        QFETCH(bool, warned);
        const QStringList names = addBackups(4, 100, 10 * kSecondsPerDay);
        // Messages from earlier rows may still be in the log, so only what this row adds is
        // judged. removeOne takes away one copy for each earlier message, so a repeated identical
        // warning still counts as new.
        const QStringList before = loggedMessages(LogWarning);
        userDefaults->setObject(value, key);
        m_engine->trimBackups();
        // Deletion starts with the oldest, so the survivors are the last `kept` names; with kept
        // at 0, mid(4) is the empty list.
        QCOMPARE(BackupRecords::backups(), names.mid(4 - kept));
        QStringList fresh = loggedMessages(LogWarning);
        for (const QString &message : before)
            fresh.removeOne(message);
        QCOMPARE(fresh.join('\n').contains("Warning: the setting " + key), warned);
    }

    void largeSizeLimitsDoNotWrapInTheFilter()
    {
        EngineFixture::writeFile(EngineFixture::trash() + "/tiny.txt", "abc");
        setDefaultInt(kSkipLargeEnabledKey, 1);
        // Turned into bytes at 2^20 per MiB, 2^43 becomes 2^63, one more than a signed 64-bit
        // integer holds. A limit that wrapped to a negative number would make even this three-byte
        // file too large to back up. The negative setting further down must not have that effect
        // either.
        setDefaultInt(kSkipLargeThresholdKey, qint64(1) << 43);
        QVERIFY(!m_engine->shouldSkipBackup(EngineFixture::trash() + "/tiny.txt"));
        setDefaultInt(kSkipLargeThresholdKey, -7);
        QVERIFY(!m_engine->shouldSkipBackup(EngineFixture::trash() + "/tiny.txt"));
        userDefaults->removeObject(kSkipLargeThresholdKey);
    }

    void aTrashLargerThanTheCapKeepsTheNewestAndStopsChurning()
    {
        // 30 items of 300 KiB under a 2 MiB cap: room for six.
        setDefaultInt(kTrimBackupsThresholdKey, 2);
        const QByteArray trash = EngineFixture::trash();
        qint64 previousChange = 0;
        for (int i = 0; i < 30; ++i) {
            const QByteArray path = trash + "/item" + QByteArray::number(i).rightJustified(2, '0');
            // Trashed one after another: later items are newer in the Trash, by their
            // change times, which advance in the file system's clock ticks.
            EngineFixture::writeFile(path, QByteArray(300 * 1024, 'x'));
            struct stat st;
            // Files written within one clock tick share a change time and would have no order.
            // chmod to the same mode still renews the change time, so the loop repeats it until
            // the time is later than that of the item before.
            for (;;) {
                QVERIFY(stat(path.constData(), &st) == 0);
                const qint64 changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
                if (changed > previousChange) {
                    previousChange = changed;
                    break;
                }
                QVERIFY(chmod(path.constData(), 0644) == 0); // a new change time
            }
        }
        // A separate engine, so that the changed settle time and the hook do not stay on the one
        // the other cases share.
        Ashvault engine(nullptr, false);
        engine.settleSeconds = 0;
        std::atomic<int> copies{0};
        engine.setPassStepHookForTesting(
            [&](Ashvault::PassStep step, const QByteArray &) { copies += step == Ashvault::PassStep::Copied; });
        setDefaultInt(kBackupStatusKey, 1);
        // A trimmed item is still in the Trash, so a pass that looked only at which backups exist
        // would copy it again, trim it again, and so on. The second and third passes would show
        // this as a copy count above 30. Each pass is waited for before the next begins.
        for (int pass = 0; pass < 3; ++pass) {
            PassCounter counter(engine);
            engine.backupTrash();
            QTRY_COMPARE_WITH_TIMEOUT(counter.count(), 1, 20000);
        }
        setDefaultInt(kBackupStatusKey, 0);
        const QStringList kept = BackupRecords::backups();
        // Six copies take 1800 KiB of the 2048 allowed; a seventh would make 2100.
        QVERIFY2(kept.size() >= 5 && kept.size() <= 6, qPrintable(kept.join(", ")));
        // The newest items are the ones kept.
        QVERIFY2(kept.last().endsWith("__item29"), qPrintable(kept.last()));
        // Three passes copied each item once: nothing trimmed was copied again.
        QCOMPARE(copies.load(), 30);
        setDefaultInt(kTrimBackupsThresholdKey, 3000);
    }
};

ASHVAULT_TEST_MAIN(TestTrimming)
#include "tst_trimming.moc"
