// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "enginefixture.h"
#include "testmain.h"

#include <QFileInfo>

// Checks that the stored backup switch follows the state of the home Trash, and which file system
// names count as persistent and local. The cases set the value under kBackupStatusKey, call the
// engine's static functions, then read the value back and count the notifications posted. One
// engine serves the whole class, while init() clears the Trash and puts the switch back to 0
// before each test, so that no case depends on what another left.
class TestBackupStatus : public QObject
{
    Q_OBJECT

    std::unique_ptr<Ashvault> m_engine;

    // Counts "BackupStatusChanged" while it lives.
    struct StatusCounter
    {
        StatusCounter()
        {
            // The lambda holds this, so the observer has to go in the destructor, before count
            // does.
            token = notificationCenter->addObserver(kBackupStatusChangedKey, [this](const auto &) { ++count; });
        }
        ~StatusCounter() { notificationCenter->removeObserver(token); }
        quint64 token = 0;
        int count = 0;
    };

    static void breakTrash()
    {
        removeItem(QFile::encodeName(StandardFolders::trashFolder()));
        // The parent folder has to exist again before a file can be written in the place of its
        // subfolder.
        QDir().mkpath(StandardFolders::trashFolder());
        EngineFixture::writeFile(EngineFixture::trash(), "a file where the folder should be");
    }

private Q_SLOTS:
    void initTestCase()
    {
        EngineFixture::setUpProcess();
        setDefaultInt(kBackupStatusKey, 0);
        m_engine = std::make_unique<Ashvault>(nullptr, false);
    }
    void cleanupTestCase() { m_engine.reset(); }

    void init()
    {
        // Clears away the plain file breakTrash() may have left where a folder belongs.
        removeItem(QFile::encodeName(StandardFolders::trashFolder()));
        EngineFixture::reset();
        setDefaultInt(kBackupStatusKey, 0);
    }

    void fileSystemTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("persistent");
        // "BTRFS" shows that case is ignored, "f2fs\n" that trailing white space is.
        for (const char *type : {"ext4", "xfs", "btrfs", "zfs", "overlay", "BTRFS", "f2fs\n"})
            QTest::newRow(type) << QString(type) << true;
        // In memory, read-only or over a network; an empty name counts as not persistent either.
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
        // One notification is posted even though the value stays 1.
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
        // init() left the switch at 0, so this toggle tries to turn it on; the failed check ends
        // at 0 again, with one notification and not two.
        QCOMPARE(counter.count, 1);

        // Off from on: the checks would have made the missing Trash; they do not run.
        removeItem(QFile::encodeName(StandardFolders::trashFolder()));
        setDefaultInt(kBackupStatusKey, 1);
        Ashvault::toggleStatus();
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
        // The counter runs on from the first toggle: 1 + 1.
        QCOMPARE(counter.count, 2);
        QVERIFY(!QFileInfo::exists(StandardFolders::trashFolder()));
    }
};

ASHVAULT_TEST_MAIN(TestBackupStatus)
#include "tst_backupstatus.moc"
