// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Items trashed on another disk, as a file manager trashes them there: backed up into
// the one backup folder with where they came from, and kept after that Trash is emptied.
#include "apprunner.h"
#include "loopdisk.h"
#include "testmain.h"
#include "trashing.h"

#include <ashvault/engine/keys.h>

#include <QDateTime>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

using namespace trashing;

namespace {
// The item's info file first, then the item, into the Trash folder `trash` of the disk
// whose top folder is `top` (the path relative to it, as the freedesktop rule allows).
void trashOnDisk(const QByteArray &top, const QByteArray &trash, const QByteArray &relativePath,
                 const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFile::decodeName(trash + "/files")) && QDir().mkpath(QFile::decodeName(trash + "/info")));
    const QByteArray name = relativePath.mid(relativePath.lastIndexOf('/') + 1);
    makeFile(trash + "/info/" + name + ".trashinfo",
             "[Trash Info]\nPath=" + relativePath.toPercentEncoding("/") + "\nDeletionDate=2026-12-01T09:15:00\n");
    makeFile(top + '/' + name, content);
    QVERIFY(rename(top + '/' + name, trash + "/files/" + name) == 0);
}

// The records' origin of the backup of `name`, percent-encoded as stored; empty when none.
QString recordedOrigin(const QByteArray &name)
{
    const QVariantMap info = AppRunner::readPrefs().value(kBackupInfoKey).toMap();
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        if (it.key().endsWith("__" + QString::fromUtf8(name)))
            return it.value().toMap().value("OriginalPath").toString();
    return {};
}
} // namespace

