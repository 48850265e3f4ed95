// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Giving backups back: in place, beside what is there, and into the Trash again.
#include "enginefixture.h"
#include "loopdisk.h"
#include "testmain.h"

#include <ashvault/engine/backuppass.h>
#include <ashvault/engine/restoration.h>
#include <lumakit/foundation/filenames.h>
#include <platform/propertylist.h>
#include <platform/trash.h>
#include <platform/userdefaults.h>
#include <lumakit/core/lumakit.h>

#include <QFileInfo>

#include <memory>

namespace {
// The same moment as the stamp 2026-11-30_17.45.12 in the backup names. The put-back test expects
// it again as the deletion date in the Trash.
const QDateTime kDeleted(QDate(2026, 11, 30), QTime(17, 45, 12));

// A backup as the pass makes it, with the origin the Trash gave.
QString addBackup(const QByteArray &name, const QByteArray &content, const QByteArray &originalPath = {})
{
    // A backup's name is the stamp, two underscores and the item's own name: "report.txt" becomes
    // "2026-11-30_17.45.12__report.txt".
    const QByteArray backupName = "2026-11-30_17.45.12__" + name;
    [&] { EngineFixture::writeFile(EngineFixture::backups() + '/' + backupName, content); }();
    BackupRecords::NewRecord record;
    record.name = nameFromBytes(backupName);
    record.made = QDateTime::currentDateTimeUtc();
    record.identity = {quint64(content.size()), 1, 1615107902000000000, 0};
    // With no original path the record gets no origin at all, rather than an empty one; the test
    // of a backup without a known origin relies on that.
    if (!originalPath.isEmpty())
        record.origin = BackupRecords::Origin{originalPath, kDeleted};
    BackupRecords::append(QList<BackupRecords::NewRecord>{record});
    return record.name;
}

// Paths are put together as bytes, because a file name on Linux need not be valid text and a
// detour through QString could change it.
QByteArray home() { return QFile::encodeName(QDir::homePath()); }
} // namespace

