// A disk whose Trash the pass covers goes away in the middle of the pass.
#include "enginefixture.h"
#include "loopdisk.h"
#include "testmain.h"

#include <memory>

class TestDiskUnmount : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoopDisk> m_disk;

private Q_SLOTS:
    void initTestCase()
    {
        if (geteuid() != 0)
            QSKIP("needs root to mount a disk image");
        // Before the engine starts its threads, so that they see the disk too.
        m_disk = std::make_unique<LoopDisk>(QDir::homePath() + "/disk2", 16);
        if (!m_disk->isMounted())
            QSKIP(qPrintable(m_disk->skipReason()));
        EngineFixture::setUpProcess();
        EngineFixture::reset();
    }

    void itsPartOfThePassEndsCleanly()
    {
        const QByteArray files = m_disk->bytes() + "/.Trash-" + QByteArray::number(getuid()) + "/files";
        QVERIFY(QDir().mkpath(QFile::decodeName(files)));
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            EngineFixture::writeFile(files + '/' + name, name);
        setDefaultInt(kBackupStatusKey, 0);
        Ashvault engine(nullptr, false);
        engine.settleSeconds = 0;
        setDefaultInt(kBackupStatusKey, 1);
        // The disk goes as soon as its first item is copied.
        engine.setPassStepHookForTesting([&](Ashvault::PassStep step, const QByteArray &item) {
            if (step == Ashvault::PassStep::Copied && item.startsWith(files))
                m_disk->unmount();
        });
        PassCounter counter(engine);
        engine.backupTrash();
        QTRY_COMPARE_WITH_TIMEOUT(counter.count(), 1, 20000);
        // What was copied whole is kept with its origin; nothing else is recorded, nothing
        // half-made stays.
        const QStringList backups = BackupRecords::backups();
        QCOMPARE(backups.size(), 1);
        QCOMPARE(EngineFixture::backupNames(), QList<QByteArray>{QFile::encodeName(backups.first())});
        QVERIFY(!m_disk->isMounted());
    }
};

ASHVAULT_TEST_MAIN(TestDiskUnmount)
#include "tst_diskunmount.moc"
