// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real binary's window gives a backup back: an item trashed as a desktop trashes it
// (info file first) and then emptied from the Trash is restored where it was by the
// backups table's Restore, and restored beside what has taken its place since (Keep Both).
// An item put back into the Trash is protected by its backup only while that backup lasts,
// and only while it is the item put back.
#include "apprunner.h"
#include "testmain.h"
#include "trashing.h"
#include "virtualdisplay.h"

#include <ashvault/engine/keys.h>
#include <lumakit/foundation/filenames.h>

#include <QElapsedTimer>
#include <QLocale>

#include <limits>

#include <fcntl.h>
#include <unistd.h>

using namespace trashing;

namespace {
// The file's content; empty when it cannot be read. The path is bytes.
QByteArray contentOf(const QByteArray &path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    ::close(fd);
    return content;
}

// The backup name the app gives an item modified at `mtime` (seconds).
QByteArray backupNameOf(qint64 mtime, const QByteArray &name)
{
    return QLocale::c()
               .toString(QDateTime::fromSecsSinceEpoch(mtime).toLocalTime(), QStringLiteral("yyyy-MM-dd_HH.mm.ss"))
               .toLatin1() +
           "__" + name;
}

ProcessResult ashvault(const QStringList &arguments)
{
    return runProcess(buildDirectory() + "/bin/ashvault", arguments);
}

bool instanceAnswers() { return ashvault({"status"}).out.contains("Ashvault is running"); }
} // namespace

