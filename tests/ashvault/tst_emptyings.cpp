// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Emptyings of the Trash: told apart from restores and moves, recorded, and undone.
#include "enginefixture.h"
#include "testmain.h"

#include <ashvault/engine/emptyingundo.h>
#include <lumakit/foundation/filenames.h>
#include <platform/trash.h>

#include <QElapsedTimer>
#include <QSignalSpy>

namespace {
// A fixed deletion date in whole seconds, as info files store no fractions; the same date goes
// into each info file written here.
const QDateTime kDeleted(QDate(2026, 11, 30), QTime(17, 45, 12));

QByteArray documents() { return QFile::encodeName(QDir::homePath()) + "/Documents"; }

// Moves an item into the Trash as a desktop does: its info file first, then a rename.
void trashItem(const QByteArray &name)
{
    const QByteArray path = documents() + '/' + name;
    // The name is escaped by infoText(), which matters for "plan 100%.odt" with its space and
    // percent sign. A failed QVERIFY leaves only this helper, and the calling test runs on.
    QVERIFY(::writeFile(EngineFixture::trashInfo() + '/' + name + ".trashinfo", Trash::infoText(path, kDeleted)));
    // A rename keeps the item itself, with its identity on the file system, where a copy would
    // make a new one.
    QVERIFY(rename(path.constData(), (EngineFixture::trash() + '/' + name).constData()) == 0);
}

// Items of several kinds in the Trash: two files and a folder.
void trashThree()
{
    QDir().mkpath(QFile::decodeName(documents() + "/photos"));
    EngineFixture::writeFile(documents() + "/report.txt", "report");
    EngineFixture::writeFile(documents() + "/plan 100%.odt", QByteArray(5000, 'p'));
    EngineFixture::writeFile(documents() + "/photos/a.jpg", "jpeg");
    for (const QByteArray &name : {QByteArray("report.txt"), QByteArray("plan 100%.odt"), QByteArray("photos")})
        trashItem(name);
}

// Deletes the entries for good but keeps the two folders. A folder that can't be listed counts as
// empty, so calling this on a partly emptied Trash is fine.
void emptyTrash()
{
    for (const QByteArray &folder : {EngineFixture::trash(), EngineFixture::trashInfo()})
        for (const QByteArray &name : folderEntryNames(folder).value_or(QList<QByteArray>()))
            QVERIFY(removeItem(folder + '/' + name));
}

// Everything in the Trash: name → content (a folder: its entries' names).
QMap<QByteArray, QByteArray> trashContents()
{
    QMap<QByteArray, QByteArray> contents;
    for (const QByteArray &name : folderEntryNames(EngineFixture::trash()).value_or(QList<QByteArray>())) {
        const QByteArray path = EngineFixture::trash() + '/' + name;
        // Only a folder yields a list of entries; without one the path is taken for a file and its
        // content is read.
        const std::optional<QList<QByteArray>> entries = folderEntryNames(path);
        contents.insert(name, entries ? entries->join(',') : EngineFixture::readFile(path));
    }
    return contents;
}
} // namespace

