// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real binary started twice at once, round after round, in one home: exactly one
// process stays, and the records it was started with survive it.
#include "apprunner.h"
#include "testmain.h"

#include <ashvault/engine/keys.h>

#include <QDateTime>
#include <QDir>

#include <csignal>

class TestInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void racingStartsLeaveOneInstance()
    {
        const QStringList names{"2021-03-07_09.05.02__Report.pdf", "2021-03-08_10.00.00__Photos"};
        QVariantMap dates;
        for (const QString &name : names)
            dates.insert(name, QDateTime(QDate(2021, 3, 8), QTime(10, 0), Qt::UTC));
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");

        for (int round = 0; round < 40; ++round) {
            // Each round starts from the same records, with automatic backup off.
            AppRunner::writePrefs({{kFirstStartKey, 1},
                                   {kBackupStatusKey, 0},
                                   {kBackupsKey, QVariant(names).toList()},
                                   {kBackupDatesKey, dates}});
            AppRunner first;
            AppRunner second;
            first.start();
            second.start();

            // One of them leaves, with 0, having handed its re-open over; the other stays.
            QTRY_VERIFY_WITH_TIMEOUT(first.process().state() == QProcess::NotRunning ||
                                         second.process().state() == QProcess::NotRunning,
                                     20000);
            const bool firstLeft = first.process().state() == QProcess::NotRunning;
            QProcess &left = firstLeft ? first.process() : second.process();
            AppRunner &stays = firstLeft ? second : first;
            QCOMPARE(left.exitStatus(), QProcess::NormalExit);
            QCOMPARE(left.exitCode(), 0);
            QVERIFY2(stays.process().state() == QProcess::Running, qPrintable(QString("round %1").arg(round)));
            QVERIFY(!QDir(runtime).entryList({"ashvault-*.socket"}, QDir::System).isEmpty());

            QCOMPARE(stays.terminate(), 0);
            const QVariantMap prefs = AppRunner::readPrefs();
            QCOMPARE(prefs.value(kBackupsKey).toStringList(), names);
            QCOMPARE(prefs.value(kBackupDatesKey).toMap().keys(), dates.keys());
            // The socket goes with the instance; the lock file may stay (it is unlocked).
            QCOMPARE(QDir(runtime).entryList({"ashvault-*.socket"}, QDir::System), QStringList());
        }
    }
};

ASHVAULT_TEST_MAIN(TestInstance)
#include "tst_instance.moc"