class TestRestore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetHome(); }

    void anItemPutBackIsBackedUpAgainOnceItsBackupExpires()
    {
        // A backup made long ago, as an earlier run left it, and expiry after a week.
        constexpr qint64 kModified = 1615107902;
        const QByteArray name = backupNameOf(kModified, "letter.txt");
        const QByteArray folder = QFile::encodeName(AppRunner::backupFolder());
        QVERIFY(QDir().mkpath(AppRunner::backupFolder()));
        makeFile(folder + '/' + name, "old letter");
        const struct timespec times[2] = {{kModified, 0}, {kModified, 0}};
        QVERIFY(utimensat(AT_FDCWD, folder + '/' + name, times, AT_SYMLINK_NOFOLLOW) == 0);
        const QDateTime longAgo = QDateTime::currentDateTimeUtc().addDays(-30);
        AppRunner::writePrefs({{kBackupStatusKey, 1},
                               {kDeleteOldEnabledKey, 1},
                               {kDeleteOldThresholdKey, 7},
                               {kBackupsKey, QVariantList{QString::fromLatin1(name)}},
                               {kBackupDatesKey, QVariantMap{{QString::fromLatin1(name), longAgo}}}});
        AppRunner app;
        app.start({"--headless"});
        QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(), 20000);

        // Put back by the running instance: marked, so not backed up while its backup lasts.
        const ProcessResult putBack = ashvault({"put-back", "letter.txt"});
        QCOMPARE(putBack.exitCode, 0);
        QCOMPARE(entries(AppRunner::trashFiles()), QList<QByteArray>{"letter.txt"});

        // The next pass makes a backup, and the expiry after it removes the old one: the
        // item put back from it is an ordinary Trash item now, and gets a backup of its own.
        makeFile(staging() + "/note.txt", "note");
        trashItem(staging() + "/note.txt");
        const auto madeRecently = [&name] {
            const QDateTime made =
                AppRunner::readPrefs().value(kBackupDatesKey).toMap().value(QString::fromLatin1(name)).toDateTime();
            return made.isValid() && made > QDateTime::currentDateTimeUtc().addDays(-1);
        };
        QTRY_VERIFY_WITH_TIMEOUT(madeRecently(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupEntries().size() == 2, 20000);
        QCOMPARE(contentOf(folder + '/' + name), QByteArray("old letter"));
        QCOMPARE(app.terminate(), 0);
        QCOMPARE(AppRunner::readPrefs().value(kBackupsKey).toList().size(), 2);
        QVERIFY(AppRunner::readPrefs().value(kBackupsPutBackKey).toMap().isEmpty());
    }

    // The mark of an item put back stands for that very item: while Ashvault is not running
    // (so no pass sees the path empty), the item may leave the Trash and come back changed,
    // or another may take its name. Each change is backed up; the item itself never twice.
    void aPutBackItemIsLeftAloneOnlyWhileItIsTheItemPutBack_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("backedUp"); // what the new backup holds; empty: none is made
        QTest::newRow("nothing changes") << false << "none" << QByteArray();
        QTest::newRow("moved out and back unchanged") << false << "move" << QByteArray();
        QTest::newRow("moved out, edited, moved back") << false << "edit" << QByteArray("new letter");
        QTest::newRow("replaced by another file of its name") << false << "replace" << QByteArray("new letter");
        // Such a mark cannot tell its item from another, so it is taken for another.
        QTest::newRow("marked by an earlier version") << false << "earlier" << QByteArray("old letter");
        QTest::newRow("a folder, nothing changes") << true << "none" << QByteArray();
        QTest::newRow("a folder, a file in it edited") << true << "edit" << QByteArray("new letter");
    }
    void aPutBackItemIsLeftAloneOnlyWhileItIsTheItemPutBack()
    {
        QFETCH(bool, folder);
        QFETCH(QString, change);
        QFETCH(QByteArray, backedUp);
        // A backup made long ago of "letter.txt" (or of a folder holding it). Its record's inode
        // is one no item here has, so only the mark can take an item for it.
        constexpr qint64 kModified = 1615107902;
        const QByteArray name = folder ? "letters" : "letter.txt";
        const QByteArray inside = folder ? "/letter.txt" : "";
        const QByteArray backups = QFile::encodeName(AppRunner::backupFolder());
        const QByteArray backup = backups + '/' + backupNameOf(kModified, name);
        QVERIFY(QDir().mkpath(AppRunner::backupFolder()));
        if (folder)
            QVERIFY(mkdir(backup, 0755) == 0);
        makeFile(backup + inside, "old letter");
        const struct timespec times[2] = {{kModified, 0}, {kModified, 0}};
        QVERIFY(utimensat(AT_FDCWD, backup + inside, times, AT_SYMLINK_NOFOLLOW) == 0);
        QVERIFY(utimensat(AT_FDCWD, backup, times, AT_SYMLINK_NOFOLLOW) == 0);
        const QString record = QFile::decodeName(nameOfPath(backup));
        const QString identity = QStringLiteral("10:%1:%2:%3")
                                     .arg(folder ? 2 : 1)
                                     .arg(kModified * 1000000000)
                                     .arg(std::numeric_limits<quint64>::max() - 1);
        AppRunner::writePrefs({{kBackupStatusKey, 1},
                               {kBackupsKey, QVariantList{record}},
                               {kBackupDatesKey, QVariantMap{{record, QDateTime::currentDateTimeUtc()}}},
                               {kBackupInfoKey, QVariantMap{{record, QVariantMap{{"Identity", identity}}}}}});
        {
            AppRunner app;
            app.start({"--headless"});
            QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(), 20000);
            QCOMPARE(ashvault({"put-back", name}).exitCode, 0);
            QCOMPARE(app.terminate(), 0);
        }
        QVariantMap prefs = AppRunner::readPrefs();
        QVariantMap marks = prefs.value(kBackupsPutBackKey).toMap();
        QCOMPARE(marks.size(), 1);
        const QString mark = marks.firstKey();
        QCOMPARE(marks.first().toMap().value("Backup").toString(), record);
        QVERIFY(marks.first().toMap().value("Marked").toDateTime().isValid());
        QVERIFY(marks.first().toMap().contains("Identity")); // what was put back

        // While Ashvault is not running.
        const QByteArray inTrash = QFile::encodeName(AppRunner::trashFiles()) + '/' + name;
        const QByteArray away = staging() + '/' + name;
        if (change == "move" || change == "edit") {
            QVERIFY(rename(inTrash, away) == 0);
            if (change == "edit")
                makeFile(away + inside, "new letter"); // the same size, inode and folder times
            QVERIFY(rename(away, inTrash) == 0);
        } else if (change == "replace") {
            makeFile(away, "new letter");
            // The same size and times: only the inode tells it from the item put back.
            QVERIFY(utimensat(AT_FDCWD, away, times, AT_SYMLINK_NOFOLLOW) == 0);
            QVERIFY(rename(away, inTrash) == 0);
        } else if (change == "earlier") {
            QVariantMap earlier = marks.first().toMap();
            earlier.remove("Identity");
            marks.insert(mark, earlier);
            prefs.insert(kBackupsPutBackKey, marks);
            AppRunner::writePrefs(prefs);
        }

        // Asked again, put-back finds it there only while it is the item put back; a
        // changed one stays and the backup goes in beside it.
        const ProcessResult again = ashvault({"put-back", name});
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.out.startsWith(backedUp.isEmpty() ? "Already in the Trash: " : "Put back into the Trash: "),
                 again.out);
        QCOMPARE(entries(AppRunner::trashFiles()).size(), backedUp.isEmpty() ? 1 : 2);

        // A pass that backs up a newer item has decided on the put-back one too.
        AppRunner app;
        app.start({"--headless"});
        QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(), 20000);
        makeFile(staging() + "/note.txt", "note");
        trashItem(staging() + "/note.txt");
        const qsizetype expected = backedUp.isEmpty() ? 2 : 3;
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupEntries().size() == expected, 30000);
        QCOMPARE(app.terminate(), 0);
        prefs = AppRunner::readPrefs();
        QCOMPARE(prefs.value(kBackupsKey).toList().size(), expected);
        QCOMPARE(prefs.value(kBackupsPutBackKey).toMap().contains(mark), backedUp.isEmpty());
        if (!backedUp.isEmpty()) {
            QList<QByteArray> made = backupEntries();
            made.removeIf(
                [&](const QByteArray &entry) { return entry == nameOfPath(backup) || entry.endsWith("__note.txt"); });
            QCOMPARE(made.size(), 1);
            QCOMPARE(contentOf(backups + '/' + made.first() + inside), backedUp);
        }
    }

    void restoreInPlaceFromTheWindowThenKeepBoth()
    {
        if (!haveTool("Xvfb") || !haveTool("xdotool"))
            QSKIP("needs Xvfb and xdotool (Debian packages xvfb, xdotool)");
        VirtualDisplay display;
        QVERIFY(!display.display().isEmpty());
        QProcessEnvironment environment = display.environment();
        const auto x = [&environment](const QStringList &arguments) {
            return QString::fromUtf8(runProcess("xdotool", arguments, environment, 20000).out).trimmed();
        };
        const auto windows = [&x] {
            return x({"search", "--onlyvisible", "--class", "Ashvault"}).split('\n', Qt::SkipEmptyParts);
        };

        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        app.process().setProcessEnvironment(environment);
        app.start();
        // The first start opens the main window.
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = windows().value(0)).isEmpty(),
                                 60000); // a loaded machine, a sanitizer build

        // Trashed from a folder of its own, backed up, then the Trash is emptied.
        const QByteArray folder = staging() + "/Letters";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        makeFile(folder + "/report \xe9.txt", "as it was");
        trashItem(folder + "/report \xe9.txt");
        // Recorded (the store's file follows the records the window lists).
        QTRY_VERIFY_WITH_TIMEOUT(AppRunner::readPrefs().value(kBackupsKey).toList().size() == 1, 20000);
        QVERIFY(backupsComplete());
        QVERIFY(removeItem(QFile::encodeName(AppRunner::trashFiles()) + "/report \xe9.txt"));
        QVERIFY(removeItem(QFile::encodeName(AppRunner::dataHome()) + "/Trash/info/report \xe9.txt.trashinfo"));
        QVERIFY(removeItem(folder));

        // The backups page, the search narrowed to the item, its row selected, Return.
        x({"windowfocus", "--sync", window});
        x({"key", "--window", window, "--delay", "50", "ctrl+2", "ctrl+f"});
        x({"type", "--window", window, "--delay", "50", "report"});
        // The window lists the new record when its refresh comes; on a slow machine that
        // may be after the keys, which then select nothing: they are given again (a Return
        // while a restore runs is refused, so one restore is all it makes).
        QElapsedTimer sinceKeys;
        const auto restoreFromSearch = [&] {
            x({"key", "--window", window, "--delay", "50", "ctrl+f", "Tab", "ctrl+a", "Return"});
            sinceKeys.start();
        };
        restoreFromSearch();
        QTRY_VERIFY_WITH_TIMEOUT(contentOf(folder + "/report \xe9.txt") == "as it was" ||
                                     (sinceKeys.elapsed() > 5000 && (restoreFromSearch(), false)),
                                 40000);

        // The place is taken now: Return asks once, and its default answer keeps both.
        makeFile(folder + "/report \xe9.txt", "the user's new report");
        x({"key", "--window", window, "Return"});
        QString question;
        QTRY_VERIFY_WITH_TIMEOUT(!(question =
                                       [&] {
                                           for (const QString &shown : windows())
                                               if (shown != window)
                                                   return shown;
                                           return QString();
                                       }())
                                      .isEmpty(),
                                 20000);
        // A question shown on a busy machine may take its key before it takes input: the
        // key is given again while the question stays.
        const auto answer = [&] {
            x({"windowfocus", "--sync", question});
            x({"key", "--window", question, "Return"});
            sinceKeys.start();
        };
        answer();
        QTRY_VERIFY_WITH_TIMEOUT(contentOf(folder + "/report \xe9 (restored).txt") == "as it was" ||
                                     (sinceKeys.elapsed() > 5000 && windows().contains(question) && (answer(), false)),
                                 40000);
        QCOMPARE(contentOf(folder + "/report \xe9.txt"), QByteArray("the user's new report"));
        QCOMPARE(app.terminate(), 0);
        // Restoring copies: the backup stays, and nothing was backed up twice.
        QCOMPARE(backupEntries().size(), 1);
    }
};

ASHVAULT_TEST_MAIN(TestRestore)
#include "tst_restore.moc"
