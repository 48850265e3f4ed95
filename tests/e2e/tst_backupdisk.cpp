// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The backup folder on a disk of its own (mounted at the folder, as an external drive is):
// while that disk is away, the empty mount point left in its place is never taken for
// it. Backup pauses and says so, nothing is written there, the backups are listed as
// unavailable rather than missing, and backup resumes by itself when the disk returns.
#include "apprunner.h"
#include "logring.h"
#include "loopdisk.h"
#include "testmain.h"
#include "trashing.h"

#include <ashvault/engine/keys.h>

#include <unistd.h>

using namespace trashing;

namespace {
ProcessResult ashvault(const QStringList &arguments)
{
    return runProcess(buildDirectory() + "/bin/ashvault", arguments);
}

qsizetype recordCount() { return AppRunner::readPrefs().value(kBackupsKey).toList().size(); }
} // namespace

class TestBackupDisk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetHome(); }

    void backupPausesWhileItsDiskIsAwayAndResumesWhenItReturns()
    {
        if (geteuid() != 0)
            QSKIP("needs root to mount a disk image");
        LoopDisk disk(AppRunner::backupFolder(), 16);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        AppRunner app;
        app.start({"--headless"});

        makeFile(staging() + "/first.txt", "first");
        trashItem(staging() + "/first.txt");
        QTRY_VERIFY_WITH_TIMEOUT(backupEntries().size() == 1 && recordCount() == 1, 20000);

        // Unplugged: the empty mount point is all that is left at the folder's place.
        disk.unmount();
        QTRY_VERIFY_WITH_TIMEOUT(ashvault({"status"}).out.contains("on the disk that holds the backups: no"), 20000);
        const ProcessResult status = ashvault({"status"});
        QVERIFY2(status.out.contains("The disk that holds your backups is not connected"), status.out);
        QVERIFY2(status.out.contains("1 unavailable while their disk is not connected"), status.out);
        const ProcessResult list = ashvault({"list"});
        QVERIFY2(list.out.contains("unavailable") && !list.out.contains("missing"), list.out);

        // An item trashed meanwhile waits: the pass that saw it wrote nothing in the mount point.
        makeFile(staging() + "/second.txt", "second");
        trashItem(staging() + "/second.txt");
        QTRY_VERIFY_WITH_TIMEOUT(loggedMessages(LogInfo, AppRunner::readPrefs())
                                     .contains("backup paused, the disk that holds the backups is not connected: "
                                               "2 items in the Trash wait for it"),
                                 20000);
        QVERIFY(entries(AppRunner::backupFolder()).isEmpty());
        QCOMPARE(recordCount(), 1);

        // Plugged in again: backup resumes by itself, onto the disk.
        QVERIFY(disk.mount());
        QTRY_VERIFY_WITH_TIMEOUT(backupEntries().size() == 2 && recordCount() == 2, 20000);
        QVERIFY(backupsComplete());
        QVERIFY2(ashvault({"status"}).out.contains("on the disk that holds the backups: yes"), "");
        QCOMPARE(app.terminate(), 0);
        // Nothing was left beneath the disk, in the mount point on the home disk.
        disk.unmount();
        QVERIFY(entries(AppRunner::backupFolder()).isEmpty());
    }
};

ASHVAULT_TEST_MAIN(TestBackupDisk)
#include "tst_backupdisk.moc"
