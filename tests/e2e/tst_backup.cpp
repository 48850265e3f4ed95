#include "apprunner.h"
#include "trashing.h"
#include "testmain.h"

#include <lumakit/foundation/fileoperations.h>

#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace trashing;

class TestBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetHome(); }

    void itemsMovedToTheTrashAreBackedUpAndRecorded()
    {
        AppRunner::writePrefs({{"BackupStatus", 1}});
        AppRunner app;
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(AppRunner::backupFolder()).isDir(), 15000);
        QTest::qWait(500);

        const QByteArray stage = staging();
        makeFile(stage + "/Report.pdf", "pdf");
        QVERIFY(mkdir(stage + "/Tree", 0755) == 0);
        makeFile(stage + "/Tree/a.txt", "a");
        QVERIFY(symlink("a.txt", stage + "/Tree/link") == 0);
        QVERIFY(symlink("/etc/hostname", stage + "/Shortcut") == 0);
        makeFile(stage + "/odd\xff name", "odd");
        makeFile(stage + "/two\nlines", "newline");

        const QList<QByteArray> items{"Report.pdf", "Tree", "Shortcut", "odd\xff name", "two\nlines"};
        for (const QByteArray &item : items)
            trashItem(stage + "/" + item);

        QTRY_COMPARE_WITH_TIMEOUT(entries(AppRunner::backupFolder()).size(), items.size(), 20000);
        for (const QByteArray &backup : entries(AppRunner::backupFolder())) {
            QCOMPARE(backup.size() > 21, true);
            QCOMPARE(backup.mid(19, 2), QByteArray("__"));
            QVERIFY2(items.contains(backup.mid(21)), backup.constData());
        }
        struct stat st;
        const QByteArray folder = QFile::encodeName(AppRunner::backupFolder());
        for (const QByteArray &backup : entries(AppRunner::backupFolder())) {
            if (backup.endsWith("__Tree"))
                QVERIFY(lstat(folder + "/" + backup + "/link", &st) == 0 && S_ISLNK(st.st_mode));
            if (backup.endsWith("__Shortcut"))
                QVERIFY(lstat(folder + "/" + backup, &st) == 0 && S_ISLNK(st.st_mode));
        }

        QCOMPARE(app.terminate(), 0);
        const QVariantMap prefs = AppRunner::readPrefs();
        const QVariantList backups = prefs.value("Backups").toList();
        const QVariantMap dates = prefs.value("BackupDates").toMap();
        QCOMPARE(backups.size(), items.size());
        for (const QVariant &name : backups)
            QVERIFY(dates.value(name.toString()).toDateTime().isValid());
    }

    void aCopyKilledHalfwayLeavesNoBackupAndIsRedoneAtTheNextStart()
    {
        // A folder of many files takes long enough to copy to be caught in the middle.
        const QByteArray stage = staging();
        QVERIFY(mkdir(stage + "/Big", 0755) == 0);
        for (int i = 0; i < 20000; ++i)
            makeFile(stage + "/Big/" + QByteArray::number(i), "x");
        trashItem(stage + "/Big");

        AppRunner::writePrefs({{"BackupStatus", 1}});
        AppRunner app;
        app.start();
        bool caught = false;
        QElapsedTimer timer;
        timer.start();
        while (!caught && timer.elapsed() < 30000) {
            for (const QByteArray &name : entries(AppRunner::backupFolder()))
                caught = caught || name.startsWith(".ashvault-partial-");
            if (!caught)
                QThread::usleep(500);
        }
        app.process().kill();
        app.process().waitForFinished(10000);
        if (!caught)
            QSKIP("the copy finished before it could be interrupted");
        for (const QByteArray &name : entries(AppRunner::backupFolder()))
            QVERIFY2(!name.endsWith("__Big"), "a partial copy stands under its backup name");

        AppRunner again;
        again.start();
        QTRY_VERIFY_WITH_TIMEOUT(entries(AppRunner::backupFolder()).size() == 1
                                     && entries(AppRunner::backupFolder()).first().endsWith("__Big"),
                                 60000);
        QCOMPARE(entries(AppRunner::backupFolder() + "/" + QFile::decodeName(entries(AppRunner::backupFolder()).first())).size(), 20000);
        QCOMPARE(again.terminate(), 0);
    }
};

ASHVAULT_TEST_MAIN(TestBackup)
#include "tst_backup.moc"