class TestRestoration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { EngineFixture::setUpProcess(); }
    // Qt Test calls this before each test function and each data row. Documents goes too, because
    // a file restored there by one test would be a conflict for the next.
    void init()
    {
        EngineFixture::reset();
        removeItem(home() + "/Documents");
    }

    void inPlaceMakesMissingFoldersAndKeepsNamesAndLinks()
    {
        // The bytes c3 a9 are an é, but ff occurs in no UTF-8 text. The name comes back unchanged
        // only if it is handled as bytes all the way through the record and the restoration.
        const QByteArray odd = "caf\xc3\xa9 \xff.txt"; // not all UTF-8
        // init() has removed Documents, so three levels of folders are missing: Documents, gone
        // and deeper.
        const QString file = addBackup(odd, "data", home() + "/Documents/gone/deeper/" + odd);
        const QByteArray linkBackup = EngineFixture::backups() + "/2026-11-30_17.45.12__link";
        // The target does not exist, so a restoration that followed the link instead of copying it
        // would find nothing to read. The link is made by hand because addBackup() writes regular
        // files.
        QVERIFY(symlink("/nowhere/at/all", linkBackup.constData()) == 0);
        BackupRecords::NewRecord link;
        link.name = QStringLiteral("2026-11-30_17.45.12__link");
        link.origin = BackupRecords::Origin{home() + "/Documents/link", kDeleted};
        BackupRecords::append(QList<BackupRecords::NewRecord>{link});

        const Restoration::Outcome restored = Restoration::restoreInPlace(file);
        QVERIFY2(restored.ok(), qPrintable(restored.reason.english()));
        QCOMPARE(restored.target, home() + "/Documents/gone/deeper/" + odd);
        QCOMPARE(EngineFixture::readFile(restored.target), QByteArray("data"));
        QVERIFY(Restoration::restoreInPlace(link.name).ok());
        // readlink() adds no terminating zero. The zeroed array, with one byte held back from the
        // size, supplies it, so the buffer can be read as a string below. The 15 is the length of
        // "/nowhere/at/all".
        char target[64] = {};
        QCOMPARE(readlink(QByteArray(home() + "/Documents/link").constData(), target, sizeof target - 1), 15);
        QCOMPARE(QByteArray(target), QByteArray("/nowhere/at/all"));
    }

    void somethingThereIsNeverReplaced()
    {
        const QString record = addBackup("report.txt", "backup", home() + "/Documents/report.txt");
        QVERIFY(QDir().mkpath(QDir::homePath() + "/Documents"));
        QVERIFY(writeFile(home() + "/Documents/report.txt", "newer work"));

        const Restoration::Outcome refused = Restoration::restoreInPlace(record);
        // Called without options, a restoration refuses when the name is taken, and reports Exists
        // rather than Failed so that a caller can tell the two apart.
        QCOMPARE(refused.status, Restoration::Outcome::Status::Exists);
        QCOMPARE(EngineFixture::readFile(home() + "/Documents/report.txt"), QByteArray("newer work"));

        // Keep Both: beside it, under a free name, as often as asked; a dangling link
        // counts as taken.
        QVERIFY(symlink("/nowhere", QByteArray(home() + "/Documents/report (restored 2).txt").constData()) == 0);
        Restoration::Options keepBoth;
        keepBoth.conflict = Restoration::Conflict::KeepBoth;
        // The first free name carries no number. The second call finds that one taken by the first
        // and "(restored 2)" taken by the dangling link, so it ends up at "(restored 3)".
        QCOMPARE(Restoration::restoreInPlace(record, keepBoth).target, home() + "/Documents/report (restored).txt");
        QCOMPARE(Restoration::restoreInPlace(record, keepBoth).target, home() + "/Documents/report (restored 3).txt");
        QCOMPARE(EngineFixture::readFile(home() + "/Documents/report (restored 3).txt"), QByteArray("backup"));
        QCOMPARE(EngineFixture::readFile(home() + "/Documents/report.txt"), QByteArray("newer work"));
    }

    void anItemOfADiskThatIsNotMountedIsNotRestoredInPlace()
    {
        // Nothing may be made where the disk would be mounted.
        const QByteArray disk = home() + "/usb-stick";
        BackupRecords::NewRecord record;
        record.name = QStringLiteral("2026-11-30_17.45.12__photo.jpg");
        // The third part of the origin is the folder where the item's disk was mounted. Here it is
        // a path in the home folder that does not exist, which stands for a disk that has been
        // unplugged.
        record.origin = BackupRecords::Origin{disk + "/photos/photo.jpg", kDeleted, disk};
        EngineFixture::writeFile(EngineFixture::backups() + "/2026-11-30_17.45.12__photo.jpg", "jpg");
        BackupRecords::append(QList<BackupRecords::NewRecord>{record});
        // The disk has to survive being stored and read back: with the path alone, the restoration
        // could not tell a missing disk from missing folders, which it would simply make.
        QCOMPARE(BackupRecords::origin(record.name)->disk, disk);
        const Restoration::Outcome outcome = Restoration::restoreInPlace(record.name);
        QCOMPARE(outcome.status, Restoration::Outcome::Status::Failed);
        QVERIFY2(outcome.reason.english().contains("not mounted"), qPrintable(outcome.reason.english()));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(disk)));
    }

    void keepBothNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("file") << QByteArray("report.txt") << false << QByteArray("report (restored).txt");
        // Only the last extension stays behind the addition, so "a.tar" counts as the stem and
        // ".gz" as the extension.
        QTest::newRow("two dots") << QByteArray("a.tar.gz") << false << QByteArray("a.tar (restored).gz");
        // A dot at the very start begins a hidden name, not an extension; otherwise the result
        // would be " (restored).bashrc".
        QTest::newRow("hidden") << QByteArray(".bashrc") << false << QByteArray(".bashrc (restored)");
        // A folder has no extension, so ".2" stays part of the name. The same name given as a file
        // would be split at the dot.
        QTest::newRow("folder with dot") << QByteArray("v1.2") << true << QByteArray("v1.2 (restored)");
        // The name has 254 bytes and " (restored)" adds 11, which is too long. The stem is cut
        // from 250 to 240, and 240 + 11 + 4 gives exactly 255; the extension is kept whole.
        QTest::newRow("longest name") << QByteArray(250, 'x') + ".txt" << false
                                      << QByteArray(240, 'x') + " (restored).txt";
        // Nothing follows the last dot, so there is no extension to keep at the end and the
        // addition goes after the dots.
        QTest::newRow("ends in dots") << QByteArray("notes...") << false << QByteArray("notes... (restored)");
        // 85 three-byte characters: 244 bytes of room end inside the 82nd.
        QTest::newRow("longest name, not ASCII")
            << QString(85, QChar(0x6587)).toUtf8() << false << QString(81, QChar(0x6587)).toUtf8() + " (restored)";
    }
    void keepBothNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, folder);
        QFETCH(QByteArray, expected);
        // The name asked for need not be taken: the addition comes in any case. A number would
        // follow only if the name with the addition were taken too.
        const QByteArray made = Restoration::keepBothName(home(), name, folder);
        QCOMPARE(made, expected);
        // NAME_MAX, 255 on Linux, counts bytes and not characters. The last row shows the
        // difference: 81 characters of three bytes are 243, plus 11 makes 254, because a further
        // character would not fit whole.
        QVERIFY(made.size() <= NAME_MAX);
    }

    void withoutAKnownOriginThereIsNoPlaceToRestoreTo()
    {
        // No original path is given, so the record has no origin. In place there is nowhere to go,
        // and the outcome must be a failure with a reason instead of a guessed folder.
        const QString record = addBackup("loose.txt", "x");
        QVERIFY(!Restoration::originalLocation(record));
        const Restoration::Outcome outcome = Restoration::restoreInPlace(record);
        QCOMPARE(outcome.status, Restoration::Outcome::Status::Failed);
        QVERIFY(!outcome.reason.english().isEmpty());
        // Restore To… still works: into the folder given.
        QVERIFY(Restoration::restore(record, home() + "/loose.txt").ok());
        // This file lies directly in the home folder and not in Documents, so the test removes it
        // itself.
        QVERIFY(unlink(QByteArray(home() + "/loose.txt").constData()) == 0);
    }

    void aFolderThatCannotBeWrittenIsWhatTheReasonNames()
    {
        // Root writes anywhere, but not on a read-only disk.
        std::unique_ptr<LoopDisk> disk;
        QByteArray folder = home() + "/locked";
        // Permission bits do not hold root back, so as root the folder becomes the mount point of
        // a small disk; any other user gets a folder without write permission.
        if (geteuid() == 0) {
            disk = std::make_unique<LoopDisk>(QFile::decodeName(folder), 8);
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->skipReason()));
            // The disk is mounted writable at first and turned read-only here. The check matters:
            // if the remount failed, root could write and the restorations below would succeed.
            QCOMPARE(runProcess("mount", {"-o", "remount,ro", disk->path()}).exitCode, 0);
        } else {
            QVERIFY(mkdir(folder.constData(), 0555) == 0);
        }
        // Runs on every way out from here on, failed checks included. The disk is let go first,
        // since its mount point cannot be removed while in use; then the folder gets its write
        // permission back and is removed.
        const auto unlock = qScopeGuard([&] {
            disk.reset();
            chmod(folder.constData(), 0755);
            removeItem(folder);
        });
        const QString file = addBackup("notes.txt", "n");
        // addBackup() can only write a regular file, so the next lines swap that file for a folder
        // of the same name. The record stays and now stands for a folder.
        const QString tree = addBackup("project", {});
        QVERIFY(unlink(EngineFixture::backups() + "/2026-11-30_17.45.12__project") == 0);
        QVERIFY(mkdir(EngineFixture::backups() + "/2026-11-30_17.45.12__project", 0755) == 0);
        QVERIFY(symlink("/nowhere", QByteArray(EngineFixture::backups() + "/2026-11-30_17.45.12__link").constData()) ==
                0);
        BackupRecords::append(QStringLiteral("2026-11-30_17.45.12__link"), QDateTime::currentDateTimeUtc());
        // One backup of each kind, a regular file, a folder and a symbolic link: whichever way the
        // copy is made, the reason has to name the same folder.
        for (const QString &record : {file, tree, QStringLiteral("2026-11-30_17.45.12__link")}) {
            const Restoration::Outcome outcome =
                Restoration::restore(record, folder + '/' + Restoration::restoredName(record));
            QCOMPARE(outcome.status, Restoration::Outcome::Status::Failed);
            // The backup itself is fine: its path would send the reader the wrong way.
            QVERIFY2(outcome.reason.english().endsWith(" while writing into " + displayPath(folder)),
                     qPrintable(outcome.reason.english()));
        }
    }

    void batchedRestoresTakeTheirNamesAtTheFlushAndReplaceNothing_data()
    {
        QTest::addColumn<bool>("keepBoth");
        QTest::newRow("refuse") << false;
        QTest::newRow("keep both") << true;
    }
    void batchedRestoresTakeTheirNamesAtTheFlushAndReplaceNothing()
    {
        QFETCH(bool, keepBoth);
        const QString a = addBackup("a.txt", "backup a");
        const QString b = addBackup("b.txt", "backup b");
        const QByteArray out = home() + "/out";
        QVERIFY(QDir().mkpath(QFile::decodeName(out)));
        const auto cleanUp = qScopeGuard([&] { removeItem(out); });
        // Declared after the clean-up guard and therefore destroyed before it runs: the batch is
        // finished with the folder by the time that is removed.
        Restoration::Batch batch;
        Restoration::Options options;
        options.batch = &batch;
        options.conflict = keepBoth ? Restoration::Conflict::KeepBoth : Restoration::Conflict::Refuse;
        // The first backup is asked for twice under one name. Neither request can see a conflict
        // yet, because nothing has its name before the flush, so both wait and the flush has to
        // settle it.
        for (const auto &[record, name] : {std::pair{a, "a.txt"}, std::pair{a, "a.txt"}, std::pair{b, "b.txt"}})
            QCOMPARE(Restoration::restore(record, out + '/' + name, options).status,
                     Restoration::Outcome::Status::Waiting);
        // Nothing under its name before the flush; what appears meanwhile stays as it is.
        QCOMPARE(Restoration::keepBothName(out, "a.txt", false), QByteArray("a (restored).txt"));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(out) + "/a.txt"));
        // This file appears after the request for b.txt was accepted, so a check made only at that
        // time would miss it. The name must be tested again, or taken without replacing, when the
        // flush comes.
        QVERIFY(writeFile(out + "/b.txt", "the user's"));

        const QList<Restoration::Batch::Done> done = batch.flush();
        using Status = Restoration::Outcome::Status;
        // One result for each request, in the order they were made, so the positions below match
        // the list above.
        QCOMPARE(done.size(), 3);
        QCOMPARE(done.at(0).outcome.status, Status::Restored);
        QCOMPARE(done.at(0).outcome.target, out + "/a.txt");
        // The first request has just taken a.txt within this same flush, so the second one meets
        // it like any other file: refused, or moved on to "a (restored).txt".
        QCOMPARE(done.at(1).outcome.status, keepBoth ? Status::Restored : Status::Exists);
        // A refused request still names its target: the path that was taken.
        QCOMPARE(done.at(1).outcome.target, out + (keepBoth ? "/a (restored).txt" : "/a.txt"));
        QCOMPARE(done.at(2).outcome.status, keepBoth ? Status::Restored : Status::Exists);
        QCOMPARE(EngineFixture::readFile(out + "/b.txt"), QByteArray("the user's"));
        if (keepBoth)
            QCOMPARE(EngineFixture::readFile(out + "/b (restored).txt"), QByteArray("backup b"));
        // The folder then holds two entries when refusing, a.txt and the user's b.txt, and four
        // when keeping both, with a "(restored)" copy of each. One more would be an unfinished
        // copy.
        QCOMPARE(EngineFixture::readFile(out + "/a.txt"), QByteArray("backup a"));
        // No unfinished copy left, no note of one.
        QCOMPARE(folderEntryNames(out)->size(), keepBoth ? 4 : 2);
        // Notes of unfinished copies would be hidden files among the backups, so a name with a
        // leading dot means that one was left behind.
        for (const QByteArray &name : folderEntryNames(EngineFixture::backups()).value_or(QList<QByteArray>()))
            QVERIFY2(!name.startsWith('.'), name.constData());
        // A flush leaves nothing waiting, so destroying the batch afterwards restores nothing a
        // second time.
        QVERIFY(batch.isEmpty());
    }

    void putBackLeavesAValidInfoFileAndNoSecondBackup()
    {
        // The space and the percent sign are there on purpose. A Trash info file holds the path
        // percent-encoded, so this name has to be written as "plan%20100%25.odt" and decoded again
        // to match.
        const QByteArray original = home() + "/Documents/plan 100%.odt";
        const QString record = addBackup("plan 100%.odt", "plan", original);
        // Something of that name in the Trash already: the put-back item gets another.
        EngineFixture::writeFile(EngineFixture::trash() + "/plan 100%.odt", "someone else's");
        const Restoration::PutBackOutcome put = Restoration::putBack(record);
        QVERIFY2(put.ok(), qPrintable(put.reason.english()));
        // In the Trash a taken name gets a number before its extension, starting at 2, and not the
        // "(restored)" of a restoration.
        QCOMPARE(put.trashName, QByteArray("plan 100%.2.odt"));
        QCOMPARE(EngineFixture::readFile(EngineFixture::trash() + '/' + put.trashName), QByteArray("plan"));
        const std::optional<Trash::Info> info =
            Trash::readInfo(QFile::encodeName(StandardFolders::trashFolder()), put.trashName);
        QVERIFY(info);
        QCOMPARE(info->originalPath, original);
        // The item keeps the date of its first deletion, not the time of the put-back.
        QCOMPARE(info->deletionDate, kDeleted);

        // The pass leaves it alone while it stays; once it is gone the mark goes too.
        const std::unique_ptr<Ashvault> engine = quietEngine();
        const auto pass = [&engine] { runOnePass(*engine); };
        pass();
        const QStringList afterPass = BackupRecords::backups();
        QCOMPARE(afterPass.size(), 2); // the backup and the other item, not the put-back one
        // Marks are kept under the item's full path in the Trash, so the name must be the one it
        // really got, with the 2, and not the one it had before.
        const QString mark = nameFromBytes(EngineFixture::trash() + '/' + put.trashName);
        QVERIFY(BackupRecords::putBackSource(mark));
        QVERIFY(unlink(EngineFixture::trash() + '/' + put.trashName) == 0);
        pass();
        QVERIFY(!BackupRecords::putBackSource(mark));
        // Only the mark is dropped with the item; the backup it was put back from stays, and so
        // does that of the other item.
        QCOMPARE(BackupRecords::backups(), afterPass);
    }

    // A put-back notes what it put back just after the item takes its name: a pass that meets
    // the item in between neither drops the mark nor backs the item up.
    void aPassWaitsForAPutBackToNoteItsItem()
    {
        const QString record = addBackup("plan.odt", "plan", home() + "/Documents/plan.odt");
        const QByteArray item = EngineFixture::trash() + "/plan.odt";
        const QString mark = nameFromBytes(item);
        // The steps of a put-back are done by hand here, to stop between them: the mark is stored
        // and the item is there, but the mark does not yet say which item it belongs to.
        BackupRecords::markPutBack(mark, record);
        EngineFixture::writeFile(item, "plan");

        const std::unique_ptr<Ashvault> engine = quietEngine();
        // With an hour to settle, a file written a moment ago counts as still arriving, so the
        // pass has to leave both the item and its unfinished mark alone.
        engine->settleSeconds = 3600; // the item has only just arrived
        runOnePass(*engine);
        QVERIFY(BackupRecords::putBackSource(mark));
        // The identity ties the mark to this very file, so that a pass can tell it from another
        // file that later has the same name.
        BackupRecords::notePutBackItems({{mark, *identityOf(item)}});
        // Without a settling time the age of the item no longer holds the pass back. If the item
        // gets no backup now, that is due to the noted identity alone.
        engine->settleSeconds = 0;
        runOnePass(*engine);
        QCOMPARE(BackupRecords::backups(), QStringList{record});
        QVERIFY(BackupRecords::putBackSource(mark));
    }

    // A pass that lists the Trash while put-backs wait for their names (a large undo of an
    // emptying takes a while) keeps their marks: named, the items get no second backup.
    void aPassDuringABatchOfPutBacksKeepsTheirMarks()
    {
        const QString record = addBackup("plan.odt", "plan", home() + "/Documents/plan.odt");
        const std::unique_ptr<Ashvault> engine = quietEngine();
        {
            // There is no call to flush() here: the batch gives its waiting items their names when
            // it is destroyed at the closing brace, as the check for plan.odt after it shows.
            Restoration::Batch batch;
            const Restoration::PutBackOutcome put = Restoration::putBack(record, nullptr, true, &batch);
            QVERIFY2(put.ok() && put.waiting, qPrintable(put.reason.english()));
            // At this moment the mark exists but no item has the name it speaks of, which looks
            // just like an item that has been deleted from the Trash. The pass must not drop the
            // mark for that reason.
            runOnePass(*engine);
        }
        QVERIFY(QFileInfo::exists(QFile::decodeName(EngineFixture::trash() + "/plan.odt")));
        // Now the item has its name. Had the first pass dropped the mark, this one would take
        // plan.odt for a newly deleted file and back it up a second time.
        runOnePass(*engine);
        QCOMPARE(BackupRecords::backups(), QStringList{record});
    }

    void batchedPutBacksTakeTheirNamesAtTheFlushOrLeaveNoTrace()
    {
        const QString plan = addBackup("plan.odt", "plan", home() + "/Documents/plan.odt");
        const QString notes = addBackup("notes.txt", "notes", home() + "/Documents/notes.txt");
        Restoration::Batch batch;
        for (const QString &record : {plan, notes}) {
            const Restoration::PutBackOutcome put = Restoration::putBack(record, nullptr, true, &batch);
            // Both have to hold: the put-back was accepted, and its item is still waiting for its
            // name.
            QVERIFY2(put.ok() && put.waiting, qPrintable(put.reason.english()));
        }
        // Nothing under an item's name before the flush; its info file is there already.
        QCOMPARE(folderEntryNames(EngineFixture::trash()).value_or(QList<QByteArray>()).size(), 2);
        // The two entries counted above are therefore copies under other names, one for each
        // put-back.
        QVERIFY(!QFileInfo::exists(QFile::decodeName(EngineFixture::trash() + "/plan.odt")));
        QVERIFY(QFileInfo::exists(QFile::decodeName(EngineFixture::trashInfo() + "/plan.odt.trashinfo")));
        // Something takes one name meanwhile: it stays, and that put-back leaves no trace.
        EngineFixture::writeFile(EngineFixture::trash() + "/notes.txt", "someone else's");
        const QList<Restoration::Batch::Done> done = batch.flush();
        QCOMPARE(done.size(), 2);
        QVERIFY(done.at(0).outcome.ok());
        QCOMPARE(done.at(1).outcome.status, Restoration::Outcome::Status::Exists);
        QCOMPARE(EngineFixture::readFile(EngineFixture::trash() + "/plan.odt"), QByteArray("plan"));
        QCOMPARE(EngineFixture::readFile(EngineFixture::trash() + "/notes.txt"), QByteArray("someone else's"));
        // Info file and mark are made before the name is taken, so a put-back that fails at the
        // flush has to take both back. Left behind, they would describe someone else's file as the
        // item put back.
        QVERIFY(!QFileInfo::exists(QFile::decodeName(EngineFixture::trashInfo() + "/notes.txt.trashinfo")));
        QVERIFY(!BackupRecords::putBackSource(nameFromBytes(EngineFixture::trash() + "/notes.txt")));
        QVERIFY(BackupRecords::putBackSource(nameFromBytes(EngineFixture::trash() + "/plan.odt")));
        // The item put back and the other file; the copy made for the refused put-back is gone.
        QCOMPARE(folderEntryNames(EngineFixture::trash()).value_or(QList<QByteArray>()).size(), 2);
        // What the item put back is, is on the disk by the time it has its name.
        QFile stored(userDefaults->filePath());
        // Reads the settings file itself, because userDefaults could answer from memory with
        // changes that are not yet written.
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // A file that cannot be parsed or a missing key gives an empty map here, so the size check
        // at the end fails instead of the test crashing.
        const QVariantMap marks =
            propertyListFromData(stored.readAll()).value_or(QVariant()).toMap().value(kBackupsPutBackKey).toMap();
        const QVariantMap planMark = marks.value(nameFromBytes(EngineFixture::trash() + "/plan.odt")).toMap();
        // A mark without the item has two entries, so more than two means that the identity has
        // been written as well.
        QVERIFY(planMark.size() > 2); // its backup, when it was marked, and the item
    }
};

ASHVAULT_TEST_MAIN(TestRestoration)
#include "tst_restoration.moc"
