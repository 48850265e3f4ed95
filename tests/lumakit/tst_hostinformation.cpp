// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/foundation/hostinformation.h>

#include <QVariantMap>

// Tests how facts about the host are read out of system text: the routing table, the list of
// logged-in users and device names. Those parsers take their text as an argument, so the rows can
// describe machines other than the one running the test. The disk list is built up through
// repeated calls on one list that the caller owns. Only the last test asks the real machine, and
// it checks little more than the form of the answers.
class TestHostInformation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlineMeansADefaultRouteThatIsUp_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<bool>("online");
        const QByteArray header =
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        // A default route has destination and mask zero. Its flags, 0003, include the lowest bit,
        // which marks a route as up.
        QTest::newRow("default route") << header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                       << true;
        // The same route with flags 0002: the lowest bit is clear, so it does not count.
        QTest::newRow("down") << header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n" << false;
        // This route is up, but its destination is not zero, so it leads only to the local
        // network.
        QTest::newRow("local network only") << header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                                            << false;
        QTest::newRow("no routes") << header << false;
        QTest::newRow("unreadable") << QByteArray() << false;
    }

    void onlineMeansADefaultRouteThatIsUp()
    {
        QFETCH(QByteArray, table);
        QFETCH(bool, online);
        QCOMPARE(KTHostInformation::hasDefaultRoute(table), online);
    }

    void otherConsoleUsers_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("me");
        QTest::addColumn<QStringList>("others");
        // The second column decides who counts: tty7, :1, seat0 and console are local, while pts/3
        // is a remote session.
        const QString who = "anna     tty7         2026-12-16 08:00 (:0)\n"
                            "bert     :1           2026-12-16 09:00 (:1)\n"
                            "annabel  seat0        2026-12-16 09:10\n"
                            "carl     pts/3        2026-12-16 09:30 (10.0.0.5)\n"
                            "dora     console      Dec 16 09:45\n";
        QTest::newRow("others on a seat")
            << who << "anna" << QStringList{"bert", "dora"}; // annabel hides: the name contains anna
        // No name contains "zed", so everyone but carl remains, in the order of the lines.
        QTest::newRow("remote sessions left out") << who << "zed" << QStringList{"anna", "bert", "annabel", "dora"};
        // Without a name to leave out the answer is an empty list, not the full one.
        QTest::newRow("whoami failed") << who << "" << QStringList();
    }

    void otherConsoleUsers()
    {
        QFETCH(QString, who);
        QFETCH(QString, me);
        QFETCH(QStringList, others);
        QCOMPARE(KTHostInformation::otherConsoleUsers(who, me), others);
    }

    void bootDiskNumber_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<qint64>("number");
        // The number is the one right after "disk"; the slice numbers behind it are ignored. Names
        // of another form give -1.
        QTest::newRow("slice of a slice") << "/dev/disk3s1s1" << qint64(3);
        QTest::newRow("slice") << "/dev/disk1s5" << qint64(1);
        QTest::newRow("Linux disk") << "/dev/sda1" << qint64(-1);
        QTest::newRow("overlay") << "overlay" << qint64(-1);
    }

    void bootDiskNumber()
    {
        QFETCH(QString, device);
        QFETCH(qint64, number);
        QCOMPARE(KTHostInformation::diskNumberOfDevice(device), number);
    }

    void disksMergeUnderOneNumber()
    {
        QVariantList disks;
        KTHostInformation::addDiskToList(disks, 2, "A", "D");
        KTHostInformation::addDiskToList(disks, 2, "B");
        KTHostInformation::addDiskToList(disks, 3, "C");
        QCOMPARE(disks.size(), 2);
        // The second call for number 2 adds no entry. Its name goes in front of the earlier one,
        // which keeps its bracketed addition.
        QCOMPARE(disks.at(0).toMap().value("DiskName").toString(), QString("B, A (D)"));
        QCOMPARE(disks.at(1).toMap().value("DiskNumber").toLongLong(), qint64(3));
    }

    void answersFromThisMachine()
    {
        QVERIFY(KTHostInformation::ipName().endsWith(".local"));
        QVERIFY(!KTHostInformation::ipAddress(false).isEmpty());
        // A loopback address is accepted only in this exact form, for a machine that has no other.
        QVERIFY(!KTHostInformation::ipAddress(false).startsWith("127.") ||
                KTHostInformation::ipAddress(false) == "127.0.0.1");
        QVERIFY(!KTHostInformation::isRunningUnderRosetta2());
        QVERIFY(!KTHostInformation::isRunningTranslocated());
        // The link leads to the running test's own executable, which is one process certain to
        // exist. The list must hold full paths for it to match.
        QVERIFY(KTHostInformation::runningProcesses().contains(QFileInfo("/proc/self/exe").symLinkTarget()));
        QVERIFY(!KTHostInformation::appStoreCountryCode());
    }
};

ASHVAULT_TEST_MAIN(TestHostInformation)
#include "tst_hostinformation.moc"