// Each test trashes items, runs a pass to back them up, lets them leave the Trash and runs another
// pass, which has to work out how they left. The results are read from two sides: the stored
// records in BackupRecords and the notifications gathered in m_emptied. Without the first pass
// there would be no backup for an emptying to refer to.
class TestEmptyings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { EngineFixture::setUpProcess(); }
    void init()
    {
        EngineFixture::reset();
        removeItem(documents());
        QDir().mkpath(QFile::decodeName(documents()));
        m_emptied.clear();
        // Registered before the engine is made, so no notification from it can be missed.
        m_token = notificationCenter->addObserver(
            kTrashEmptiedKey, [this](const NotificationCenter::Notification &note) { m_emptied << note.userInfo; });
        m_engine = quietEngine();
    }
    void cleanup()
    {
        m_engine.reset();
        // init() registers a new observer for each test; an old one left in place would add every
        // notification to m_emptied a second time.
        notificationCenter->removeObserver(m_token);
    }

    // Each row says how items leave the Trash: deleted, renamed back to their old path, or renamed
    // inside the Trash. An item in none of the three lists stays where it is, as the report and
    // the plan do in the last row.
    void whatLeftTheTrashAndHow_data()
    {
        QTest::addColumn<QByteArrayList>("deleted");
        QTest::addColumn<QByteArrayList>("restored");
        QTest::addColumn<QByteArrayList>("moved");

        const QByteArrayList all{"report.txt", "plan 100%.odt", "photos"};
        QTest::newRow("emptied") << all << QByteArrayList() << QByteArrayList();
        QTest::newRow("restored by the desktop") << QByteArrayList() << all << QByteArrayList();
        QTest::newRow("renamed in the Trash") << QByteArrayList() << QByteArrayList() << all;
        QTest::newRow("one deleted for good, the others restored")
            << QByteArrayList{"plan 100%.odt"} << QByteArrayList{"report.txt", "photos"} << QByteArrayList();
        // A folder of that name made again where the deleted one was is not the folder.
        QTest::newRow("deleted for good, another folder where it was")
            << QByteArrayList{"photos"} << QByteArrayList() << QByteArrayList();
    }
    // Only the deleted items may get a leaving date. Restored and renamed ones still exist
    // somewhere, so they must yield neither a date, an emptying nor a notification.
    void whatLeftTheTrashAndHow()
    {
        QFETCH(QByteArrayList, deleted);
        QFETCH(QByteArrayList, restored);
        QFETCH(QByteArrayList, moved);
        trashThree();
        pass();
        QCOMPARE(BackupRecords::backups().size(), 3);
        for (const QString &backup : BackupRecords::backups())
            QVERIFY(BackupRecords::isInTrash(backup));

        for (const QByteArray &name : deleted)
            QVERIFY(removeItem(EngineFixture::trash() + '/' + name));
        // The new folder has the path of the deleted one but is another folder; a check by path
        // alone would take this for a restore.
        if (QTest::currentDataTag() == QByteArray("deleted for good, another folder where it was"))
            QVERIFY(QDir().mkpath(QFile::decodeName(documents() + "/photos")));
        for (const QByteArray &name : restored)
            QVERIFY(rename(EngineFixture::trash() + '/' + name, documents() + '/' + name) == 0);
        // The item stays in the Trash under a new name, which no info file matches, and must still
        // not count as deleted.
        for (const QByteArray &name : moved)
            QVERIFY(rename(EngineFixture::trash() + '/' + name, EngineFixture::trash() + "/again " + name) == 0);
        pass();

        QStringList emptied;
        // A valid leaving date is what marks a backup as emptied. The backups come in an order of
        // their own, so both lists are sorted before they are compared.
        for (const QString &backup : BackupRecords::backups())
            if (BackupRecords::leftTrash(backup).isValid())
                emptied << BackupRecords::originalName(backup);
        QStringList expected;
        for (const QByteArray &name : deleted)
            expected << QString::fromUtf8(name);
        emptied.sort();
        expected.sort();
        QCOMPARE(emptied, expected);
        const QList<BackupRecords::Emptying> emptyings = BackupRecords::emptyings();
        // However many items were deleted between the two passes, they make one emptying: three
        // deleted give 1, none give 0.
        QCOMPARE(emptyings.size(), deleted.isEmpty() ? 0 : 1);
        QCOMPARE(m_emptied.size(), emptyings.size());
        if (!deleted.isEmpty()) {
            QCOMPARE(emptyings.first().backups.size(), deleted.size());
            // An empty disk stands for the home Trash.
            QVERIFY(emptyings.first().disk.isEmpty());
            QCOMPARE(m_emptied.first().value(QStringLiteral("Count")).toLongLong(), deleted.size());
            // The size told in the notification has to agree with the one worked out from the
            // records.
            QCOMPARE(quint64(m_emptied.first().value(QStringLiteral("Bytes")).toLongLong()),
                     EmptyingUndo::recordedBytes(emptyings.first()));
        }
    }

    void undoPutsEverythingBackOnceAndTheNextPassAddsNoBackup()
    {
        trashThree();
        // Kept from before the emptying, to show that undo restores the info file byte for byte.
        const QByteArray reportInfo = EngineFixture::readFile(EngineFixture::trashInfo() + "/report.txt.trashinfo");
        pass();
        const QMap<QByteArray, QByteArray> before = trashContents();
        emptyTrash();
        pass();
        const std::optional<BackupRecords::Emptying> emptying = EmptyingUndo::nth(1);
        QVERIFY(emptying);
        // nth() counts from 1, and there is just one emptying so far.
        QVERIFY(!EmptyingUndo::nth(2));

        QList<qsizetype> progress;
        // Packs both numbers into one: 1 of 3 becomes 13, 2 of 3 becomes 23. The list thus proves
        // one call for each item, in order, with a steady total.
        const EmptyingUndo::Outcome first =
            EmptyingUndo::undo(*emptying, [&](qsizetype done, qsizetype total) { progress << done * 10 + total; });
        QVERIFY(first.complete());
        QCOMPARE(first.putBack.size(), 3);
        QCOMPARE(progress, (QList<qsizetype>{13, 23, 33}));
        QCOMPARE(trashContents(), before);
        QCOMPARE(EngineFixture::readFile(EngineFixture::trashInfo() + "/report.txt.trashinfo"), reportInfo);
        // Known from the stored marks alone, as in a process that has seen no pass (the
        // command line while Ashvault is not running).
        BackupRecords::setInTrash({});
        for (const QString &backup : emptying->backups) {
            QVERIFY(!BackupRecords::leftTrash(backup).isValid());
            QVERIFY(EmptyingUndo::inTrash({backup}).contains(backup));
        }

        // Run again, before and after a pass has seen the items: nothing is added.
        for (int round = 0; round < 2; ++round) {
            const EmptyingUndo::Outcome again = EmptyingUndo::undo(*emptying);
            QVERIFY(again.putBack.isEmpty());
            QCOMPARE(again.alreadyInTrash.size(), 3);
            QCOMPARE(trashContents(), before);
            pass();
        }
        // The passes after the undo knew the returned items again: still three backups, not six.
        QCOMPARE(BackupRecords::backups().size(), 3);
        QCOMPARE(BackupRecords::emptyings().size(), 1);

        // Emptied once more: a second emptying of the same backups, undone as the first.
        emptyTrash();
        pass();
        // The undone emptying is not reopened; items that leave again start a new one.
        QCOMPARE(BackupRecords::emptyings().size(), 2);
        QVERIFY(EmptyingUndo::undo(*EmptyingUndo::nth(1)).complete());
        QCOMPARE(trashContents(), before);
    }

    void aTrashEmptiedOverSeveralPassesIsOneEmptyingUntilItIsUndone()
    {
        trashThree();
        pass();
        // The first part of the emptying: this pass records one backup, and the next one adds the
        // other two to the same record.
        QVERIFY(removeItem(EngineFixture::trash() + "/report.txt"));
        pass();
        emptyTrash();
        pass();
        QCOMPARE(BackupRecords::emptyings().size(), 1);
        QCOMPARE(BackupRecords::emptyings().first().backups.size(), 3);
        // Each pass told of it, the emptying grown: one date, the latest count.
        QCOMPARE(m_emptied.size(), 2);
        QCOMPARE(m_emptied.first().value(QStringLiteral("Date")), m_emptied.last().value(QStringLiteral("Date")));
        QCOMPARE(m_emptied.last().value(QStringLiteral("Count")).toLongLong(), 3);

        QVERIFY(EmptyingUndo::undo(*EmptyingUndo::nth(1)).complete());
        pass();
        emptyTrash();
        pass();
        // The undo closed the earlier emptying, so this one stands apart and holds all three
        // backups again.
        QCOMPARE(BackupRecords::emptyings().size(), 2);
        QCOMPARE(BackupRecords::emptyings().first().backups.size(), 3);
    }

    void undoAfterTrimmingPutsBackTheRestAndSaysWhatWent()
    {
        trashThree();
        pass();
        emptyTrash();
        pass();
        const QString plan = *std::find_if(BackupRecords::backups().cbegin(), BackupRecords::backups().cend(),
                                           [](const QString &b) { return b.endsWith(QLatin1String("plan 100%.odt")); });
        // Removing a backup also takes it out of the emptying, which then holds 3 - 1 = 2 backups
        // and lists the lost item by its original name.
        BackupRecords::removeBackupsNow({plan});
        const std::optional<BackupRecords::Emptying> emptying = EmptyingUndo::nth(1);
        QVERIFY(emptying);
        QCOMPARE(emptying->backups.size(), 2);
        QCOMPARE(emptying->gone, QStringList{QStringLiteral("plan 100%.odt")});

        const EmptyingUndo::Outcome undone = EmptyingUndo::undo(*emptying);
        QCOMPARE(undone.putBack.size(), 2);
        QCOMPARE(undone.gone, QStringList{QStringLiteral("plan 100%.odt")});
        // Both remaining items came back, but one that is gone for good keeps the outcome from
        // being complete.
        QVERIFY(!undone.complete());
        // The map sorts its keys, hence photos before report.txt.
        QCOMPARE(trashContents().keys(), (QList<QByteArray>{"photos", "report.txt"}));

        // Every backup of it gone: the emptying goes too.
        BackupRecords::removeBackupsNow(emptying->backups);
        QVERIFY(BackupRecords::emptyings().isEmpty());
    }

    void anEmptiedDisksTrashIsUndoneOnThatDiskOrNowhere()
    {
        trashThree();
        pass();
        emptyTrash();
        // Recorded by hand for a disk that isn't there. No pass has run since the Trash was
        // emptied, so this is the only emptying and nth(1) finds it.
        BackupRecords::recordEmptying({QDateTime::currentDateTimeUtc(), "/media/gone", BackupRecords::backups()});
        const EmptyingUndo::Outcome undone = EmptyingUndo::undo(*EmptyingUndo::nth(1));
        QCOMPARE(undone.missingDisk, QByteArray("/media/gone"));
        QVERIFY(undone.putBack.isEmpty());
        // The items must not land in the home Trash instead, even though their backups are at
        // hand.
        QVERIFY(trashContents().isEmpty());
    }

    void theLatestTwentyAreKept()
    {
        trashThree();
        pass();
        const QString report = BackupRecords::backups().first();
        // Dates one second apart, ending in 00 to 21. With 22 recorded and 20 kept, the two oldest
        // go, so the newest-first list runs from 21 down to 02.
        for (int i = 0; i < 22; ++i)
            BackupRecords::recordEmptying({QDateTime::fromSecsSinceEpoch(1800000000 + i), {}, {report}});
        const QList<BackupRecords::Emptying> kept = BackupRecords::emptyings();
        QCOMPARE(kept.size(), 20);
        QCOMPARE(kept.first().date.toSecsSinceEpoch(), 1800000021);
        QCOMPARE(kept.last().date.toSecsSinceEpoch(), 1800000002);
        // The stored list is cut as well, not just the one handed out.
        QCOMPARE(defaultArray(kEmptyingsKey).value_or(QVariantList()).size(), 20);
        // A backup named in several emptyings reports the date of the latest.
        QCOMPARE(BackupRecords::leftTrash(report).toSecsSinceEpoch(), 1800000021);
        // Names of no record are not kept.
        BackupRecords::recordEmptying({QDateTime::currentDateTimeUtc(), {}, {QStringLiteral("never recorded")}});
        QCOMPARE(BackupRecords::emptyings().size(), 20);
    }

    void itemsCopiedWhileTheTrashIsEmptiedBelongToThatEmptying()
    {
        trashThree();
        bool emptied = false;
        // Empties the Trash in the middle of the pass, right after the first copy. The flag keeps
        // later steps from doing it again.
        m_engine->setPassStepHookForTesting([&](Ashvault::PassStep step, const QByteArray &) {
            if (step == Ashvault::PassStep::Copied && !emptied) {
                emptied = true;
                emptyTrash();
            }
        });
        pass();
        // The hook refers to a local variable and the engine outlives this function, so it is
        // taken out here.
        m_engine->setPassStepHookForTesting({});
        // The copy read in full is kept; those that left before their copy have none.
        const QStringList kept = BackupRecords::backups();
        QCOMPARE(kept.size(), 1);
        pass();
        const std::optional<BackupRecords::Emptying> emptying = EmptyingUndo::nth(1);
        QVERIFY(emptying);
        QCOMPARE(emptying->backups, kept);
        QVERIFY(EmptyingUndo::undo(*emptying).complete());
        // One item comes back; the other two were deleted before they could be copied.
        QCOMPARE(trashContents().size(), 1);
    }

    // Makes sure that a large number of items is neither split over several emptyings nor told of
    // in several notifications.
    void thousandsOfItemsAreOneEmptyingAndOneUndo()
    {
        constexpr int kItems = 1500;
        for (int i = 0; i < kItems; ++i) {
            const QByteArray name = "item " + QByteArray::number(i) + ".txt";
            EngineFixture::writeFile(documents() + '/' + name, QByteArray::number(i));
            trashItem(name);
        }
        pass();
        QCOMPARE(BackupRecords::backups().size(), kItems);
        emptyTrash();
        pass();
        QCOMPARE(m_emptied.size(), 1);
        const std::optional<BackupRecords::Emptying> emptying = EmptyingUndo::nth(1);
        QVERIFY(emptying);
        QCOMPARE(emptying->backups.size(), kItems);
        qsizetype reports = 0;
        QElapsedTimer took;
        took.start();
        QVERIFY(EmptyingUndo::undo(*emptying, [&](qsizetype, qsizetype) { ++reports; }).complete());
        // The time is only logged; no limit is set on it.
        qInfo("%d items put back in %lld ms", kItems, qint64(took.elapsed()));
        QCOMPARE(reports, kItems);
        QCOMPARE(folderEntryNames(EngineFixture::trash()).value_or(QList<QByteArray>()).size(), kItems);
        // Each item needs its info file back too, so both folders must hold 1500 entries.
        QCOMPARE(folderEntryNames(EngineFixture::trashInfo()).value_or(QList<QByteArray>()).size(), kItems);
    }

private:
    // Runs one pass and lets things settle before the test looks at the Trash or changes it again.
    void pass()
    {
        runOnePass(*m_engine);
        EngineFixture::settle();
    }

    std::unique_ptr<Ashvault> m_engine;
    quint64 m_token = 0;
    // The details of each notification since init(), oldest first; the tests read Date, Count and
    // Bytes from them.
    QList<QVariantMap> m_emptied;
};

ASHVAULT_TEST_MAIN(TestEmptyings)
#include "tst_emptyings.moc"
