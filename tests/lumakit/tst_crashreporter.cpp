// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/crashreporter.h>
#include <lumakit/diagnostics/crashlogwriter.h>
#include <lumakit/diagnostics/supportmail.h>
#include <lumakit/foundation/filecontents.h>
#include <lumakit/widgets/alert.h>
#include <platform/workspace.h>

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrlQuery>

namespace {
// Drives crash handling from the crash itself to the mail the user sends. A child process is made
// to crash so that its log can be checked, then hand-written logs go through the text filter, the
// choice of the newest file and the start-up check with its alert. The tests share the user's
// crash folder, the report folder and the user defaults, so init() empties all three before each
// test and each data row. Alerts and opened links are intercepted, which lets the tests run
// without a user or a mail program.
const QString kReport = "Process: x\n**********\nold part\n**********\nCrashed Thread: 1\nframe AppDelegate & co?\n";

// Sets a file's modification time. setFileTime() works on an open file, and ReadWrite keeps the
// existing content. False means that either the opening or the time change failed.
bool setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}
} // namespace

class TestCrashReporter : public QObject
{
    Q_OBJECT

    static QString folder() { return CrashLogWriter::userCrashFolder(); }

private Q_SLOTS:
    // Runs once, ahead of the other slots. The tests read the application's name and version
    // through lw, so an instance has to exist by then; one that is already there is kept.
    void initTestCase()
    {
        if (!lw)
            new Lumakit;
    }

    void init()
    {
        // The crash folder is created again below because tests write straight into it. The report
        // folder stays absent, and listing an absent folder gives no entries, which is what the
        // rows without a report expect.
        QDir(folder()).removeRecursively();
        QDir(reportFolder()).removeRecursively();
        QDir().mkpath(folder());
        // A date or "never" setting left by an earlier row would keep the next check from showing
        // its alert. keys() returns a list of its own, so removing entries does not disturb the
        // loop.
        for (const QString &key : userDefaults->persistentDomain().keys())
            userDefaults->removeObject(key);
    }

