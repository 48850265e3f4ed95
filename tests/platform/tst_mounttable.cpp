// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The mount table as the kernel writes it, odd mount points included.
#include "testmain.h"

#include "loopdisk.h"

#include <platform/mounttable.h>

#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Feeds single lines to the parser, asks how mount points and disks are classed, and reads the
// live table of this process. The parsing and classing tests need no special rights; the journal
// test mounts a real disk image and is skipped where that is impossible.
class TestMountTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("mountPoint");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("plain") << QByteArray("36 35 8:17 / /data rw,relatime shared:1 - ext4 /dev/sdb1 rw") << true
                               << QByteArray("/data") << "ext4" << false;
        // The single dash comes straight after the mount options here, so the parser cannot count
        // on a fixed number of fields before it.
        QTest::newRow("no optional fields") << QByteArray("36 35 8:17 / /data ro,relatime - xfs /dev/sdb1 ro") << true
                                            << QByteArray("/data") << "xfs" << true;
        // The kernel writes such bytes as three octal digits: 040 is 32, a blank; 011 is 9, a tab;
        // 134 is 92, a backslash. Decoding must come after splitting at blanks, or the name would
        // fall apart.
        QTest::newRow("escaped blank, tab, backslash")
            << QByteArray("40 35 7:0 / /media/u/My\\040Disk\\011x\\134y rw - btrfs /dev/loop0 rw") << true
            << QByteArray("/media/u/My Disk\tx\\y") << "btrfs" << false;
        QTest::newRow("many optional fields")
            << QByteArray("41 35 0:50 / /mnt rw shared:5 master:2 propagate_from:1 - tmpfs tmpfs rw") << true
            << QByteArray("/mnt") << "tmpfs" << false;
        // Without the dash nothing tells where the optional fields end, so the line is refused
        // instead of guessed at.
        QTest::newRow("no separator") << QByteArray("36 35 8:17 / /data rw ext4 /dev/sdb1 rw") << false << QByteArray()
                                      << QString() << false;
        // The dash and the type are there, but the line stops before the source device.
        QTest::newRow("cut short") << QByteArray("36 35 8:17 / /data rw - ext4") << false << QByteArray() << QString()
                                   << false;
        QTest::newRow("empty") << QByteArray() << false << QByteArray() << QString() << false;
    }
    void lines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        const std::optional<MountTable::Mount> mount = MountTable::parseLine(line);
        QCOMPARE(mount.has_value(), valid);
        // The refused rows end here, as there is no mount whose fields could be compared.
        if (!mount)
            return;
        QTEST(mount->mountPoint, "mountPoint");
        QTEST(mount->type, "type");
        QTEST(mount->readOnly, "readOnly");
    }

    void whereDesktopsMountRemovableDisks()
    {
        MountTable::Mount mount;
        mount.device = "0:0"; // no block device to ask
        // The folder /media itself counts as well as what lies below it.
        for (const char *place : {"/media/usb", "/run/media/u/STICK", "/media"}) {
            mount.mountPoint = place;
            QVERIFY2(MountTable::isRemovable(mount), place);
        }
        // The name /mediafiles begins with the same letters as /media but is another folder, so
        // the match must end at a path separator. The last path shares just /run with /run/media.
        for (const char *place : {"/mediafiles", "/srv/data", "/run/user/1000"}) {
            mount.mountPoint = place;
            QVERIFY2(!MountTable::isRemovable(mount), place);
        }
    }

    // The pass flushes a batch with one sync only where the disk keeps one ordered log.
    void anExt4WithoutAJournalKeepsNoOrderedLog_data()
    {
        QTest::addColumn<QStringList>("mkfsOptions");
        QTest::addColumn<bool>("ordered");
        QTest::newRow("with a journal") << QStringList() << true;
        // The caret switches the feature off when the file system is made, so type ext4 alone does
        // not tell whether there is a journal.
        QTest::newRow("made without one") << QStringList{"-O", "^has_journal"} << false;
    }
    void anExt4WithoutAJournalKeepsNoOrderedLog()
    {
        QFETCH(QStringList, mkfsOptions);
        if (geteuid() != 0)
            QSKIP("needs root to mount a disk image");
        const QTemporaryDir dir;
        // Declared after the temporary folder and therefore destroyed before it, while the image's
        // folder still exists.
        LoopDisk disk(dir.path() + "/disk", 16, mkfsOptions);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        // The table is read after the disk was mounted, so the new mount can be in it.
        const std::optional<MountTable::Mount> mount = MountTable::mountOf(disk.bytes(), MountTable::read());
        QVERIFY(mount);
        QCOMPARE(mount->type, QStringLiteral("ext4"));
        QTEST(MountTable::keepsOneOrderedLog(*mount), "ordered");
    }

    void thisProcessHasARootMount()
    {
        const QList<MountTable::Mount> mounts = MountTable::read();
        // Checked first, so the lookup on the next line searches a list known to hold an entry for
        // the root.
        QVERIFY(std::any_of(mounts.cbegin(), mounts.cend(), [](const auto &m) { return m.mountPoint == "/"; }));
        QCOMPARE(MountTable::mountOf("/", mounts)->mountPoint, QByteArray("/"));
    }
};

ASHVAULT_TEST_MAIN(TestMountTable)
#include "tst_mounttable.moc"
