// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real binary in ordinary and not so ordinary homes: a linked backup folder, a
// folder others could read, a crash's leftovers, a full disk, an unreadable entry.
#include "apprunner.h"
#include "logring.h"
#include "loopdisk.h"
#include "testmain.h"
#include "trashing.h"

#include <ashvault/engine/keys.h>

#include <lumakit/foundation/fileoperations.h>

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace trashing;

namespace {
// Returned as bytes because `mkdir`, `symlink`, `stat` and `makeFile` below work on encoded paths;
// `QFile::decodeName` turns it back where a `QString` is wanted.
QByteArray backupFolder() { return QFile::encodeName(AppRunner::backupFolder()); }

// What the app logged at one level, from the settings file it wrote.
QString logged(const QVariantMap &prefs, int level) { return loggedMessages(level, prefs).join(u'\n'); }

// True only for a program that started, ended within 60 seconds without a crash and returned 0.
// The `dd` call drops the result, since filling a disk ends in a write error; the `chown` call has
// to succeed.
bool run(const QString &program, const QStringList &arguments)
{
    // Local on purpose: a program still running after the timeout is killed when this object goes
    // out of scope.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

// Each test lays out a home on disk, starts the app in it, polls the folder or the settings until
// the expected state shows, stops the app and then checks what it left. Settings are written
// before the start, and the closing checks on them follow the app's exit, so no later write can
// change the answer. Log checks go by level: alerts and errors are looked for at 3, warnings at 4,
// information at 5.
class TestReliability : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so no test sees the files
    // of the one before.
    void init()
    {
        resetHome();
        // The link test creates this folder with a plain `mkdir`, which fails if the path already
        // exists.
        removeItem(QFile::encodeName(qEnvironmentVariable("HOME")) + "/elsewhere");
    }

    // The target is created with 0755 and must end at 0700, while the link itself has to survive.
    void aLinkedBackupFolderIsUsedThroughTheLinkAndMadePrivate()
    {
        const QByteArray target = QFile::encodeName(qEnvironmentVariable("HOME")) + "/elsewhere";
        QVERIFY(mkdir(target.constData(), 0755) == 0);
        QVERIFY(symlink(target.constData(), backupFolder().constData()) == 0);
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        app.start();
        const QByteArray stage = staging();
        makeFile(stage + "/kept.txt", "kept");
        trashItem(stage + "/kept.txt");
        // Looks in the target, not through the link, so a backup written anywhere else does not
        // count. The size is tested first because `first()` must not be called on an empty list,
        // and the macro evaluates this many times.
        QTRY_VERIFY_WITH_TIMEOUT(backupEntries(QFile::decodeName(target)).size() == 1 &&
                                     backupEntries(QFile::decodeName(target)).first().endsWith("__kept.txt"),
                                 20000);
        QCOMPARE(app.terminate(), 0);

        const QVariantMap prefs = AppRunner::readPrefs();
        QCOMPARE(prefs.value(kBackupStatusKey).toLongLong(), 1);
        QCOMPARE(prefs.value(kBackupsKey).toList().size(), 1);
        QVERIFY2(!logged(prefs, 3).contains("Alert:"), qPrintable(logged(prefs, 3)));
        struct stat link, folder;
        // `lstat` does not follow the link, so this fails if the app replaced it with a real
        // folder.
        QVERIFY(lstat(backupFolder().constData(), &link) == 0 && S_ISLNK(link.st_mode));
        QVERIFY(stat(target.constData(), &folder) == 0);
        // The mask drops the file type bits: a folder's 040700 becomes 0700, and a mode left at
        // 040755 would give 0755 and fail.
        QCOMPARE(folder.st_mode & 0777, 0700u);
    }

    // Four files go in and two must remain: the orphan gains a record, the listed removal and the
    // hidden remains disappear, and the file without a dated name is neither touched nor recorded.
    void aCrashesLeftoversAreAdoptedOrFinishedAtStart()
    {
        // A backup renamed into place whose record never reached the file, a removal
        // that was cut short, and the hidden remains of another.
        const QByteArray folder = backupFolder();
        QVERIFY(mkdir(folder.constData(), 0755) == 0);
        makeFile(folder + "/2024-05-01_10.00.00__orphan.txt", "orphan");
        makeFile(folder + "/2024-05-01_10.00.01__going.txt", "going");
        makeFile(folder + "/.ashvault-deleting-0123456789abcdef", "half gone");
        makeFile(folder + "/my notes.txt", "not a backup");
        // Automatic backup is off here, so the tidying must not depend on it. The orphan and the
        // cut-short removal have names of the same shape; only the being-deleted list tells them
        // apart.
        AppRunner::writePrefs({{kBackupStatusKey, 0},
                               {kBackupsKey, QVariantList()},
                               {kBackupsBeingDeletedKey, QVariantList{"2024-05-01_10.00.01__going.txt"}}});
        AppRunner app;
        app.start();
        QTRY_COMPARE_WITH_TIMEOUT(entries(QFile::decodeName(folder)).size(), 2, 15000);
        QCOMPARE(app.terminate(), 0);

        const QVariantMap prefs = AppRunner::readPrefs();
        // The whole list is compared, so a record for "my notes.txt" or for the removed backup
        // would fail here as well.
        QCOMPARE(prefs.value(kBackupsKey).toList(), QVariantList{"2024-05-01_10.00.00__orphan.txt"});
        QVERIFY(prefs.value(kBackupDatesKey).toMap().value("2024-05-01_10.00.00__orphan.txt").toDateTime().isValid());
        QVERIFY(prefs.value(kBackupsBeingDeletedKey).toList().isEmpty());
        // Sorted so the comparison does not depend on listing order; in byte order '2' comes
        // before 'm'.
        QList<QByteArray> left = entries(QFile::decodeName(folder));
        std::sort(left.begin(), left.end());
        QCOMPARE(left, (QList<QByteArray>{"2024-05-01_10.00.00__orphan.txt", "my notes.txt"}));
        QVERIFY(
            logged(prefs, 5).contains("recording a backup found without a record: 2024-05-01_10.00.00__orphan.txt"));
        struct stat st;
        QVERIFY(stat(folder.constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
    }

    // The list has to be rebuilt from the folder alone, and the on/off setting has to be inferred
    // from it.
    void aDamagedSettingsFileWithoutAGoodCopyStillListsTheBackups()
    {
        const QByteArray folder = backupFolder();
        QVERIFY(mkdir(folder.constData(), 0700) == 0);
        makeFile(folder + "/2024-05-01_10.00.00__report.pdf", "report");
        // The file is written directly, not through `writePrefs`, so its folder must be there
        // first.
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
        // The text breaks off inside a key, with every element left open, so it cannot be parsed
        // as a property list.
        makeFile(QFile::encodeName(AppRunner::prefsFile()), "<?xml version=\"1.0\"?><plist><dict><key>Back");
        AppRunner app;
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(AppRunner::readPrefs().value(kBackupsKey).toList().size() == 1, 15000);
        // Backups in the folder: automatic backup was on, and stays on.
        const QByteArray stage = staging();
        // The test never switches backup on, so a second entry can only appear if the app did so
        // by itself.
        makeFile(stage + "/new.txt", "new");
        trashItem(stage + "/new.txt");
        QTRY_VERIFY_WITH_TIMEOUT(AppRunner::readPrefs().value(kBackupsKey).toList().size() == 2, 20000);
        QCOMPARE(app.terminate(), 0);
        const QVariantMap prefs = AppRunner::readPrefs();
        // The found backup must stay first and the new one follow it.
        QCOMPARE(prefs.value(kBackupsKey).toList().first(), QVariant("2024-05-01_10.00.00__report.pdf"));
        QVERIFY(prefs.value(kBackupsKey).toList().last().toString().endsWith("__new.txt"));
        QCOMPARE(prefs.value(kBackupStatusKey).toLongLong(), 1);
        QVERIFY2(logged(prefs, 3).contains("have been reset"), qPrintable(logged(prefs, 3)));
        QVERIFY2(logged(prefs, 3).contains("Automatic backup stays on"), qPrintable(logged(prefs, 3)));
    }

    // A settings file edited by hand or by another tool: limits of the wrong type are
    // no limits of zero.
    void wrongTypedLimitsDeleteNoBackup()
    {
        // Neither value is a whole number, and `false` turned into a number is 0, which taken as a
        // limit would leave no backup.
        AppRunner::writePrefs(
            {{kBackupStatusKey, 1}, {kTrimBackupsThresholdKey, 0.5}, {kDeleteOldThresholdKey, false}});
        QFile file(AppRunner::prefsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Makes sure the fraction reached the file as a real; stored as another type, the test
        // would be about something else.
        QVERIFY(file.readAll().contains("<real>0.5</real>"));
        AppRunner app;
        app.start();
        const QByteArray stage = staging();
        for (const QByteArray name : {"one.txt", "two.txt"}) {
            makeFile(stage + "/" + name, "kept " + name);
            trashItem(stage + "/" + name);
        }
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupEntries().size() == 2, 20000);
        // The pass ends with trimming and expiry, which read the limits and say what they use.
        QTRY_VERIFY_WITH_TIMEOUT(
            logged(AppRunner::readPrefs(), 4).contains("Warning: the setting TrimBackupsThreshold holds") &&
                logged(AppRunner::readPrefs(), 4).contains("Warning: the setting DeleteOldThreshold holds"),
            20000);
        QCOMPARE(app.terminate(), 0);
        const QVariantMap prefs = AppRunner::readPrefs();
        // This count means something only after both warnings have been seen: an app stopped
        // earlier might not have reached trimming and expiry at all.
        QCOMPARE(backupEntries().size(), 2);
        QCOMPARE(prefs.value(kBackupsKey).toList().size(), 2);
        QVERIFY2(!logged(prefs, 5).contains("for trimming") && !logged(prefs, 5).contains("for expiry"),
                 qPrintable(logged(prefs, 5)));
        // The values stay as they were edited: nothing but the user's controls changes them.
        QCOMPARE(prefs.value(kTrimBackupsThresholdKey), QVariant(0.5));
        QCOMPARE(prefs.value(kDeleteOldThresholdKey), QVariant(false));
    }

    void aFullDiskIsRetriedOnceThereIsRoomAgain()
    {
        // A small file system of its own for the backups.
        const QByteArray folder = backupFolder();
        // The mount point has to exist before the disk is mounted on it.
        QVERIFY(mkdir(folder.constData(), 0700) == 0);
        // Declared before the app, so at the end of the scope the app object is destroyed first
        // and the disk last.
        LoopDisk disk(QFile::decodeName(folder), 8);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        // Full: a filler takes every block.
        run("dd", {"if=/dev/zero", "of=" + QFile::decodeName(folder) + "/filler", "bs=64k", "status=none"});

        // One second between retries lets many attempts fall within the waits below.
        AppRunner::writePrefs({{kBackupStatusKey, 1}, {kBackupRetrySecondsKey, 1}});
        AppRunner app;
        app.start();
        const QByteArray stage = staging();
        // 512 * 1024 is 524288 bytes, which cannot fit while the filler holds the blocks.
        makeFile(stage + "/big.bin", QByteArray(512 * 1024, 'b'));
        trashItem(stage + "/big.bin");
        // It fails and says so; nothing half-made stays.
        QTRY_VERIFY_WITH_TIMEOUT(logged(AppRunner::readPrefs(), 3).contains("Error: could not back up big.bin"), 20000);
        // Retried every second meanwhile: an attempt under way has its partial copy for a
        // moment, a failed one leaves none.
        QTRY_COMPARE_WITH_TIMEOUT(entries(QFile::decodeName(folder)), QList<QByteArray>{"filler"}, 10000);

        // Room again: the retry takes it without any change in the Trash.
        QVERIFY(QFile::remove(QFile::decodeName(folder) + "/filler"));
        // The lambda is called on the spot and again at each poll, so every try lists the folder
        // afresh.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QByteArray &name : entries(QFile::decodeName(folder)))
                    if (name.endsWith("__big.bin"))
                        return true;
                return false;
            }(),
            30000);
        QCOMPARE(app.terminate(), 0);
        const QVariantMap prefs = AppRunner::readPrefs();
        // Several attempts failed before one succeeded, yet only one record may exist.
        QCOMPARE(prefs.value(kBackupsKey).toList().size(), 1);
        QVERIFY2(logged(prefs, 3).contains("Error: could not back up big.bin"), qPrintable(logged(prefs, 3)));
    }

    void anUnreadableEntryLeavesAnIncompleteBackupOfTheRest_data()
    {
        // `QFETCH` finds columns by name at run time, so these strings must match the variable
        // names in the test.
        QTest::addColumn<QByteArray>("locked");
        QTest::addColumn<bool>("folder");
        QTest::newRow("a file") << QByteArray("secret.txt") << false;
        // Kept empty, with its mode, as `cp -a` keeps it.
        QTest::newRow("a folder") << QByteArray("Locked") << true;
    }

    void anUnreadableEntryLeavesAnIncompleteBackupOfTheRest()
    {
        QFETCH(QByteArray, locked);
        QFETCH(bool, folder);
        // Root is needed for `chown` and `setpriv`, but the app itself must not be root, which
        // reads files whatever their mode.
        if (geteuid() != 0)
            QSKIP("needs root to run the app as another user");
        // The app as an ordinary user, in a home of that user's own.
        QTemporaryDir home(QDir::tempPath() + "/ashvault-user-XXXXXX");
        // Created before the `QProcess` below, so the process object is destroyed before the
        // folder is removed.
        QVERIFY(home.isValid());
        // Must agree with the "65534:65534" given to `chown`.
        const uid_t nobody = 65534;
        const QByteArray root = QFile::encodeName(home.path());
        const QByteArray data = root + "/.local/share";
        const QByteArray trash = data + "/Trash/files";
        QVERIFY(QDir().mkpath(QFile::decodeName(trash)) && QDir().mkpath(QFile::decodeName(data) + "/Trash/info") &&
                QDir().mkpath(home.path() + "/.config") && QDir().mkpath(home.path() + "/runtime"));
        // Placed straight into the Trash before the start, with no info file, so the app has to
        // find it by itself.
        QVERIFY(mkdir(trash + "/Project", 0755) == 0);
        makeFile(trash + "/Project/readable.txt", "fine");
        const QByteArray lockedPath = trash + "/Project/" + locked;
        if (folder) {
            QVERIFY(mkdir(lockedPath.constData(), 0755) == 0);
            makeFile(lockedPath + "/inside.txt", "no access");
        } else {
            makeFile(lockedPath, "no access");
        }
        // With mode 0 even the owner is refused, so owning the file after the `chown` does not
        // help the app.
        QVERIFY(chmod(lockedPath, 0) == 0);
        QFile prefs(home.path() + "/.config/io.ashvault.Ashvault.plist");
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(propertyListXMLData(QVariantMap{{kBackupStatusKey, 1}}));
        prefs.close();
        // Comes after all files are made, as those created by root would otherwise stay root's and
        // the app could not write its settings or backups.
        QVERIFY(run("chown", {"-R", "65534:65534", home.path()}));
        QVERIFY(chmod(root.constData(), 0700) == 0);

        QProcess app;
        // Every home-related variable is replaced, because an inherited one would lead the app
        // back to the test's own home.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        environment.insert("XDG_DATA_HOME", QFile::decodeName(data));
        environment.insert("XDG_STATE_HOME", home.path() + "/.local/state");
        environment.insert("XDG_CACHE_HOME", home.path() + "/.cache");
        environment.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // `setpriv` runs the app in its own place, keeping the process id, so the SIGTERM below
        // reaches the app itself. Supplementary groups are dropped so none of root's remain.
        app.start("setpriv", {"--reuid=" + QString::number(nobody), "--regid=" + QString::number(nobody),
                              "--clear-groups", buildDirectory() + "/bin/ashvault"});
        QVERIFY(app.waitForStarted(10000));
        const QString backups = QFile::decodeName(data) + "/Ashvault";
        // A name with a leading dot does not count as a finished backup, so the wait goes on past
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(backupEntries(backups).size() == 1 && !backupEntries(backups).first().startsWith('.'),
                                 20000);
        if (app.state() == QProcess::NotRunning)
            QSKIP("the build folder is not reachable for an unprivileged user here");
        const QByteArray backup = QFile::encodeName(backups) + "/" + backupEntries(backups).first();
        QList<QByteArray> kept = entries(QFile::decodeName(backup));
        std::sort(kept.begin(), kept.end());
        // An unreadable file is left out, an unreadable folder is kept. In byte order 'L' sorts
        // before 'r', which puts "Locked" first as in the sorted list.
        const QList<QByteArray> expected =
            folder ? QList<QByteArray>{locked, "readable.txt"} : QList<QByteArray>{"readable.txt"};
        QCOMPARE(kept, expected);
        if (folder) {
            struct stat lockedCopy;
            QVERIFY(lstat(backup + "/" + locked, &lockedCopy) == 0 && S_ISDIR(lockedCopy.st_mode));
            // 07777 also covers the set-id and sticky bits, so all twelve mode bits must be zero.
            QCOMPARE(lockedCopy.st_mode & 07777, 0u);
            // The test runs as root and can list a mode 0 folder, so an empty result means
            // "inside.txt" was not copied, not that it was hidden.
            QCOMPARE(entries(QFile::decodeName(backup + "/" + locked)), QList<QByteArray>{});
        }
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(20000));

        QVERIFY(prefs.open(QIODevice::ReadOnly));
        // An unparsable file becomes an empty map and `value(0)` of an empty list an empty name,
        // so the check on "__Project" fails instead of the test crashing.
        const QVariantMap written = propertyListFromData(prefs.readAll()).value_or(QVariant()).toMap();
        const QString name = written.value(kBackupsKey).toList().value(0).toString();
        QVERIFY(name.endsWith("__Project"));
        // The details are keyed by the backup's full name, date included, so the name is taken
        // from the list first.
        QCOMPARE(written.value(kBackupInfoKey).toMap().value(name).toMap().value("Incomplete").toLongLong(), 1);
        QVERIFY2(logged(written, 4).contains(locked + "; the backup of Project is incomplete"),
                 qPrintable(logged(written, 4)));
    }
};

ASHVAULT_TEST_MAIN(TestReliability)
#include "tst_reliability.moc"