    void writerLeavesAReportNamingTheCrash_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("contents");
        // Tells a process killed by a signal from one that ends with an ordinary exit code.
        QTest::addColumn<bool>("signalled");
        // The expected text stops at the plus sign: program and function are fixed, while the
        // offset after it changes with the build.
        QTest::newRow("segmentation fault")
            << "segv" << QStringList{"SIGSEGV", "lumakit_crash_child(crashInNamedFunction+"} << true;
        QTest::newRow("uncaught exception")
            << "throw" << QStringList{"uncaught exception: the disk went away"} << false;
    }

    void writerLeavesAReportNamingTheCrash()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, contents);
        QFETCH(bool, signalled);
        // The crash needs a process of its own, since it would otherwise end the test run.
        const ProcessResult child = runProcess(buildDirectory() + "/bin/lumakit_crash_child", {how});
        QCOMPARE(child.crashed, signalled);
        if (!signalled)
            QCOMPARE(child.exitCode, 1); // the uncaught exception's own ending goes on after the report
        // init() emptied the folder, so exactly one file means that the child wrote one report,
        // not two for the same crash.
        const QStringList written = QDir(folder()).entryList({"*.crash"}, QDir::Files);
        QCOMPARE(written.size(), 1);
        QVERIFY(written.first().startsWith(lw->appName() + "_"));
        QFile report(folder() + "/" + written.first());
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        // These two lines are expected for both kinds of crash, in addition to the row's own. The
        // blanks after "Version:" are part of the comparison.
        for (const QString &expected :
             contents +
                 QStringList{
                     "Crashed Thread:",
                     QString("Version:               %1 (%2)").arg(lw->appVersionString()).arg(lw->appBuildNumber())})
            QVERIFY2(text.contains(expected), qPrintable(expected + " in:\n" + text));
        // What the writer leaves passes the start-up check's own filters.
        QVERIFY(CrashReports::reportText(text, std::nullopt, std::nullopt));
    }

    void filtersReports_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<std::optional<QStringList>>("required");
        QTest::addColumn<std::optional<QStringList>>("excluded");
        QTest::addColumn<QString>("text");
        // No list at all means no filtering. That differs from an empty list, which the "empty
        // requirement" row covers.
        const std::optional<QStringList> none;
        // Only what follows the last row of asterisks counts, so "old part" is dropped. The line
        // break right after the asterisks stays, hence the leading newline.
        QTest::newRow("last section, as written")
            << kReport << none << none << "\nCrashed Thread: 1\nframe AppDelegate & co?\n";
        // One hit is enough, and part of a word will do: "nothing" is absent, but "AppDele" occurs
        // in AppDelegate.
        QTest::newRow("required found") << kReport << std::optional<QStringList>({"nothing", "AppDele"}) << none
                                        << "\nCrashed Thread: 1\nframe AppDelegate & co?\n";
        QTest::newRow("required missing")
            << kReport << std::optional<QStringList>(QStringList{"nothing"}) << none << QString();
        // An empty list has no entry that could be found, so the report is rejected.
        QTest::newRow("empty requirement") << kReport << std::optional<QStringList>(QStringList()) << none << QString();
        QTest::newRow("excluded") << kReport << none << std::optional<QStringList>(QStringList{"frame"}) << QString();
        QTest::newRow("no crashed thread") << "Thread 0\n" << none << none << QString();
        // Contains "Crashed Thread" and is still rejected, unlike the row above, which fails for
        // lack of those words.
        QTest::newRow("graphics log") << "Crashed Thread gpusGenerateCrashLog" << none << none << QString();
        QTest::newRow("spurious")
            << "Crashed Thread KERN_MEMORY_ERROR EXC_CORPSE_NOTIFY Bus error: 10 Namespace SIGNAL, Code 0xa exc handler"
            << none << none << QString();
    }

    void filtersReports()
    {
        QFETCH(QString, log);
        QFETCH(std::optional<QStringList>, required);
        QFETCH(std::optional<QStringList>, excluded);
        QFETCH(QString, text);
        // A rejected report comes back as an empty optional, which value_or() turns into the empty
        // string the rows expect.
        QCOMPARE(CrashReports::reportText(log, required, excluded).value_or(QString()), text);
    }

    void newestReportWinsAndTheUserFolderOnTies()
    {
        QTemporaryDir system;
        // Lies 100 seconds back so that the newest file, 50 seconds later, is still in the past.
        const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-100).addMSecs(0);
        // Cut to whole seconds, so the tie between two files does not depend on how finely the
        // file system stores times.
        const QDateTime whole = QDateTime::fromSecsSinceEpoch(when.toSecsSinceEpoch(), QTimeZone::utc());
        for (const QString &path : {folder() + "/App_user.crash", system.filePath("App_system.crash"),
                                    folder() + "/App_older.crash", folder() + "/Other.crash"}) {
            QVERIFY(writeFile(path, "x"));
            // Other.crash is the newest of the four but lacks the "App" prefix. App_older.crash is
            // 50 seconds behind, which leaves the user and system files tied.
            QVERIFY(setModified(path, path.contains("older")   ? whole.addSecs(-50)
                                      : path.contains("Other") ? whole.addSecs(50)
                                                               : whole));
        }
        // The order of the folders settles the tie: the first one listed wins.
        const std::optional<CrashReports::Candidate> newest =
            CrashReports::newestReport({folder(), system.path()}, "App");
        QVERIFY(newest);
        QCOMPARE(newest->path, folder() + "/App_user.crash");
    }

    void offersNewReportsOnce_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("neverKey");
        QTest::addColumn<bool>("mailed");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Cancel") << "Cancel"
                                << "crashes@example.org" << 0 << false << false;
        QTest::newRow("Never") << "Never"
                               << "crashes@example.org" << 1 << false << false;
        QTest::newRow("Send") << "Send"
                              << "crashes@example.org" << 0 << true << false;
        // Nowhere to send it: the report is offered as a file.
        QTest::newRow("no address, shown") << "Show Report File"
                                           << "" << 0 << false << true;
    }

    void offersNewReportsOnce()
    {
        QFETCH(QString, answer);
        QFETCH(QString, destination);
        QFETCH(int, neverKey);
        QFETCH(bool, mailed);
        QFETCH(bool, shown);
        const QString path = folder() + "/" + lw->appName() + "_x.crash";
        QVERIFY(writeFile(path, kReport.toUtf8()));
        // Guards the list of opened links, so the opener may run on another thread while the test
        // polls. openedNow() returns a copy made under the lock.
        QMutex lock;
        QList<QUrl> opened;
        const auto openedNow = [&] {
            QMutexLocker locker(&lock);
            return opened;
        };
        Workspace::sharedWorkspace()->setOpener([&](const QUrl &url) {
            QMutexLocker locker(&lock);
            opened << url;
            return true;
        });
        {
            // Lives in its own block so that it is gone before the second set of answers is
            // installed further down.
            AlertAnswersForTesting answers({answer});
            CheckAndReportCrashes(destination, std::nullopt, std::nullopt);
            QCOMPARE(answers.asked().size(), 1);
            QCOMPARE(answers.asked().first().title, lw->appName() + " Crash Report");
            // The first button depends on the address: without one there is nobody to send to.
            QCOMPARE(answers.asked().first().buttons,
                     QStringList({destination.isEmpty() ? "Show Report File" : "Send", "Never", "Cancel"}));
            QVERIFY(answers.asked().first().message.startsWith(
                QString("It seems like %1 has crashed recently.").arg(lw->appName())));
        }
        QCOMPARE(defaultInt("Lumakit_nevercheckcrashes"), neverKey);
        const QDateTime next = defaultObject("Lumakit_lastcrashdate").toDateTime();
        // 259200 seconds are three days. The date moves ahead whatever the answer, Cancel
        // included; ten minutes are allowed for the test's own running time.
        QVERIFY(next > QDateTime::currentDateTimeUtc().addSecs(259200 - 600));
        // The link may be opened after the check has returned, so the test polls for up to 30
        // seconds.
        if (mailed || shown)
            QTRY_COMPARE_WITH_TIMEOUT(openedNow().size(), 1, 30000);
        // The opener refers to local variables of this function, so it is removed once the
        // expected link has arrived.
        Workspace::sharedWorkspace()->setOpener({});
        const QStringList reports = QDir(reportFolder()).entryList(QDir::Files);
        QCOMPARE(reports.size(), mailed || shown ? 1 : 0);
        if (mailed) {
            const QUrl link = openedNow().first();
            QCOMPARE(link.scheme(), QString("mailto"));
            QCOMPARE(link.path(), destination);
            const QUrlQuery fields(link);
            // Decoded first, because blanks and brackets may be percent-encoded in the link.
            QCOMPARE(fields.queryItemValue("subject", QUrl::FullyDecoded),
                     QString("%1 v%2 (%3) Crash Report")
                         .arg(lw->appName(), lw->appVersionString())
                         .arg(lw->appBuildNumber()));
            QVERIFY(fields.queryItemValue("body", QUrl::FullyDecoded)
                        .startsWith(QString("Unfortunately %1 has crashed!").arg(lw->appName())));
        }
        // The folder is opened, not the report file in it.
        if (shown)
            QCOMPARE(openedNow().first(), QUrl::fromLocalFile(reportFolder()));
        if (mailed || shown) {
            // The log as written, & and ? included, and the settings beside it.
            const QString report =
                QString::fromUtf8(contents(reportFolder() + "/" + reports.first()).value_or(QByteArray()));
            QVERIFY2(report.contains("Crash Log (") && report.contains("frame AppDelegate & co?"), qPrintable(report));
            QVERIFY(report.contains("User Defaults:\n\n**********\n<?xml"));
        }

        // Looked at already (or turned off): not offered again.
        AlertAnswersForTesting again;
        // An address is given even in the row that had none, so the silence comes from the stored
        // settings.
        CheckAndReportCrashes("crashes@example.org", std::nullopt, std::nullopt);
        QCOMPARE(again.asked().size(), 0);
    }

    void reportOlderThanTheLastCheckIsNotOffered()
    {
        const QString path = folder() + "/" + lw->appName() + "_x.crash";
        QVERIFY(writeFile(path, kReport.toUtf8()));
        // Read back from the file, so the mark has exactly the precision the file system kept.
        const QDateTime modified = QFileInfo(path).lastModified().toUTC();
        setDefaultObject("Lumakit_lastcrashdate", modified); // exactly at the mark: strictly later only
        AlertAnswersForTesting answers;
        CheckAndReportCrashes("crashes@example.org", std::nullopt, std::nullopt);
        QCOMPARE(answers.asked().size(), 0);
    }
};

ASHVAULT_TEST_MAIN(TestCrashReporter)
#include "tst_crashreporter.moc"
