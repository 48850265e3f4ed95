#include "enginefixture.h"
#include "testmain.h"

#include <lumakit/core/alert.h>
#include <platform/workspace.h>

#include <QFileInfo>

class TestBackupStatus : public QObject
{
    Q_OBJECT

    std::unique_ptr<Ashvault> m_engine;
    QList<QUrl> m_opened;

    // Counts "BackupStatusChanged" while it lives.
    struct StatusCounter
    {
        StatusCounter() { token = notificationCenter->addObserver(kBackupStatusChangedKey, [this](const auto &) { ++count; }); }
        ~StatusCounter() { notificationCenter->removeObserver(token); }
        quint64 token = 0;
        int count = 0;
    };

    static void breakTrash()
    {
        removeItem(QFile::encodeName(StandardFolders::trashFolder()));
        QDir().mkpath(StandardFolders::trashFolder());
        EngineFixture::writeFile(EngineFixture::trash(), "a file where the folder should be");
    }

private Q_SLOTS:
    void initTestCase()
    {
        EngineFixture::setUpProcess();
        setDefaultInt(kBackupStatusKey, 0);
        m_engine = std::make_unique<Ashvault>(nullptr, false);
        workspace->setOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    void cleanupTestCase() { m_engine.reset(); }

    void init()
    {
        removeItem(QFile::encodeName(StandardFolders::trashFolder()));
        EngineFixture::reset();
        setDefaultInt(kBackupStatusKey, 0);
        m_opened.clear();
    }

    void fileSystemTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("persistent");
        for (const char *type : {"ext4", "xfs", "btrfs", "zfs", "overlay", "BTRFS", "f2fs\n"})
            QTest::newRow(type) << QString(type) << true;
        for (const char *type : {"tmpfs", "ramfs", "squashfs", "iso9660", "nfs", "cifs", "fuse.sshfs", ""})
            QTest::newRow(type) << QString(type) << false;
    }

    void fileSystemTypes()
    {
        QFETCH(QString, type);
        QFETCH(bool, persistent);
        QCOMPARE(Ashvault::isPersistentLocalFileSystem(type), persistent);
    }

    void healthyHomeKeepsBackupOn()
    {
        if (!Ashvault::haveAPFS())
            QSKIP("the test home is not on a persistent local file system");
        setDefaultInt(kBackupStatusKey, 1);
        StatusCounter counter;
        Ashvault::refreshStatus();
        QCOMPARE(defaultInt(kBackupStatusKey), 1);
        QCOMPARE(counter.count, 1);
        // The Trash is made on demand, as a desktop does on its first deletion.
        QVERIFY(QFileInfo(StandardFolders::trashInfoFolder()).isDir());
    }

    void unreadableTrashSwitchesBackupOff()
    {
        breakTrash();
        QVERIFY(!Ashvault::hasFullDiskAccess());
        setDefaultInt(kBackupStatusKey, 1);
        StatusCounter counter;
        Ashvault::refreshStatus();
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
        QCOMPARE(counter.count, 1);
    }

    void togglingOnFallsBackWithOneNotificationAndOffRunsNoCheck()
    {
        breakTrash();
        StatusCounter counter;
        Ashvault::toggleStatus();
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
        QCOMPARE(counter.count, 1);

        // Off from on: the checks would have made the missing Trash; they do not run.
        removeItem(QFile::encodeName(StandardFolders::trashFolder()));
        setDefaultInt(kBackupStatusKey, 1);
        Ashvault::toggleStatus();
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
        QCOMPARE(counter.count, 2);
        QVERIFY(!QFileInfo::exists(StandardFolders::trashFolder()));
    }

    void openersGoThroughTheWorkspace()
    {
        m_engine->openBackupFolder();
        Ashvault::openFullDiskPreferences();
        QCOMPARE(m_opened, (QList<QUrl>{lw->suppURL(), QUrl::fromLocalFile(StandardFolders::trashFilesFolder())}));
    }

    void deleteAllAsksWithCountAndSize_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancel") << "Cancel";
        QTest::newRow("delete") << "Delete Backups";
    }

    void deleteAllAsksWithCountAndSize()
    {
        QFETCH(QString, answer);
        const QByteArray folder = EngineFixture::backups();
        EngineFixture::makeSparse(folder + "/2021-03-07_09.05.02__a", kBytesPerMebibyte + kBytesPerMebibyte / 2);
        QVERIFY(mkdir(folder + "/2021-03-07_09.05.02__b", 0755) == 0);
        EngineFixture::makeSparse(folder + "/2021-03-07_09.05.02__b/inner", kBytesPerMebibyte);
        EngineFixture::writeFile(folder + "/user file", "mine");
        BackupRecords::append("2021-03-07_09.05.02__a", QDateTime::currentDateTimeUtc());
        BackupRecords::append("2021-03-07_09.05.02__b", QDateTime::currentDateTimeUtc());
        BackupRecords::append("2021-03-07_09.05.02__gone", QDateTime::currentDateTimeUtc());
        EngineFixture::settle();

        ChangeCounter changes;
        const int beepsBefore = systemBeepCount();
        ModalAnswerer answerer({answer});
        m_engine->deleteAllBackups();
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 5000);
        QVERIFY2(answerer.seen().first().endsWith("|Are you sure you want to remove 3 backups with a total size of 2.50 MB"),
                 qPrintable(answerer.seen().first()));

        if (answer == "Cancel") {
            EngineFixture::settle(); // what the answer queued has run
            QCOMPARE(changes.count(), 0);
            QCOMPARE(BackupRecords::backups().size(), 3);
            QVERIFY(QFileInfo::exists(QFile::decodeName(folder) + "/2021-03-07_09.05.02__a"));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(systemBeepCount() - beepsBefore, 1, 5000); // one per missing backup
        QVERIFY(BackupRecords::backups().isEmpty());
        QCOMPARE(defaultArray(kBackupsKey), std::optional<QVariantList>(QVariantList()));
        QCOMPARE(defaultDict(kBackupDatesKey), std::optional<QVariantMap>(QVariantMap()));
        QCOMPARE(EngineFixture::backupNames(), QList<QByteArray>{"user file"});
    }

    void deleteAllWithNothingRecorded()
    {
        ChangeCounter changes;
        ModalAnswerer answerer({"Delete Backups"});
        m_engine->deleteAllBackups();
        QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 5000);
        QVERIFY(answerer.seen().first().endsWith("remove 0 backups with a total size of 0.00 MB"));
    }
};

ASHVAULT_TEST_MAIN(TestBackupStatus)
#include "tst_backupstatus.moc"
