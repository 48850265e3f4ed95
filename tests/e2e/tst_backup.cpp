// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "apprunner.h"
#include "trashing.h"
#include "testmain.h"

#include <ashvault/engine/keys.h>

#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filesystem.h>

#include <QDateTime>
#include <QFileInfo>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace trashing;

// Runs the real ashvault program against a temporary home and checks what it leaves on disk:
// copies, records and restored files. init() empties the home before each case; items are then
// made in the staging folder and renamed into the Trash. The program is a separate process, so the
// cases poll the backup folder and the settings file with time limits instead of waiting for a
// call to return. Two cases also lower a resource limit in the started process, to make
// descriptors scarce or to end it in the middle of a copy.
class TestBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetHome(); }

    void itemsMovedToTheTrashAreBackedUpAndRecorded()
    {
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        app.start();
        // The backup folder appearing shows that the program is at work, so the items below arrive
        // while it runs and are not simply found at its start.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(AppRunner::backupFolder()).isDir(), 15000);

        const QByteArray stage = staging();
        makeFile(stage + "/Report.pdf", "pdf");
        // The items cover what a copy can get wrong: a folder, a relative link inside it, a link
        // to a file outside, a name that is not valid UTF-8 and a name with a line break.
        QVERIFY(mkdir(stage + "/Tree", 0755) == 0);
        makeFile(stage + "/Tree/a.txt", "a");
        QVERIFY(symlink("a.txt", stage + "/Tree/link") == 0);
        QVERIFY(symlink("/etc/hostname", stage + "/Shortcut") == 0);
        makeFile(stage + "/odd\xff name", "odd");
        makeFile(stage + "/two\nlines", "newline");

        const QList<QByteArray> items{"Report.pdf", "Tree", "Shortcut", "odd\xff name", "two\nlines"};
        for (const QByteArray &item : items)
            trashItem(stage + "/" + item);

        // The count alone is not enough, as a copy under way also has an entry in the folder,
        // under its temporary name.
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupEntries().size() == items.size(), 20000);
        for (const QByteArray &backup : backupEntries()) {
            // A backup name is a 19-character time stamp, two underscores and the item's own name,
            // as in 2021-03-07_09.05.00__Tree. The item's name therefore starts at byte 21 and has
            // to come through byte for byte.
            QCOMPARE(backup.size() > 21, true);
            QCOMPARE(backup.mid(19, 2), QByteArray("__"));
            QVERIFY2(items.contains(backup.mid(21)), backup.constData());
        }
        struct stat st;
        const QByteArray folder = QFile::encodeName(AppRunner::backupFolder());
        for (const QByteArray &backup : backupEntries()) {
            // lstat looks at the link itself; stat would follow it and could not tell a copied
            // link from a copy of its target.
            if (backup.endsWith("__Tree"))
                QVERIFY(lstat(folder + "/" + backup + "/link", &st) == 0 && S_ISLNK(st.st_mode));
            if (backup.endsWith("__Shortcut"))
                QVERIFY(lstat(folder + "/" + backup, &st) == 0 && S_ISLNK(st.st_mode));
        }

        QCOMPARE(app.terminate(), 0);
        const QVariantMap prefs = AppRunner::readPrefs();
        const QVariantList backups = prefs.value(kBackupsKey).toList();
        const QVariantMap dates = prefs.value(kBackupDatesKey).toMap();
        QCOMPARE(backups.size(), items.size());
        for (const QVariant &name : backups)
            QVERIFY(dates.value(name.toString()).toDateTime().isValid());
    }

    void aBackupWhoseRecordsAreLostStillRestoresWhereItWas()
    {
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        const QByteArray letters = staging() + "/Letters";
        QVERIFY(QDir().mkpath(QFile::decodeName(letters)));
        makeFile(letters + "/to mum \xe9.txt", "dear mum");
        {
            AppRunner app;
            app.start({"--headless"});
            // A fixed deletion date, so that the listing at the end can tell the original date
            // from the time the backup was found again.
            trashItem(letters + "/to mum \xe9.txt", "2026-01-02T03:04:05");
            QTRY_VERIFY_WITH_TIMEOUT(AppRunner::readPrefs().value(kBackupsKey).toList().size() == 1, 20000);
            QCOMPARE(app.terminate(), 0);
        }
        // The settings file is lost with its previous copy; the Trash is emptied and the
        // item's folder is gone.
        QVERIFY(QFile::remove(AppRunner::prefsFile()));
        QFile::remove(AppRunner::prefsFile() + ".previous");
        QVERIFY(removeItem(QFile::encodeName(AppRunner::trashFiles()) + "/to mum \xe9.txt"));
        QVERIFY(removeItem(QFile::encodeName(AppRunner::dataHome()) + "/Trash/info/to mum \xe9.txt.trashinfo"));
        QVERIFY(removeItem(letters));

        // The next start finds the backup without a record and knows where it came from.
        AppRunner app;
        app.start({"--headless"});
        QTRY_VERIFY_WITH_TIMEOUT(AppRunner::readPrefs().value(kBackupsKey).toList().size() == 1, 20000);
        // The name holds a byte that is not valid UTF-8 and would not survive as a QString
        // argument, so the item is picked by a pattern. The folder it came from was removed above,
        // so restoring has to create it again.
        const ProcessResult restored = runProcess(buildDirectory() + "/bin/ashvault", {"restore", "to mum*"});
        QVERIFY2(restored.exitCode == 0, restored.err.constData());
        const int letter = ::open(letters + "/to mum \xe9.txt", O_RDONLY | O_CLOEXEC);
        QVERIFY(letter >= 0);
        char content[16] = {};
        const ssize_t got = ::read(letter, content, sizeof content);
        ::close(letter);
        // A failed read gives -1, which QByteArray takes as "measure the text yourself"; held at 0
        // it gives an empty value.
        QCOMPARE(QByteArray(content, int(std::max<ssize_t>(got, 0))), QByteArray("dear mum"));
        const ProcessResult list = runProcess(buildDirectory() + "/bin/ashvault", {"list"});
        QVERIFY2(list.out.startsWith("2026-01-02 03:04:05 "), list.out.constData());
        QCOMPARE(app.terminate(), 0);
    }

    void aDeepFolderIsBackedUpUnderALowDescriptorLimit()
    {
        // `ulimit -n 64`: the walks and the copy of a folder deeper than the usual window of
        // open folders fit beside the copies a batch keeps open for its flush.
        const QByteArray stage = staging();
        QByteArray folder = stage + "/Deep";
        // Builds 40 nested folders, each with one file that holds its level number.
        for (int level = 0; level < 40; ++level) {
            QVERIFY(mkdir(folder, 0755) == 0);
            makeFile(folder + "/file", QByteArray::number(level));
            folder += "/level";
        }
        trashItem(stage + "/Deep");
        // With one descriptor for each of 40 levels and one for each of 40 finished copies, 80
        // would be needed where 64 are allowed. All items are in the Trash before the program
        // starts, so it meets them together.
        constexpr int kSmall = 40;
        for (int i = 0; i < kSmall; ++i) {
            makeFile(stage + "/small" + QByteArray::number(i), "s");
            trashItem(stage + "/small" + QByteArray::number(i));
        }

        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        // Runs in the child between fork and exec, so the limit applies to ashvault alone and the
        // test keeps its own.
        app.process().setChildProcessModifier([] {
            const struct rlimit files = {64, 64};
            setrlimit(RLIMIT_NOFILE, &files);
        });
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupEntries().size() == kSmall + 1, 30000);
        const QList<QByteArray> backups = backupEntries();
        const auto deep = std::find_if(backups.cbegin(), backups.cend(),
                                       [](const QByteArray &name) { return name.endsWith("__Deep"); });
        QVERIFY(deep != backups.cend());
        // The item is still in the Trash after its backup, so the copy can be measured against it.
        const TreeSummary copied = summarizeTree(QFile::encodeName(AppRunner::backupFolder()) + "/" + *deep);
        QCOMPARE(copied.entries, summarizeTree(QFile::encodeName(AppRunner::trashFiles()) + "/Deep").entries);
        QCOMPARE(app.terminate(), 0);
    }

    void aCopyKilledHalfwayLeavesNoBackupAndIsRedoneAtTheNextStart()
    {
        // Small files, then one larger than the application may write: the kernel ends
        // it (SIGXFSZ) in the middle of the copy, whatever the speed of the machine.
        constexpr qint64 kFileSizeLimit = 4 << 20;
        const QByteArray stage = staging();
        QVERIFY(mkdir(stage + "/Big", 0755) == 0);
        for (int i = 0; i < 100; ++i)
            makeFile(stage + "/Big/" + QByteArray::number(i), "x");
        // 8 MiB against a limit of 4 MiB, so the copy of this file cannot be completed.
        QByteArray large(2 * kFileSizeLimit, '\0');
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char('a' + i % 26); // no holes to skip
        makeFile(stage + "/Big/large", large);
        trashItem(stage + "/Big");

        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        app.process().setChildProcessModifier([] {
            const struct rlimit fileSize = {rlim_t(kFileSizeLimit), rlim_t(kFileSizeLimit)};
            // A core size of 0 keeps the forced crash from leaving a core file.
            const struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_FSIZE, &fileSize);
            setrlimit(RLIMIT_CORE, &noCore);
        });
        app.start();
        QVERIFY(app.process().waitForFinished(60000));
        QCOMPARE(app.process().exitStatus(), QProcess::CrashExit);
        // On Unix, QProcess gives the signal number as the exit code after a crash. This proves
        // that the size limit ended the program and not some other failure.
        QCOMPARE(app.process().exitCode(), SIGXFSZ);
        // It died copying: the partial copy is there, and nothing under the backup name.
        const QList<QByteArray> left = backupEntries();
        QVERIFY2(!backupsComplete(), "the copy was not under way");
        for (const QByteArray &name : left)
            QVERIFY2(!name.endsWith("__Big"), "a partial copy stands under its backup name");

        // The limits were set on the first QProcess only, so this run can write the whole file.
        AppRunner again;
        again.start();
        // A single entry means that the item was copied and also that the partial copy of the
        // first run is gone.
        QTRY_VERIFY_WITH_TIMEOUT(backupEntries().size() == 1 && backupEntries().first().endsWith("__Big"), 60000);
        const QString copy = AppRunner::backupFolder() + "/" + QFile::decodeName(backupEntries().first());
        // 100 small files and the large one.
        QCOMPARE(entries(copy).size(), 101);
        QFile copied(copy + "/large");
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), large);
        QCOMPARE(again.terminate(), 0);
    }
};

// The class is declared in this source file, so the moc output included below is needed for its
// Q_OBJECT parts.
ASHVAULT_TEST_MAIN(TestBackup)
#include "tst_backup.moc"
