// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A disk whose Trash the pass covers is given up by the user, or goes away in the middle
// of the pass; a disk that goes is no emptying of its Trash, and an emptied one is undone
// on that disk or nowhere.
#include "enginefixture.h"
#include "loopdisk.h"
#include "testmain.h"

#include <ashvault/engine/emptyingundo.h>
#include <ashvault/engine/trashdisks.h>
#include <platform/trash.h>
#include <platform/directoryobserver.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {
// Waits until a change made now, in a folder of its own, has been delivered to an
// observation slower than the engine's: a batch the engine had due before it has been
// delivered by then too.
void waitPastDueBatches()
{
    QTemporaryDir folder(QDir::homePath() + "/anchor-XXXXXX");
    int delivered = 0;
    const auto token = startObserving(
        folder.path(), [&](const QVariantList &) { ++delivered; }, false, 3.0);
    EngineFixture::writeFile(QFile::encodeName(folder.path()) + "/anchor", "anchor");
    QTRY_COMPARE_WITH_TIMEOUT(delivered, 1, 20000);
    QCoreApplication::processEvents();
}
} // namespace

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
    }

    void init() { EngineFixture::reset(); }

    void anUncoveredDiskNeitherStartsPassesNorReachesAGoneEngine()
    {
        const QByteArray trashFolder = m_disk->bytes() + "/.Trash-" + QByteArray::number(getuid());
        QVERIFY(QDir().mkpath(QFile::decodeName(trashFolder + "/files")) &&
                QDir().mkpath(QFile::decodeName(trashFolder + "/info")));
        TrashDisks::setCovered(m_disk->bytes(), true);
        auto engine = std::make_unique<Ashvault>(nullptr, true);
        const auto idle = [&] { return !engine->backupsRunning() && !engine->deferRunning(); };
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        QSignalSpy started(engine.get(), &Ashvault::passStarted);
        // Covered, its changes start passes.
        EngineFixture::writeFile(trashFolder + "/files/covered.txt", "covered");
        QTRY_VERIFY_WITH_TIMEOUT(started.count() > 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);

        TrashDisks::setCovered(m_disk->bytes(), false);
        notificationCenter->post(kTrashDisksChangedKey);
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        started.clear();
        EngineFixture::writeFile(trashFolder + "/files/uncovered.txt", "uncovered");
        waitPastDueBatches();
        QCOMPARE(started.count(), 0);

        // Nothing is left to call into the engine once it is gone (ASan would see it).
        engine.reset();
        EngineFixture::writeFile(trashFolder + "/files/after.txt", "after");
        waitPastDueBatches();
        TrashDisks::setCovered(m_disk->bytes(), true);
        QVERIFY(removeItem(trashFolder));
    }

    void itsPartOfThePassEndsCleanly()
    {
        const QByteArray files = m_disk->bytes() + "/.Trash-" + QByteArray::number(getuid()) + "/files";
        QVERIFY(QDir().mkpath(QFile::decodeName(files)));
        for (int item = 0; item < 20; ++item)
            EngineFixture::writeFile(files + "/item" + QByteArray::number(item), "item");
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
        // The pass says once that the disk's Trash went, not once for each item it held.
        const QStringList warnings = loggedMessages(LogWarning);
        QCOMPARE(warnings.filter("went away").size(), 1);
        QCOMPARE(warnings.filter("left the Trash").size(), 0);
    }

    void aDiskThatGoesIsNoEmptyingAndAnEmptiedOneIsUndoneThereOnly()
    {
        QVERIFY(m_disk->mount());
        const QByteArray trash = m_disk->bytes() + "/.Trash-" + QByteArray::number(getuid());
        removeItem(trash); // what the cases before left there
        QVERIFY(QDir().mkpath(QFile::decodeName(trash + "/files")) &&
                QDir().mkpath(QFile::decodeName(trash + "/info")));
        const QDateTime deleted(QDate(2026, 12, 1), QTime(9, 30));
        for (const QByteArray &name : {QByteArray("a.txt"), QByteArray("b.txt")}) {
            QVERIFY(::writeFile(trash + "/info/" + name + ".trashinfo",
                                Trash::infoText(m_disk->bytes() + "/work/" + name, deleted, m_disk->bytes())));
            EngineFixture::writeFile(trash + "/files/" + name, name);
        }
        TrashDisks::setCovered(m_disk->bytes(), true);
        const std::unique_ptr<Ashvault> engine = quietEngine();
        const auto pass = [&engine] { runOnePass(*engine); };
        pass();
        QCOMPARE(BackupRecords::backups().size(), 2);

        // Away and back: its items never left its Trash.
        m_disk->unmount();
        pass();
        QVERIFY(m_disk->mount());
        pass();
        QVERIFY(BackupRecords::emptyings().isEmpty());

        // Emptied, then the disk goes: the undo says so and puts nothing into the home Trash.
        for (const QByteArray &folder : {trash + "/files", trash + "/info"})
            for (const QByteArray &name : folderEntryNames(folder).value_or(QList<QByteArray>()))
                QVERIFY(removeItem(folder + '/' + name));
        pass();
        const std::optional<BackupRecords::Emptying> emptying = EmptyingUndo::nth(1);
        QVERIFY(emptying);
        QCOMPARE(emptying->disk, m_disk->bytes());
        QCOMPARE(emptying->backups.size(), 2);
        m_disk->unmount();
        const EmptyingUndo::Outcome away = EmptyingUndo::undo(*emptying);
        QCOMPARE(away.missingDisk, m_disk->bytes());
        QVERIFY(folderEntryNames(EngineFixture::trash()).value_or(QList<QByteArray>()).isEmpty());

        QVERIFY(m_disk->mount());
        QVERIFY(EmptyingUndo::undo(*emptying).complete());
        QList<QByteArray> back = folderEntryNames(trash + "/files").value_or(QList<QByteArray>());
        std::sort(back.begin(), back.end());
        QCOMPARE(back, (QList<QByteArray>{"a.txt", "b.txt"}));
        const std::optional<Trash::Info> info = Trash::readInfo(trash, "a.txt", m_disk->bytes());
        QVERIFY(info);
        QCOMPARE(info->originalPath, m_disk->bytes() + "/work/a.txt");
        QCOMPARE(info->deletionDate, deleted);
    }
};

ASHVAULT_TEST_MAIN(TestDiskUnmount)
#include "tst_diskunmount.moc"
