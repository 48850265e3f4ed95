// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "enginefixture.h"
#include "testmain.h"

#include <ashvault/engine/settings.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/foundation/filenames.h>
#include <platform/trash.h>

#include <QLocale>
#include <QScopeGuard>
#include <QSemaphore>

#include <lumakit/foundation/fileoperations.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <thread>

// Drives the backup engine against a real Trash and backup folder in a temporary home, and checks
// that the files on disk and the records kept about them agree. A typical test puts items with
// fixed times in the Trash, takes an engine that starts nothing by itself, runs a pass and
// compares the backup folder with the recorded names. Passes work in the background and report
// through the event loop, so results are awaited with the QTRY macros, and tests that need an
// exact moment stop or disturb a pass through the engine's test hooks. Settings, records, the
// failure list and the notification centre are shared by the whole process. A test that changes
// one of them beyond what the per-test reset restores has to undo it itself, by a scope guard
// where a failed check could return early.
class TestAshvault : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { EngineFixture::setUpProcess(); }
    // Qt Test calls this before each test function and, for functions with a data table, before
    // each row. Rows therefore start with empty folders and records too, and backup is switched on
    // whatever the previous test left.
    void init() { EngineFixture::reset(); }

    // Each row formats the same instant. Berlin is one hour ahead of UTC in early March, giving
    // 10.05.02; New York is five behind, giving 04.05.02; Kathmandu is 5:45 ahead, giving
    // 14.50.02. The Arabic and Hindi locales could bring their own digits, and the expected texts
    // demand ASCII ones.
    void backupDatePart_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // 2021-03-07 09:05:02 UTC
        QTest::newRow("UTC, C") << QByteArray("UTC") << "C"
                                << "2021-03-07_09.05.02";
        QTest::newRow("Berlin, German") << QByteArray("Europe/Berlin") << "de_DE"
                                        << "2021-03-07_10.05.02";
        QTest::newRow("New York, Arabic digits") << QByteArray("America/New_York") << "ar_EG"
                                                 << "2021-03-07_04.05.02";
        QTest::newRow("Kathmandu, Hindi") << QByteArray("Asia/Kathmandu") << "hi_IN"
                                          << "2021-03-07_14.50.02";
    }

    // The instant is passed in as UTC while the expected text is in the zone of TZ, so the
    // conversion to local time must happen inside backupDatePart itself.
    void backupDatePart()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const QByteArray savedZone = qgetenv("TZ");
        qputenv("TZ", zone);
        // The C library caches the zone; tzset() makes it read the changed TZ variable.
        tzset();
        QLocale::setDefault(QLocale(locale));
        const QString part = Ashvault::backupDatePart(QDateTime::fromSecsSinceEpoch(1615107902, Qt::UTC));
        // Zone and locale go back before the first QCOMPARE, because a failed comparison returns
        // from the function at once and would leave them changed for the tests that follow.
        qputenv("TZ", savedZone);
        tzset();
        QLocale::setDefault(QLocale::c());
        QCOMPARE(part, expected);
        QCOMPARE(Ashvault::backupDatePart(QDateTime()), Ashvault::kUnknownDatePart);
        // A date such as 2021-03-07_09.05.02 has 10 + 1 + 8 = 19 characters. The text for an
        // unknown date has the same width, so the item's name begins at the same place in both
        // kinds of backup name.
        QCOMPARE(Ashvault::kUnknownDatePart.size(), 19);
    }

    // Covers the kinds of item whose name or content is easily damaged on the way: a separator
    // inside the name, bytes that are not UTF-8, a newline, a nested folder, and links both inside
    // a folder and at the top.
    void passCopiesEachNewItemByteExactly()
    {
        const QByteArray trash = EngineFixture::trash();
        EngineFixture::writeFile(trash + "/Report.pdf", "report");
        EngineFixture::writeFile(trash + "/a__b.txt", "double underscore");
        EngineFixture::writeFile(trash + "/bad\xff\xfe name", "not UTF-8");
        EngineFixture::writeFile(trash + "/line\nbreak", "newline");
        QVERIFY(mkdir(trash + "/Folder", 0755) == 0);
        QVERIFY(mkdir(trash + "/Folder/inner", 0755) == 0);
        EngineFixture::writeFile(trash + "/Folder/inner/file.txt", "inside");
        QVERIFY(symlink("inner/file.txt", trash + "/Folder/link") == 0);
        // Set after the folder's contents are made, since creating an entry changes the folder's
        // own modification time, and the backup's name is taken from that time.
        EngineFixture::setMtime(trash + "/Folder", 1615107902);
        QVERIFY(symlink("/etc/hostname", trash + "/Link") == 0);
        // The fixture sets times without following links, so this stamps the link itself and not
        // /etc/hostname.
        EngineFixture::setMtime(trash + "/Link", 1615107902);

        auto owner = quietEngine();
        Ashvault &engine = *owner;
        runOnePass(engine);

        const QString date = EngineFixture::datePart(1615107902);
        const QByteArray prefix = date.toLatin1() + "__";
        QList<QByteArray> expected{prefix + "Report.pdf",  prefix + "a__b.txt", prefix + "bad\xff\xfe name",
                                   prefix + "line\nbreak", prefix + "Folder",   prefix + "Link"};
        // backupNames() returns its list sorted by bytes; the expected names need the same order
        // for the lists to compare equal.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(EngineFixture::backupNames(), expected);

        const QByteArray backups = EngineFixture::backups();
        QCOMPARE(EngineFixture::readFile(backups + "/" + prefix + "bad\xff\xfe name"), QByteArray("not UTF-8"));
        // readlink() writes no terminating zero. The buffer starts zeroed and one byte is held
        // back from the call, so the target read is always a terminated string.
        char target[256] = {};
        QVERIFY(readlink(backups + "/" + prefix + "Folder/link", target, sizeof target - 1) > 0);
        QCOMPARE(QByteArray(target), QByteArray("inner/file.txt"));
        struct stat st;
        // lstat() looks at the link itself; stat() would follow it and report on the target
        // instead.
        QVERIFY(lstat(backups + "/" + prefix + "Link", &st) == 0 && S_ISLNK(st.st_mode));

        // Every copy is recorded once, with its time, under a text that maps back to its bytes.
        const QStringList records = BackupRecords::backups();
        QCOMPARE(records.size(), 6);
        const QVariantMap dates = BackupRecords::backupDates();
        QList<QByteArray> recordedBytes;
        for (const QString &record : records) {
            QVERIFY(record.startsWith(date + "__"));
            QVERIFY(dates.value(record).toDateTime().isValid());
            // Going from the recorded text back to bytes and comparing with the names on disk
            // proves the mapping loses nothing, even for the name with \xff\xfe in it.
            recordedBytes << bytesFromName(record).value();
        }
        std::sort(recordedBytes.begin(), recordedBytes.end());
        QCOMPARE(recordedBytes, expected);
        QVERIFY(records.contains(date + "__a__b.txt"));

        // A second pass over the unchanged Trash copies nothing and changes no record.
        runOnePass(engine);
        QCOMPARE(BackupRecords::backups(), records);
        QCOMPARE(EngineFixture::backupNames(), expected);
    }

    // One watch per Trash however much it holds, and still every tree moved in is seen.
    void theTrashWatchHoldsAFewWatchesWhateverTheTrashHolds()
    {
        const QByteArray trash = EngineFixture::trash();
        const QByteArray home = QFile::encodeName(qEnvironmentVariable("HOME"));
        // Folder i goes to top/(i % 10)/i, so 60 folders give 10 + 60 below the top and 120 give
        // 10 + 120. A watch on each folder would far exceed the allowance of three checked below.
        // Folder 0/0 exists in both trees and holds the file that proves the deepest level was
        // copied.
        const auto makeTree = [](const QByteArray &top, int folders) {
            for (int i = 0; i < folders; ++i)
                QVERIFY(QDir().mkpath(
                    QFile::decodeName(top + "/" + QByteArray::number(i % 10) + "/" + QByteArray::number(i))));
            EngineFixture::writeFile(top + "/0/0/file", "deep");
        };
        makeTree(trash + "/Present", 60);
        makeTree(home + "/Arriving", 120);
        // Counted before the engine exists, so that the difference taken later is what the engine
        // added.
        const int before = inotifyWatchCount();
        setDefaultInt(kBackupStatusKey, 1);
        // Built directly, unlike in most tests: the second argument turns on the Trash watch that
        // quietEngine() leaves off, and that watch is the subject here.
        Ashvault engine(nullptr, true);
        engine.settleSeconds = 0;
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups().size(), 1, 20000);
        const int watching = inotifyWatchCount();
        QVERIFY2(watching - before <= 3, qPrintable(QString::number(watching - before)));

        // A rename brings in the whole tree in one step, so the Trash sees a single new entry and
        // nothing for the folders within it. The engine has to notice from that alone, and the
        // copy of 0/0/file shows it took the full depth.
        QVERIFY(rename(home + "/Arriving", trash + "/Arriving") == 0);
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups().size(), 2, 20000);
        QCOMPARE(EngineFixture::readFile(EngineFixture::backups() + "/" + BackupRecords::backups().last().toUtf8() +
                                         "/0/0/file"),
                 QByteArray("deep"));
        // Equality, not a limit: the 131 folders that arrived must not have added a single watch.
        QCOMPARE(inotifyWatchCount(), watching);
        QTRY_VERIFY_WITH_TIMEOUT(!engine.backupsRunning(), 5000);
    }

    // A pass logs what changed: the items it leaves alone are told once, when first found,
    // not again by every pass that sees them.
    void aPassLogsWhatChangedNotEverythingItSaw()
    {
        const QByteArray trash = EngineFixture::trash();
        for (int i = 0; i < 20; ++i)
            EngineFixture::writeFile(trash + "/old " + QByteArray::number(i), "x");
        EngineFixture::writeFile(trash + "/film.mov", "filtered");
        const QString logPath = QDir::homePath() + "/pass.log";
        lw_log_enablecapturetofile(QUrl::fromLocalFile(logPath), 0, LogInfo);
        // Capture is process-wide. Raising the threshold to LogEmergency when the test ends keeps
        // later tests from filling this file, also when a check fails halfway.
        auto stopCapture =
            qScopeGuard([&] { lw_log_enablecapturetofile(QUrl::fromLocalFile(logPath), 0, LogEmergency); });
        // Returns only the lines added since the previous call: it seeks to the caller's offset,
        // reads to the end and moves the offset on by the number of bytes read. Each check below
        // thus judges one stretch of passes.
        const auto linesSince = [&](qint64 *offset) {
            QFile log(logPath);
            if (!log.open(QIODevice::ReadOnly) || !log.seek(*offset))
                return QStringList();
            const QByteArray added = log.readAll();
            *offset += added.size();
            return QString::fromUtf8(added).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        runOnePass(engine);
        qint64 offset = 0;
        QStringList lines = linesSince(&offset);
        QCOMPARE(lines.filter("making backup of file").size(), 20);
        QCOMPARE(lines.filter("filtered: film.mov").size(), 1);

        // Seen again: nothing to tell, neither what this run backed up nor what it filtered.
        runOnePass(engine);
        QCOMPARE(linesSince(&offset), QStringList());

        EngineFixture::writeFile(trash + "/new", "x");
        // Two passes are read together: the first must log the new item and the second nothing,
        // which makes exactly one line.
        for (int pass = 0; pass < 2; ++pass)
            runOnePass(engine);
        lines = linesSince(&offset);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("making backup of file: new"), qPrintable(lines.first()));

        // A new engine is a new run: what it finds backed up already it tells once.
        owner.reset();
        // The old engine is destroyed before this one is made, so the reference taken from it
        // earlier must not be used from here on.
        owner = quietEngine();
        runOnePass(*owner);
        // The 20 old items and the new one make 21. film.mov is filtered and has no backup, so it
        // is not among them.
        QCOMPARE(linesSince(&offset).filter("we already have it").size(), 21);
    }

    void statusOffLeavesEngineIdle()
    {
        EngineFixture::writeFile(EngineFixture::trash() + "/x.txt", "x");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        // quietEngine() leaves backup switched on when it returns, so it has to be switched off
        // here, after the engine exists.
        setDefaultInt(kBackupStatusKey, 0);
        PassCounter counter(engine);
        engine.trashDidChange();
        // A pass is marked running as it is started, before anything else runs.
        QVERIFY(!engine.backupsRunning());
        QCOMPARE(counter.count(), 0);
        QVERIFY(EngineFixture::backupNames().isEmpty());
        QVERIFY(BackupRecords::backups().isEmpty());

        // Switched on, it backs up what reached the Trash meanwhile, with nothing else changing there.
        Ashvault::toggleStatus();
        QVERIFY(Settings::backupStatus.isOn());
        // The item was in the Trash while backup was off, and this engine has no Trash watch. Its
        // record can only come from the pass that switching on starts.
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups().size(), 1, 10000);
    }

    void changesDuringAPassLeadToExactlyOneMore_data()
    {
        QTest::addColumn<int>("changes");
        QTest::newRow("one change") << 1;
        QTest::newRow("many changes") << 25;
    }

    // Holds the first pass at its start, reports changes meanwhile and checks that they merge:
    // with 25 changes there are still two passes in total, the held one and one more that sees
    // everything.
    void changesDuringAPassLeadToExactlyOneMore()
    {
        QFETCH(int, changes);
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        QSemaphore release;
        // Atomic because the hook runs on the pass's own thread while the test reads the count
        // from the main one. Only the first pass waits on the semaphore; a second that waited too
        // would never be released.
        std::atomic<int> started{0};
        engine.setPassStartHookForTesting([&] {
            if (++started == 1)
                release.acquire();
        });
        PassCounter counter(engine);
        engine.trashDidChange();
        QVERIFY(engine.backupsRunning());
        QTRY_COMPARE_WITH_TIMEOUT(started.load(), 1, 5000);
        for (int i = 0; i < changes; ++i)
            engine.trashDidChange();
        // A change that arrives during a pass is remembered, not run; deferRunning() shows that a
        // further pass is owed.
        QVERIFY(engine.deferRunning());
        // The waiter's pass may meet one a newer change started: still one body at a time.
        engine.backupTrash();
        // Neither the 1 to 25 reported changes nor the direct call to backupTrash() got a second
        // pass body going while the first is held.
        QCOMPARE(started.load(), 1);

        release.release();
        QTRY_COMPARE_WITH_TIMEOUT(counter.count(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine.backupsRunning() && !engine.deferRunning(), 5000);
        // What the second pass's end queued has run: no third pass came of it.
        auto drained = std::make_shared<bool>(false);
        // The block is queued behind whatever the second pass's end had already put on the main
        // queue, so once it has run, a third pass would have shown itself. The flag is shared, not
        // a local captured by reference, because a failed check could return before the block
        // runs.
        dispatch_async_main([drained] { *drained = true; });
        QTRY_VERIFY_WITH_TIMEOUT(*drained, 5000);
        QVERIFY(!engine.backupsRunning());
        QCOMPARE(counter.count(), 2);
        QCOMPARE(started.load(), 2);
    }

    // Like the test above, but with one change and a long hold. qWait() keeps the event loop
    // turning, so a timer in the engine that gave up waiting would get to fire.
    void aChangeDuringAPassIsNeverDroppedHoweverLongThePassTakes()
    {
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        QSemaphore release;
        std::atomic<int> started{0};
        engine.setPassStartHookForTesting([&] {
            if (++started == 1)
                release.acquire();
        });
        PassCounter counter(engine);
        engine.trashDidChange();
        QTRY_COMPARE_WITH_TIMEOUT(started.load(), 1, 5000);
        engine.trashDidChange();
        // Time itself is what is tested here: nothing gives up on the change meanwhile.
        QTest::qWait(1500);
        QVERIFY(engine.deferRunning());
        release.release();
        QTRY_COMPARE_WITH_TIMEOUT(counter.count(), 2, 10000);
        QCOMPARE(started.load(), 2);
    }

    void longNamesAreShortenedAndKeptWhole_data()
    {
        // The date and two underscores add 21 bytes, and a file name may have 255. Every row goes
        // over: 244 + 21 = 265, 237 + 21 = 258, 255 + 21 = 276 and 250 + 21 = 271. Each name is by
        // itself short enough to exist in the Trash.
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("240 ASCII bytes") << QByteArray(240, 'n') + ".txt";
        // 79 three-byte characters: 237 bytes, too long with the date in front.
        QTest::newRow("79 CJK characters") << QString(79, QChar(0x6587)).toUtf8();
        QTest::newRow("255 bytes, no extension") << QByteArray(255, 'z');
        QTest::newRow("invalid UTF-8") << QByteArray(250, '\xff');
    }

    void longNamesAreShortenedAndKeptWhole()
    {
        QFETCH(QByteArray, name);
        EngineFixture::writeFile(EngineFixture::trash() + "/" + name, "x");
        // A neighbour with the same first 198 bytes and another ending, so that long names alike
        // at the front must still give two separate backups. In the CJK row 198 bytes are exactly
        // 66 characters, so the cut leaves valid text. At 205 bytes it fits with the date in
        // front.
        EngineFixture::writeFile(EngineFixture::trash() + "/" + name.left(198) + "-second", "y");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        // The info file's name adds the ten bytes of .trashinfo: the 255-byte row would need 265,
        // which no file can have, so looking for it fails for a reason that deserves no warning.
        const LogRingMark mark(LogWarning);
        runOnePass(engine);
        // No room for an info file's name is no damaged info file.
        QVERIFY2(mark.lines().filter("trashinfo").isEmpty(), qPrintable(mark.lines().join('\n')));
        const QStringList records = BackupRecords::backups();
        QCOMPARE(records.size(), 2);
        QCOMPARE(EngineFixture::backupNames().size(), 2);
        QStringList restoredNames;
        for (const QString &record : records) {
            const std::optional<QByteArray> bytes = bytesFromName(record);
            QVERIFY(bytes && bytes->size() <= 255);
            // True only for names that are valid UTF-8, since decoding replaces invalid bytes and
            // encoding again then gives something else. A file name cannot hold a slash, so one in
            // a record can only come from bytes that had no text form; for a valid name that would
            // mean a character was cut in two.
            if (QString::fromUtf8(name).toUtf8() == name)
                QVERIFY2(!record.contains('/'),
                         qPrintable(record)); // cut between characters, never inside one
            restoredNames << BackupRecords::originalName(record);
        }
        // The record's own text is shortened to fit, yet originalName() must give back the full
        // name the item had in the Trash.
        QVERIFY2(restoredNames.contains(nameFromBytes(name)), qPrintable(restoredNames.join(" | ")));
        // A second pass finds both already backed up.
        runOnePass(engine);
        QCOMPARE(BackupRecords::backups().size(), 2);

        // A crash before the records were written: the next start finds the backups in the
        // folder, and they keep the item's own name, not the shortened one.
        owner.reset();
        // Takes the records away and leaves the copies in the folder, which is the state after a
        // crash between the two steps.
        BackupRecords::remove(records);
        auto restarted = quietEngine();
        runOnePass(*restarted);
        QCOMPARE(BackupRecords::backups().size(), 2);
        QStringList adoptedNames;
        for (const QString &record : BackupRecords::backups())
            adoptedNames << BackupRecords::originalName(record);
        // The shortened file name alone cannot yield the full one, so this holds only if the
        // original name was kept somewhere outside the records.
        QVERIFY2(adoptedNames.contains(nameFromBytes(name)), qPrintable(adoptedNames.join(" | ")));
    }

    // The two items share name and time, so both would be called <date>__notes.txt. Only their
    // content and length differ, 5 bytes against 7, and the engine must tell them apart by more
    // than name and time.
    void sameNameAndSecondButAnotherItemGetsItsOwnBackup()
    {
        // Files unpacked from one archive share their times; a freed Trash name is reused.
        EngineFixture::writeFile(EngineFixture::trash() + "/notes.txt", "first");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        runOnePass(engine);
        QCOMPARE(BackupRecords::backups().size(), 1);
        QVERIFY(unlink(EngineFixture::trash() + "/notes.txt") == 0);
        EngineFixture::writeFile(EngineFixture::trash() + "/notes.txt", "second!");
        runOnePass(engine);
        const QString date = EngineFixture::datePart(1615107902);
        // The second copy gets its number before the extension, so it still opens as a text file,
        // and originalName() below takes the number off again.
        QCOMPARE(BackupRecords::backups(), (QStringList{date + "__notes.txt", date + "__notes~2.txt"}));
        QCOMPARE(BackupRecords::originalName(date + "__notes~2.txt"), QStringLiteral("notes.txt"));
        QCOMPARE(EngineFixture::readFile(EngineFixture::backups() + "/" + date.toLatin1() + "__notes~2.txt"),
                 "second!");
        // Unchanged, it is the same item: nothing more.
        runOnePass(engine);
        QCOMPARE(BackupRecords::backups().size(), 2);
    }

    void aHomeTrashWhoseFilesOrInfoIsALinkIsNotBackedUpThrough_data()
    {
        QTest::addColumn<bool>("filesLinked");
        QTest::newRow("files") << true;
        QTest::newRow("info") << false;
    }
    void aHomeTrashWhoseFilesOrInfoIsALinkIsNotBackedUpThrough()
    {
        QFETCH(bool, filesLinked);
        const QByteArray elsewhere = QFile::encodeName(QDir::homePath()) + "/Documents";
        QVERIFY(QDir().mkpath(QFile::decodeName(elsewhere)));
        // Puts back real folders in place of the link, and removes the folder it led to, even when
        // a check fails; the link must not outlive this test.
        const auto cleanUp = qScopeGuard([&] {
            removeItem(elsewhere);
            EngineFixture::reset();
        });
        EngineFixture::writeFile(elsewhere + "/documents", "the user's own");
        const QByteArray linked = filesLinked ? EngineFixture::trash() : EngineFixture::trashInfo();
        // The real folder has to go first, since symlink() refuses a path that exists.
        QVERIFY(removeItem(linked));
        QCOMPARE(symlink(elsewhere.constData(), linked.constData()), 0);
        // In the info row the Trash's files folder is real and holds an ordinary item. The empty
        // result shows that a linked info folder alone is enough for the engine to leave this
        // Trash alone; in the files row the item is what lies behind the link.
        if (!filesLinked)
            EngineFixture::writeFile(EngineFixture::trash() + "/documents", "trashed");
        auto owner = quietEngine();
        runOnePass(*owner);
        QCOMPARE(BackupRecords::backups(), QStringList());
    }

    // Three items with different info files: a good one, one that comes only after the backup is
    // made, and one whose path is relative and climbs out with dots. All three items are backed
    // up; the info decides only whether an origin is recorded.
    void theTrashsWordOnWhereAnItemCameFromGoesWithItsBackup()
    {
        const QDateTime deleted(QDate(2026, 12, 1), QTime(8, 30, 0));
        const QByteArray info = EngineFixture::trashInfo();
        // A desktop writes the info file first, then moves the item in; another tool
        // writes it late; a hostile one points outside.
        QVERIFY(writeFile(info + "/report.txt.trashinfo", Trash::infoText("/home/u/My Documents/report.txt", deleted)));
        EngineFixture::writeFile(EngineFixture::trash() + "/report.txt", "r");
        EngineFixture::writeFile(EngineFixture::trash() + "/late.txt", "l");
        QVERIFY(writeFile(info + "/evil.txt.trashinfo",
                          "[Trash Info]\nPath=../../etc/passwd\nDeletionDate=2026-12-01T08:30:00\n"));
        EngineFixture::writeFile(EngineFixture::trash() + "/evil.txt", "e");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        const LogRingMark mark(LogWarning);
        runOnePass(engine);
        const QString date = EngineFixture::datePart(1615107902);
        QCOMPARE(BackupRecords::backups().size(), 3);
        const std::optional<BackupRecords::Origin> report = BackupRecords::origin(date + "__report.txt");
        QVERIFY(report);
        QCOMPARE(report->path, QByteArray("/home/u/My Documents/report.txt"));
        QCOMPARE(report->deletionDate, deleted);
        QVERIFY(!BackupRecords::origin(date + "__late.txt"));
        QVERIFY(!BackupRecords::origin(date + "__evil.txt"));
        QCOMPARE(mark.lines().filter("evil.txt.trashinfo").size(), 1);

        QVERIFY(writeFile(info + "/late.txt.trashinfo", Trash::infoText("/srv/share/late.txt", deleted)));
        runOnePass(engine);
        // By the end of these two passes the late origin must have been added to the backup that
        // already existed. They also give the engine two more chances to repeat its warning about
        // evil.txt, which the count below forbids.
        runOnePass(engine);
        QCOMPARE(BackupRecords::origin(date + "__late.txt")->path, QByteArray("/srv/share/late.txt"));
        QVERIFY(!BackupRecords::origin(date + "__evil.txt"));
        QCOMPARE(mark.lines().filter("evil.txt.trashinfo").size(), 1); // said once
        QCOMPARE(BackupRecords::backups().size(), 3);
    }

    void aFolderEditedInsideIsBackedUpAgain()
    {
        const QByteArray folder = EngineFixture::trash() + "/Project";
        QVERIFY(mkdir(folder.constData(), 0755) == 0);
        EngineFixture::writeFile(folder + "/a.txt", "one");
        EngineFixture::setMtime(folder, 1615107902);
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        runOnePass(engine);
        QCOMPARE(BackupRecords::backups().size(), 1);
        // Restored, edited inside, trashed again: the folder's own time stays.
        const QByteArray outside = QFile::encodeName(qEnvironmentVariable("HOME")) + "/Project";
        QVERIFY(rename(folder.constData(), outside.constData()) == 0);
        // The inner file gets new content and a time 97 seconds later, and the folder's time is
        // then set back to the old value. Name and time of the folder match the first backup, so
        // the change can be found only by looking inside.
        EngineFixture::writeFile(outside + "/a.txt", "two, longer", 1615107999);
        EngineFixture::setMtime(outside, 1615107902);
        QVERIFY(rename(outside.constData(), folder.constData()) == 0);
        runOnePass(engine);
        QCOMPARE(BackupRecords::backups().size(), 2);
        const QByteArray second = EngineFixture::backups() + "/" + BackupRecords::backups().last().toUtf8();
        QCOMPARE(EngineFixture::readFile(second + "/a.txt"), "two, longer");
    }

    void aCopyThatReadTheWholeItemIsKeptWhenTheItemGoes()
    {
        // The Trash emptied right after the copy read the item: exactly the backup's moment.
        EngineFixture::writeFile(EngineFixture::trash() + "/last words.txt", "precious");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        // The hook deletes the item at the moment its copy is complete but the pass is not. The
        // copy needs nothing more from the original, so it must be kept and recorded, without the
        // warning that promises another try.
        engine.setPassStepHookForTesting([](Ashvault::PassStep step, const QByteArray &item) {
            if (step == Ashvault::PassStep::Copied)
                QVERIFY(unlink(item.constData()) == 0);
        });
        runOnePass(engine);
        engine.setPassStepHookForTesting({});
        const QString name = EngineFixture::datePart(1615107902) + "__last words.txt";
        QCOMPARE(BackupRecords::backups(), QStringList{name});
        QCOMPARE(EngineFixture::readFile(EngineFixture::backups() + "/" + name.toUtf8()), "precious");
        QVERIFY(!loggedMessages(LogWarning).join('\n').contains("will be backed up later"));
    }

    void aTrashFolderMadeAgainDuringAPassStillHasItsItemsCopied()
    {
        const QByteArray trash = EngineFixture::trash();
        EngineFixture::writeFile(trash + "/first.txt", "first");
        EngineFixture::writeFile(trash + "/second.txt", "second");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        // The pass holds the Trash's folder open; the user removes it and a program makes it
        // again, with an item of the name the pass is yet to copy.
        bool remade = false;
        // Runs at the first finished copy only. It works out which of the two items is still to
        // come, so the test does not depend on the order in which the pass takes them, and puts
        // that one into the new folder.
        engine.setPassStepHookForTesting([&](Ashvault::PassStep step, const QByteArray &item) {
            if (step != Ashvault::PassStep::Copied || remade)
                return;
            remade = true;
            QVERIFY(removeItem(trash));
            QVERIFY(mkdir(trash, 0700) == 0);
            const QByteArray other = item.endsWith("/first.txt") ? "/second.txt" : "/first.txt";
            EngineFixture::writeFile(trash + other, "made again");
        });
        runOnePass(engine);
        // The hook refers to remade, which is destroyed before the engine is, so it is taken out
        // while both still exist.
        engine.setPassStepHookForTesting({});
        QVERIFY(remade);
        // Nothing here reports a change and the engine has no Trash watch, so if the first pass
        // misses the item in the new folder, the engine itself must arrange to look again.
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups().size(), 2, 20000);
        const QString errors = loggedMessages(LogError).join('\n');
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }

    void copiesReachTheDiskBeforeTheirNamesAndRecords()
    {
        EngineFixture::writeFile(EngineFixture::trash() + "/a.txt", "a");
        EngineFixture::writeFile(EngineFixture::trash() + "/b.txt", "b");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        QList<QByteArray> atCommit;
        // Starts with a marker entry, so the later check for an empty list passes only if the hook
        // was really called.
        QStringList recordedAtCommit{"not called"};
        engine.setPassStepHookForTesting([&](Ashvault::PassStep step, const QByteArray &) {
            if (step != Ashvault::PassStep::BeforeCommit)
                return;
            // Looks from inside the pass at the last moment before the commit. Both copies already
            // lie in the backup folder, but under names with the partial-copy prefix, so an
            // interruption here leaves leftovers that can be recognised and no record without a
            // file.
            atCommit = EngineFixture::backupNames();
            recordedAtCommit = BackupRecords::backups();
        });
        runOnePass(engine);
        engine.setPassStepHookForTesting({});
        // Flushed under temporary names, neither named nor recorded yet.
        QCOMPARE(atCommit.size(), 2);
        for (const QByteArray &name : std::as_const(atCommit))
            QVERIFY2(name.startsWith(partialCopyPrefix()), name.constData());
        QVERIFY(recordedAtCommit.isEmpty());
        QCOMPARE(BackupRecords::backups().size(), 2);
    }

    void anItemWrittenToWithoutEndIsCopiedAsItStands()
    {
        const QByteArray path = EngineFixture::trash() + "/endless.log";
        EngineFixture::writeFile(path, "start");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        // The file's modification time is from 2021, but setting it counts as a change of the
        // file's status at the present moment. With 60 seconds to settle the item stays unsettled
        // for the whole test, until the limit of 0.3 seconds lets the engine copy it anyway.
        engine.settleSeconds = 60;       // every look finds it changed a moment ago
        engine.settleLimitSeconds = 0.3; // but waiting has a bound
        PassCounter counter(engine);
        engine.backupTrash();
        QTRY_VERIFY_WITH_TIMEOUT(counter.count() >= 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups().size(), 1, 15000);
        const QString warnings = loggedMessages(LogWarning).join('\n');
        QVERIFY2(warnings.contains("endless.log keeps changing; backing it up as it stands"), qPrintable(warnings));
        QTRY_VERIFY_WITH_TIMEOUT(!engine.backupsRunning(), 5000);

        // Still written to: not another whole copy at every pass, but one once it settles.
        // (The engine also looks again by itself while the item is unsettled.)
        const auto passAfterChange = [&engine] {
            // A fresh counter for each call, so that only passes ending after this point count. At
            // least one is asked for, not exactly one, because the engine may add passes of its
            // own while the item is unsettled.
            PassCounter counter(engine);
            engine.trashDidChange();
            QTRY_VERIFY_WITH_TIMEOUT(counter.count() >= 1 && !engine.backupsRunning(), 20000);
        };
        for (int pass = 1; pass <= 3; ++pass) {
            // The plain writeFile() is meant here: the fixture's version would set the time back
            // to 2021. The content grows from 6 to 8 bytes over the three rounds, so each pass
            // does find a different file and must still hold back.
            QVERIFY(writeFile(path, "start" + QByteArray(pass, '+')));
            passAfterChange();
        }
        QCOMPARE(BackupRecords::backups().size(), 1);
        // With no settling time the file counts as settled at once, and the next pass makes the
        // one copy that was owed, bringing the records to two.
        engine.settleSeconds = 0;
        passAfterChange();
        QCOMPARE(BackupRecords::backups().size(), 2);
    }

    void destroyingAnEngineMidPassStopsAndWaitsForItsWork()
    {
        const QByteArray folder = EngineFixture::trash() + "/Many";
        QVERIFY(mkdir(folder.constData(), 0755) == 0);
        // Three thousand files keep the copy busy long enough for the engine to be destroyed while
        // it is under way.
        for (int i = 0; i < 3000; ++i)
            EngineFixture::writeFile(folder + "/" + QByteArray::number(i), "x");
        EngineFixture::setMtime(folder, 1615107902);
        auto engine = quietEngine();
        QSemaphore started;
        engine->setPassStartHookForTesting([&] { started.release(); });
        engine->backupTrash();
        // This blocks the main thread without running its event loop, so the hook has to be called
        // from the pass's own thread. Once it returns, the pass has begun.
        QVERIFY(started.tryAcquire(1, 10000));
        // The destructor must wait for the background work. The checks below read the folder and
        // the records straight away, and the semaphore used by the hook is still alive at this
        // point.
        engine.reset(); // under ASan, any work left holding the engine shows here
        // The copy was cancelled and removed, or finished and recorded: nothing in between.
        const QStringList records = BackupRecords::backups();
        // If the copy was cancelled the folder is empty and the loop has nothing to check; if it
        // was finished, its name must be in the records. A partial copy left behind would fail as
        // a name without a record.
        for (const QByteArray &name : EngineFixture::backupNames())
            QVERIFY2(records.contains(nameFromBytes(name)), name.constData());
    }

    void existingBackupWithLostRecordIsRecorded()
    {
        const QString date = EngineFixture::datePart(1615107902);
        EngineFixture::writeFile(EngineFixture::trash() + "/kept.txt", "new");
        // The copy on disk says "old" and the item in the Trash "new", so reading the file
        // afterwards tells whether the engine adopted the existing backup or wrote over it.
        EngineFixture::writeFile(EngineFixture::backups() + "/" + date.toLatin1() + "__kept.txt", "old");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        runOnePass(engine);
        QCOMPARE(BackupRecords::backups(), QStringList{date + "__kept.txt"});
        QFile kept(QFile::decodeName(EngineFixture::backups()) + "/" + date + "__kept.txt");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old")); // never replaced

        // One put there by hand while the engine runs: the item takes the next name.
        EngineFixture::writeFile(EngineFixture::trash() + "/later.txt", "mine");
        EngineFixture::writeFile(EngineFixture::backups() + "/" + date.toLatin1() + "__later.txt", "stranger");
        runOnePass(engine);
        // A file without a record is adopted when an engine starts, not during its later passes.
        // The stranger therefore stays unrecorded, its name counts as taken, and the item goes to
        // later~2.txt.
        QCOMPARE(BackupRecords::backups(), (QStringList{date + "__kept.txt", date + "__later~2.txt"}));
        QCOMPARE(EngineFixture::readFile(EngineFixture::backups() + "/" + date.toLatin1() + "__later~2.txt"),
                 QByteArray("mine"));
    }

    void aCopyThatCannotTakeItsNameIsAFailureAndRetried()
    {
        EngineFixture::writeFile(EngineFixture::trash() + "/unnamed.txt", "content");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        engine.retryFirstSeconds = 1;
        std::atomic<int> renames{0};
        // A non-zero return makes the step fail with that error. The count goes up only at rename
        // steps, because the comparison with the step comes first; the first rename fails with
        // ENOSPC and later ones go ahead.
        engine.setCopyHookForTesting(
            [&](CopyStep step, const QByteArray &) { return step == CopyStep::Rename && renames++ == 0 ? ENOSPC : 0; });
        // Keeps the whole failure list as it stood at each status announcement. The failure is
        // gone again once the retry succeeds, so it can be seen only in this history.
        QList<QList<BackupFailure>> told;
        const quint64 token = notificationCenter->addObserver(kBackupStatusChangedKey,
                                                              [&](const auto &) { told << BackupFailures::current(); });
        const auto stop = qScopeGuard([&] { notificationCenter->removeObserver(token); });
        PassCounter counter(engine);
        notificationCenter->post(kBackupStatusChangedKey); // backup is on: a pass starts
        // With nothing changing in the Trash, the retry backs it up.
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups().size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine.backupsRunning(), 20000);
        // Two passes and two renames: one that failed and one that worked. More would mean that
        // the failure's own announcement had started passes besides the timed retry.
        QCOMPARE(counter.count(), 2);
        QCOMPARE(renames.load(), 2);
        QCOMPARE(EngineFixture::backupNames().size(), 1); // nothing half-made stays
        // In between it was listed as a failure, with the reason.
        const auto failed = std::find_if(told.cbegin(), told.cend(), [](const auto &list) { return !list.isEmpty(); });
        QVERIFY(failed != told.cend());
        QCOMPARE(failed->size(), 1);
        QCOMPARE(failed->first().itemName, QStringLiteral("unnamed.txt"));
        QCOMPARE(failed->first().reason.english(), QString::fromLocal8Bit(strerror(ENOSPC)));
        QTRY_VERIFY_WITH_TIMEOUT(told.last().isEmpty(), 5000);
        engine.setCopyHookForTesting({});
    }

    void theFailuresAreToldOnceThePassHasEndedTrimmingIncluded()
    {
        EngineFixture::writeFile(EngineFixture::trash() + "/good.txt", "good");
        EngineFixture::writeFile(EngineFixture::trash() + "/bad.txt", "bad");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        // Only bad.txt fails, at the opening of its source. good.txt is still copied, which gives
        // the pass the trimming work during which the failures must not be announced yet.
        engine.setCopyHookForTesting([](CopyStep step, const QByteArray &path) {
            return step == CopyStep::OpenSource && path.endsWith("/bad.txt") ? EIO : 0;
        });
        PassCounter counter(engine);
        notificationCenter->post(kBackupStatusChangedKey); // backup is on: a pass starts
        QVERIFY(engine.backupsRunning());
        // As the tray does: each status change sets the icon from what the engine is doing.
        QList<bool> runningWhenTold;
        // Added after the pass has started, so the announcement that started it is not counted
        // among those examined.
        const quint64 token = notificationCenter->addObserver(
            kBackupStatusChangedKey, [&](const auto &) { runningWhenTold << engine.backupsRunning(); });
        const auto stop = qScopeGuard([&] {
            notificationCenter->removeObserver(token);
            // The failure list belongs to the process and would be carried into the next test.
            // Replacing it may announce a change, which settle() delivers now, after this test's
            // observer is gone.
            BackupFailures::replace({});
            EngineFixture::settle();
        });
        QTRY_COMPARE_WITH_TIMEOUT(counter.count(), 1, 20000); // copied good.txt, so trimming followed
        QCOMPARE(BackupFailures::current().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!runningWhenTold.isEmpty(), 5000);
        // Someone who sets an icon on this announcement would show the engine as busy for good if
        // it still counted as running then, as no later announcement need follow.
        QVERIFY(!runningWhenTold.contains(true));
        QCOMPARE(counter.count(), 1);
        engine.setCopyHookForTesting({});
    }

    void aDeletionAtStartAndTheStartUpRepairsTakeTurns()
    {
        QStringList names;
        for (const char *stem : {"kept", "first", "second"}) {
            const QString name = EngineFixture::datePart(1615107902) + "__" + stem + ".txt";
            EngineFixture::writeFile(EngineFixture::backups() + "/" + name.toUtf8(), stem);
            BackupRecords::append(name, QDateTime::currentDateTimeUtc());
            names << name;
        }
        // The user deletes two, held when the first is gone: the second has left the
        // records but is still on disk.
        QSemaphore halfway;
        QSemaphore resume;
        // Stays at -1 until the deletion reports how many backups were already gone, so any value
        // from zero up also says that it has ended.
        int missing = -1;
        Ashvault::deleteBackups(
            names.mid(1), [&](int gone) { missing = gone; },
            [&](qsizetype done, quint64) {
                if (done == 1) {
                    halfway.release();
                    resume.acquire();
                }
            });
        QVERIFY(halfway.tryAcquire(1, 10000));
        // The app starting meanwhile puts right what a crash left, in the background: it
        // must neither take the deletion under way for an interrupted one nor record the
        // backup on its way out.
        setDefaultInt(kBackupStatusKey, 0);
        // With backup switched off the engine starts no pass, so the repairs at start are the only
        // work it does here.
        auto engine = std::make_unique<Ashvault>(nullptr, false);
        // Recognises the two wrong outcomes by what the repairs would log: adopting the backup
        // that is being deleted, or taking the running deletion for an interrupted one.
        const auto outOfTurn = [&] {
            const QStringList log = loggedMessages(LogNotice);
            return log.contains("recording a backup found without a record: " + names.at(2)) ||
                   log.join('\n').contains("finishing the interrupted deletion");
        };
        // Goes on as soon as the repairs are seen waiting for their turn, or at once if they have
        // already gone wrong. Without this wait the deletion might be released before the repairs
        // had even begun, and the test would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(Ashvault::folderWorkWaitingForTesting() == 1 || outOfTurn(), 10000);
        resume.release();
        QTRY_VERIFY_WITH_TIMEOUT(missing >= 0, 20000);
        engine.reset(); // waits for its work
        QVERIFY(!outOfTurn());
        QCOMPARE(missing, 0);
        QCOMPARE(BackupRecords::backups(), names.mid(0, 1));
        QCOMPARE(EngineFixture::backupNames(), QList<QByteArray>{names.first().toUtf8()});
    }

    void backupsFoundWithoutARecordKeepTheirOriginAndTakeTheirPlaceByDate()
    {
        // An old backup recorded by hand; then two made by passes, the first with the
        // Trash's word on where it came from.
        const QByteArray folder = EngineFixture::backups();
        const QString old = "2021-03-01_10.00.00__oldest.txt";
        EngineFixture::writeFile(folder + '/' + old.toUtf8(), "old");
        BackupRecords::append(old, QDateTime::currentDateTimeUtc().addDays(-3));
        const QDateTime deleted(QDate(2026, 12, 1), QTime(8, 30, 0));
        QVERIFY(writeFile(EngineFixture::trashInfo() + "/letter.txt.trashinfo",
                          Trash::infoText("/home/u/Letters/letter.txt", deleted)));
        EngineFixture::writeFile(EngineFixture::trash() + "/letter.txt", "dear");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        runOnePass(engine);
        const QString letter = EngineFixture::datePart(1615107902) + "__letter.txt";
        const QDateTime made = BackupRecords::backupDates().value(letter).toDateTime();
        EngineFixture::writeFile(EngineFixture::trash() + "/later.txt", "later", 1615107999);
        // Waits until the clock has passed the letter's recorded time. Otherwise both backups
        // could bear the same date, and sorting by date would not settle which comes first.
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTimeUtc() > made, 5000);
        runOnePass(engine);
        const QStringList recorded = BackupRecords::backups();
        QCOMPARE(recorded.size(), 3);

        // The letter's record is lost (a damaged settings file): the next start finds its
        // backup, with its origin and date, in its place between the other two.
        BackupRecords::remove({letter});
        QVERIFY(!BackupRecords::origin(letter));
        Ashvault::putRightWhatACrashLeft();
        // The whole list is compared, order included: the letter must return between the oldest
        // and the later backup, not at the end where a newly added record would go.
        QCOMPARE(BackupRecords::backups(), recorded);
        QCOMPARE(BackupRecords::backupDates().value(letter).toDateTime(), made);
        const std::optional<BackupRecords::Origin> origin = BackupRecords::origin(letter);
        QVERIFY(origin);
        QCOMPARE(origin->path, QByteArray("/home/u/Letters/letter.txt"));
        QCOMPARE(origin->deletionDate, deleted);

        // Deleted, what was known of it goes too: a file later put under its name by hand
        // is adopted as what it is, a backup of unknown origin.
        BackupRecords::removeBackupsNow({letter});
        // The same name as the deleted backup, but another file. If anything about the letter had
        // been left behind, the adoption would give this file the letter's origin.
        EngineFixture::writeFile(folder + '/' + letter.toUtf8(), "someone else's");
        Ashvault::putRightWhatACrashLeft();
        QVERIFY(BackupRecords::contains(letter));
        QVERIFY(!BackupRecords::origin(letter));
    }

    void growingItemIsTakenByALaterPass()
    {
        const QByteArray path = EngineFixture::trash() + "/arriving.bin";
        // 8 << 20 is 8 MiB, or 8388608 bytes. The hook adds 64 more as the first pass starts,
        // which also makes the file's modification time current instead of 2021.
        EngineFixture::writeFile(path, QByteArray(8 << 20, 'a'));
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        // Written to as the pass starts, within a settling time no stall of this machine
        // reaches: the pass must leave it, however slowly it runs.
        engine.settleSeconds = 3600;
        std::atomic<int> started{0};
        engine.setPassStartHookForTesting([&] {
            // Only the first pass finds the file being written to. If later ones wrote as well,
            // the item would keep changing as it was being taken.
            if (++started > 1)
                return;
            const int fd = open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            (void)!write(fd, QByteArray(64, 'b').constData(), 64);
            close(fd);
        });
        PassCounter counter(engine);
        engine.backupTrash();
        QTRY_COMPARE_WITH_TIMEOUT(counter.count(), 1, 20000);
        QVERIFY(BackupRecords::backups().isEmpty());
        QVERIFY(EngineFixture::backupNames().isEmpty());
        // Settled now: the engine schedules the later pass itself, and it takes the item.
        engine.settleSeconds = 0;
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups().size(), 1, 15000);
        QVERIFY(started.load() >= 2);
        struct stat original, backup;
        QVERIFY(stat(path.constData(), &original) == 0);
        const QByteArray backupPath = EngineFixture::backups() + "/" + EngineFixture::backupNames().first();
        QVERIFY(stat(backupPath.constData(), &backup) == 0);
        // The backup has the 64 added bytes too, so it was made from the finished file and not
        // from what the first pass saw.
        QCOMPARE(backup.st_size, original.st_size);
        QTRY_VERIFY_WITH_TIMEOUT(!engine.backupsRunning(), 5000);
        engine.setPassStartHookForTesting({});
    }

    void specialItemsNeverHangOrLeak()
    {
        const QByteArray trash = EngineFixture::trash();
        const QByteArray secret = QFile::encodeName(qEnvironmentVariable("HOME")) + "/secret.txt";
        EngineFixture::writeFile(secret, "top secret");
        QVERIFY(symlink(secret.constData(), trash + "/secret-link") == 0);
        // Opening a pipe for reading waits for a writer, and none exists here. A copier that
        // opened it like a file would block the pass until the test's time limit, so the pipe has
        // to be made anew in the backup folder.
        QVERIFY(mkfifo(trash + "/pipe", 0644) == 0);
        EngineFixture::setMtime(trash + "/pipe", 1615107902);
        EngineFixture::setMtime(trash + "/secret-link", 1615107902);

        auto owner = quietEngine();
        Ashvault &engine = *owner;
        runOnePass(engine);
        const QByteArray prefix =
            EngineFixture::backups() + "/" + EngineFixture::datePart(1615107902).toLatin1() + "__";
        struct stat st;
        QVERIFY(lstat(prefix + "pipe", &st) == 0 && S_ISFIFO(st.st_mode));
        // A link in the backup folder means the text of secret.txt was not copied through it.
        QVERIFY(lstat(prefix + "secret-link", &st) == 0 && S_ISLNK(st.st_mode));
        QCOMPARE(BackupRecords::backups().size(), 2);
    }

    void leftoversOfAnInterruptedCopyAreRemovedAtStart()
    {
        const QByteArray partial = EngineFixture::backups() + "/.ashvault-partial-0123456789abcdef";
        QVERIFY(mkdir(partial.constData(), 0700) == 0);
        EngineFixture::writeFile(partial + "/half", "half");
        // Made directly with backup still switched on, as at a normal start. The cleaning runs in
        // the background, which is why its result is awaited.
        Ashvault engine(nullptr, false);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QFile::decodeName(partial)), 5000);
    }

    void filterLeavesOutNamesAndTypes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("skipped");
        QTest::newRow(".DS_Store") << QByteArray(".DS_Store") << true;
        // The date takes 19 characters and the underscores two, so two more make 23 and one more
        // makes 22. The pair of rows marks the boundary: a name of this shape is left out from 23
        // characters on, and one of 22 is an ordinary item.
        QTest::newRow("backup-shaped, 23") << QByteArray("2021-03-07_09.05.02__ab") << true;
        QTest::newRow("backup-shaped, 22") << QByteArray("2021-03-07_09.05.02__a") << false;
        QTest::newRow("a put-back's copy") << partialCopyPrefix() + "0123456789abcdef" << true;
        // The prefix alone does not make a name a partial copy. The 16 digits in the row above
        // match the form the engine uses, while a single x does not, so the user's file is still
        // backed up.
        QTest::newRow("the user's, like a copy") << partialCopyPrefix() + "x" << false;
        QTest::newRow("x.mov") << QByteArray("x.mov") << true;
        // Extensions match without regard to case.
        QTest::newRow("Movie.MOV") << QByteArray("Movie.MOV") << true;
        QTest::newRow("clip.Mp4") << QByteArray("clip.Mp4") << true;
        QTest::newRow("disk.ISO") << QByteArray("disk.ISO") << true;
        QTest::newRow("bundle.app") << QByteArray("bundle.app") << false;
        QTest::newRow("no extension") << QByteArray("plain") << false;
    }

    void itemsLeftOutBySettingsAreListedWithWhy()
    {
        // A threshold of 1 stands for one mebibyte. big.bin is one byte larger, the smallest size
        // that goes over it.
        userDefaults->setObject(1, kSkipLargeThresholdKey);
        const auto reset = qScopeGuard([] { userDefaults->removeObject(kSkipLargeThresholdKey); });
        EngineFixture::writeFile(EngineFixture::trash() + "/Movie.MOV", "x");
        EngineFixture::makeSparse(EngineFixture::trash() + "/big.bin", kBytesPerMebibyte + 1);
        EngineFixture::writeFile(EngineFixture::trash() + "/.DS_Store", "x");
        EngineFixture::writeFile(EngineFixture::trash() + "/kept.txt", "x");
        auto owner = quietEngine();
        owner->backupTrash();
        QTRY_VERIFY_WITH_TIMEOUT(!owner->backupsRunning() && BackupFailures::skipped().size() == 2, 20000);
        // The settings' reasons only; what is never backed up is not the user's choice.
        QList<BackupFailure> skipped = BackupFailures::skipped();
        // The order in the list is not part of what is promised, so it is sorted first. Upper case
        // sorts before lower case, which puts Movie.MOV ahead of big.bin.
        std::sort(skipped.begin(), skipped.end(),
                  [](const BackupFailure &a, const BackupFailure &b) { return a.itemName < b.itemName; });
        QCOMPARE(skipped.size(), 2);
        QCOMPARE(skipped.at(0).itemName, QStringLiteral("Movie.MOV"));
        // The reason gives the type in lower case although the file ends in .MOV.
        QCOMPARE(skipped.at(0).reason.english(), QStringLiteral("files of type .mov are left out in the settings"));
        QCOMPARE(skipped.at(1).itemName, QStringLiteral("big.bin"));
        QCOMPARE(skipped.at(1).reason.english(), QStringLiteral("larger than the size limit in the settings"));

        // An item that leaves the Trash leaves the list with the next pass.
        QVERIFY(removeItem(EngineFixture::trash() + "/Movie.MOV"));
        QVERIFY(removeItem(EngineFixture::trash() + "/big.bin"));
        owner->backupTrash();
        QTRY_VERIFY_WITH_TIMEOUT(BackupFailures::skipped().isEmpty(), 20000);
    }

    void filterLeavesOutNamesAndTypes()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, skipped);
        EngineFixture::writeFile(EngineFixture::trash() + "/" + name, "x");
        auto owner = quietEngine();
        Ashvault &engine = *owner;
        // Asks the filter directly about one path; no pass is run, so a wrong answer cannot be
        // hidden by something else that keeps the item from being copied.
        QCOMPARE(engine.shouldSkipBackup(EngineFixture::trash() + "/" + name), skipped);
    }

    // The type list as another tool may store it: a list of words means those words, and a
    // list of any other shape, like any other type, means the registered list. Never wider.
    void aTypeListOfAnyShapeNeverWidensTheFilter_data()
    {
        QTest::addColumn<QVariant>("list");
        QTest::addColumn<QByteArrayList>("skipped"); // of x.mov, x.mkv, x.txt, plain
        const QByteArrayList registered{"x.mov", "x.mkv"};
        QTest::newRow("not stored") << QVariant() << registered;
        // A usable list replaces the registered one and does not add to it: x.mkv is no longer
        // left out, and x.txt now is.
        QTest::newRow("array of words") << QVariant(QVariantList{"mov", "txt"}) << QByteArrayList{"x.mov", "x.txt"};
        // An empty array is a valid choice of no types at all, unlike a missing value, which means
        // the registered list.
        QTest::newRow("empty array") << QVariant(QVariantList{}) << QByteArrayList{};
        QTest::newRow("array with an empty text") << QVariant(QVariantList{"txt", ""}) << registered;
        QTest::newRow("array with a blank inside a word") << QVariant(QVariantList{"txt mov"}) << registered;
        // One unusable element discards the whole list, so the valid txt next to it has no effect
        // either.
        QTest::newRow("array with a number") << QVariant(QVariantList{"txt", qint64(1)}) << registered;
        QTest::newRow("array of arrays") << QVariant(QVariantList{QVariantList{"txt"}}) << registered;
        QTest::newRow("dictionary") << QVariant(QVariantMap{{"txt", "mov"}}) << registered;
        QTest::newRow("integer") << QVariant::fromValue(qint64(7)) << registered;
        QTest::newRow("boolean") << QVariant(false) << registered;
        // A single text counts as a list of one word.
        QTest::newRow("text") << QVariant("txt") << QByteArrayList{"x.txt"};
    }

    void aTypeListOfAnyShapeNeverWidensTheFilter()
    {
        QFETCH(QVariant, list);
        QFETCH(QByteArrayList, skipped);
        const QByteArrayList names{"x.mov", "x.mkv", "x.txt", "plain"};
        for (const QByteArray &name : names)
            EngineFixture::writeFile(EngineFixture::trash() + "/" + name, "x");
        // A folder without an extension is checked against every stored shape as well; no reading
        // of the setting may leave it out.
        QVERIFY(mkdir(EngineFixture::trash() + "/plain folder", 0755) == 0);
        userDefaults->setObject(list, kSkipTypesListKey);
        // The fixture's reset does not touch this setting, so without the guard a row's list would
        // also apply to the tests that follow.
        const auto cleanup = qScopeGuard([] { userDefaults->removeObject(kSkipTypesListKey); });
        auto owner = quietEngine();
        QByteArrayList left;
        for (const QByteArray &name : names)
            if (owner->shouldSkipBackup(EngineFixture::trash() + "/" + name))
                left << name;
        // The names are asked in a fixed order and collected in it, so the expected lists in the
        // table have to keep that order too.
        QCOMPARE(left, skipped);
        QVERIFY(!owner->shouldSkipBackup(EngineFixture::trash() + "/plain folder"));
    }
};

// The generated moc source is included after this because a class with Q_OBJECT that is defined in
// a .cpp file needs its meta-object code in the same translation unit.
ASHVAULT_TEST_MAIN(TestAshvault)
#include "tst_ashvault.moc"
