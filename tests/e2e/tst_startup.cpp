// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "apprunner.h"
#include "logring.h"
#include "testmain.h"

#include <ashvault/engine/keys.h>

#include <QFileInfo>

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsCreatesItsFolderAndQuitsOnSignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void startsCreatesItsFolderAndQuitsOnSignal()
    {
        QFETCH(int, signalNumber);
        QDir(AppRunner::backupFolder()).removeRecursively();
        QFile::remove(AppRunner::prefsFile());
        AppRunner::writePrefs({{"UserSetting", "kept"}});

        AppRunner app;
        app.start();
        // Made at the launch, after the signals are caught: a signal from now on is
        // handled once the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(AppRunner::backupFolder()).isDir(), 15000);
        ::kill(pid_t(app.process().processId()), signalNumber);
        QVERIFY(app.process().waitForFinished(20000));
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);

        const QVariantMap prefs = AppRunner::readPrefs();
        QCOMPARE(prefs.value("UserSetting").toString(), QString("kept"));
        QVERIFY2(loggedMessages(LogNotice, prefs).join(u'\n').contains("started"), qPrintable(prefs.keys().join(',')));
    }

    void firstLaunchThenASecondStartHandsOver()
    {
        QDir(AppRunner::backupFolder()).removeRecursively();
        QFile::remove(AppRunner::prefsFile());
        AppRunner app;
        app.start();
        // Made at the launch, after the first start listens for others.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(AppRunner::backupFolder()).isDir(), 15000);

        // A second start finds the first, hands the re-open over and leaves at once.
        AppRunner second;
        second.start();
        QVERIFY(second.process().waitForFinished(10000));
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(app.process().state(), QProcess::Running);

        QCOMPARE(app.terminate(), 0);
        const QVariantMap prefs = AppRunner::readPrefs();
        QCOMPARE(prefs.value(kFirstStartKey).toInt(), 1);
        QCOMPARE(prefs.value("KTVisibilityManagerValue").toInt(), 2);
        QCOMPARE(prefs.value("KTVisibilityManagerOptionValue").toInt(), 1);
        QCOMPARE(prefs.value(kBackupStatusKey).toInt(), 0);
    }
};

ASHVAULT_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