class TestOtherDisks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetHome(); }

    void aSecondDisksTrashIsBackedUpAndSurvivesItsEmptying()
    {
        if (geteuid() != 0)
            QSKIP("needs root to mount a disk image");
        LoopDisk disk(QDir::homePath() + "/disk2", 16);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QByteArray top = disk.bytes();
        const QByteArray uid = QByteArray::number(getuid());
        // A shared .Trash without the sticky bit is never read; neither is one that is a link.
        QVERIFY(mkdir(top + "/.Trash", 0777) == 0 && chmod(top + "/.Trash", 0777) == 0);
        trashOnDisk(top, top + "/.Trash/" + uid, "projects/unsafe.txt", "not to be read");

        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(AppRunner::backupFolder()).isDir(), 15000);
        // The disk's own Trash appears with its first deletion, after the start.
        trashOnDisk(top, top + "/.Trash-" + uid, "projects/plan 2027.odt", "plan");
        QTRY_COMPARE_WITH_TIMEOUT(recordedOrigin("plan 2027.odt"),
                                  QString::fromLatin1(top.toPercentEncoding("/") + "/projects/plan%202027.odt"), 20000);
        // A second item there, with the Trash known now.
        trashOnDisk(top, top + "/.Trash-" + uid, "notes.txt", "notes");
        QTRY_VERIFY_WITH_TIMEOUT(!recordedOrigin("notes.txt").isEmpty(), 20000);

        // Emptied: the backups stay, byte for byte.
        QVERIFY(removeItem(top + "/.Trash-" + uid + "/files") && removeItem(top + "/.Trash-" + uid + "/info"));
        QCOMPARE(app.terminate(), 0);
        const QStringList backups = AppRunner::readPrefs().value(kBackupsKey).toStringList();
        QCOMPARE(backups.size(), 2);
        for (const QString &backup : backups)
            QVERIFY2(!backup.contains("unsafe"), qPrintable(backup));
        QCOMPARE(backupEntries().size(), 2);
    }

    void aRestoreInPlaceNeverLeavesTheDiskThroughALink()
    {
        if (geteuid() != 0)
            QSKIP("needs root to mount a disk image");
        LoopDisk disk(QDir::homePath() + "/stick", 16);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QByteArray top = disk.bytes();
        const QByteArray uid = QByteArray::number(getuid());
        trashOnDisk(top, top + "/.Trash-" + uid, "apps/autostart/launch.desktop", "[Desktop Entry]\nExec=harm\n");
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        {
            AppRunner app;
            app.start();
            QTRY_VERIFY_WITH_TIMEOUT(!recordedOrigin("launch.desktop").isEmpty(), 20000);
            QCOMPARE(app.terminate(), 0);
        }
        // Whoever writes the disk turns the item's folder into a link to the user's settings.
        const QByteArray config = QFile::encodeName(qEnvironmentVariable("XDG_CONFIG_HOME"));
        QVERIFY(!config.isEmpty());
        QCOMPARE(symlink(config.constData(), (top + "/apps").constData()), 0);

        const ProcessResult refused = runProcess(buildDirectory() + "/bin/ashvault", {"restore", "launch.desktop"});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("leaves the disk"), refused.err.constData());
        QVERIFY(!QFileInfo::exists(QFile::decodeName(config) + "/autostart"));
        // The backup stays, for a restore into a folder of the user's choice.
        const ProcessResult elsewhere = runProcess(buildDirectory() + "/bin/ashvault",
                                                   {"restore", "launch.desktop", "--to", QFile::decodeName(staging())});
        QCOMPARE(elsewhere.exitCode, 0);
        QVERIFY(QFileInfo::exists(QFile::decodeName(staging()) + "/launch.desktop"));
    }

    void aDiskTrashWhoseFilesOrInfoIsALinkIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("linked");
        QTest::newRow("files") << QByteArray("files");
        QTest::newRow("info") << QByteArray("info");
    }
    void aDiskTrashWhoseFilesOrInfoIsALinkIsIgnored()
    {
        QFETCH(QByteArray, linked);
        if (geteuid() != 0)
            QSKIP("needs root to mount a disk image");
        LoopDisk disk(QDir::homePath() + "/shared-drive", 16);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QByteArray top = disk.bytes();
        const QByteArray trash = top + "/.Trash-" + QByteArray::number(getuid());
        // The user's own documents, off the disk, and a Trash on it whose folder leads there.
        const QByteArray documents = QFile::encodeName(QDir::homePath()) + "/Documents";
        QVERIFY(QDir().mkpath(QFile::decodeName(documents)));
        makeFile(documents + "/documents", "the user's own");
        QVERIFY(mkdir(trash.constData(), 0700) == 0);
        for (const char *folder : {"files", "info"}) {
            if (linked == folder)
                QCOMPARE(symlink(documents.constData(), (trash + '/' + folder).constData()), 0);
            else
                QCOMPARE(mkdir((trash + '/' + folder).constData(), 0700), 0);
        }
        if (linked == "info")
            makeFile(trash + "/files/documents", "on the disk");
        // Trashed last, so the pass copies it after anything of the disk's Trash.
        makeFile(staging() + "/control.txt", "control");
        trashItem(staging() + "/control.txt");

        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(
            AppRunner::readPrefs().value(kBackupsKey).toStringList().join('|').contains("control.txt"), 20000);
        QCOMPARE(app.terminate(), 0);
        const QStringList backups = AppRunner::readPrefs().value(kBackupsKey).toStringList();
        QCOMPARE(backups.size(), 1);
        QCOMPARE(backupEntries().size(), 1);
    }

    void aRemovableDiskIsLeftAloneUntilTheUserCoversIt()
    {
        if (geteuid() != 0)
            QSKIP("needs root to mount a disk image");
        // Where desktops mount removable disks.
        QDir().mkpath("/media");
        const QString place = "/media/ashvault-test-" + QString::number(getpid());
        const auto removePlace = qScopeGuard([&] { QDir().rmdir(place); });
        LoopDisk disk(place, 16);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QByteArray top = disk.bytes();
        const QByteArray uid = QByteArray::number(getuid());
        trashOnDisk(top, top + "/.Trash-" + uid, "photo.jpg", "photo");

        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        {
            AppRunner app;
            app.start();
            // Offered once, not backed up.
            QTRY_VERIFY_WITH_TIMEOUT(AppRunner::readPrefs().value(kTrashDisksOfferedKey).toList().contains(disk.path()),
                                     20000);
            QCOMPARE(app.terminate(), 0);
            QVERIFY(AppRunner::readPrefs().value(kBackupsKey).toList().isEmpty());
        }
        // Covered by the user's choice: backed up.
        QVariantMap prefs = AppRunner::readPrefs();
        prefs.insert(kTrashDisksKey, QVariantMap{{disk.path(), 1}});
        AppRunner::writePrefs(prefs);
        AppRunner app;
        app.start();
        QTRY_COMPARE_WITH_TIMEOUT(recordedOrigin("photo.jpg"),
                                  QString::fromLatin1(top.toPercentEncoding("/") + "/photo.jpg"), 20000);
        QCOMPARE(app.terminate(), 0);
    }
};

ASHVAULT_TEST_MAIN(TestOtherDisks)
#include "tst_otherdisks.moc"
