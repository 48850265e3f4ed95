// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/diagnostics/crashlogwriter.h>
#include <lumakit/diagnostics/supportmail.h>
#include <lumakit/foundation/filecontents.h>
#include <lumakit/foundation/urls.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/widgetalerts.h>
#include <platform/bundle.h>
#include <platform/userdefaults.h>
#include <platform/workspace.h>

#include <QDir>
#include <QMutex>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

// What would have been opened, decoded back from the link; the opener is called from
// a background thread. It takes every mail, or refuses them all as a machine without a
// mail program would.
class OpenedLinks final
{
public:
    explicit OpenedLinks(bool accept = true)
    {
        Workspace::sharedWorkspace()->setOpener([this, accept](const QUrl &url) {
            QMutexLocker locker(&m_lock);
            m_links << unescaped(url.toString(QUrl::FullyEncoded)).value_or(QString("undecodable"));
            m_urls << url;
            return accept;
        });
    }
    ~OpenedLinks() { Workspace::sharedWorkspace()->setOpener({}); }
    QStringList links() const
    {
        QMutexLocker locker(&m_lock);
        return m_links;
    }
    QList<QUrl> urls() const
    {
        QMutexLocker locker(&m_lock);
        return m_urls;
    }
    QString body(qsizetype index) const
    {
        return QUrlQuery(urls().value(index)).queryItemValue("body", QUrl::FullyDecoded);
    }
    // The report file the mail names on its last line.
    QString reportPath(qsizetype index) const { return body(index).section('\n', -2, -2); }
    QString report(qsizetype index) const
    {
        return QString::fromUtf8(contents(reportPath(index)).value_or("no report file"));
    }

private:
    mutable QMutex m_lock;
    QStringList m_links;
    QList<QUrl> m_urls;
};

// A delegate with every optional hook of the support mail.
class HookedDelegate final : public QObject
{
    Q_OBJECT
public:
    // Q_INVOKABLE enters the hooks in the meta-object, through which they can be called by name
    // without knowing this class.
    Q_INVOKABLE QString customSupportRequestText() const { return QStringLiteral("text from the delegate"); }
    Q_INVOKABLE QString customSupportRequestAppName() const { return QStringLiteral("Vault Pro"); }
    Q_INVOKABLE QString customSupportRequestPreferences() const { return QStringLiteral("chosen settings"); }
};

class TestSupportMail : public QObject
{
    Q_OBJECT

    static QString crashFolder() { return CrashLogWriter::userCrashFolder(); }

    // The helpers stand outside the slots section, so Qt Test does not run them as tests. A
    // failing QVERIFY in here returns from the helper, not from the calling test.
    static void writeCrashLog(const QString &name, const QString &text)
    {
        QDir().mkpath(crashFolder());
        QVERIFY(writeFile(crashFolder() + "/" + name, text.toUtf8()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!lw)
            new Lumakit;
        // The framework's own questions are shown as the application shows them.
        installWidgetAlertSink();
    }

    void init()
    {
        QDir(crashFolder()).removeRecursively();
        QDir(reportFolder()).removeRecursively();
        for (const QString &key : userDefaults->persistentDomain().keys())
            userDefaults->removeObject(key);
    }

    void supportRequestCarriesEveryFieldInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shownText");
        QTest::newRow("placeholder for none") << QString() << "<Insert Support Request Here>";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("the user's words") << "It & fails?"
                                          << "It & fails?";
    }

    void supportRequestCarriesEveryFieldInOrder()
    {
        QFETCH(QString, text);
        QFETCH(QString, shownText);
        InfoValuesForTesting info;
        info.set(kFeedbackEmailKey, "help@example.org");
        OpenedLinks opened;
        sendSupportRequestMail(text);
        QTRY_COMPARE_WITH_TIMEOUT(opened.links().size(), 1, 30000);
        const QString subject =
            QString("%1 v%2 (%3) Support Request").arg(lw->appName(), lw->appVersionString()).arg(lw->appBuildNumber());
        // The mail itself: the user's words and the report file's name.
        const QUrlQuery fields(opened.urls().first());
        QCOMPARE(fields.queryItemValue("subject", QUrl::FullyDecoded), subject);
        QVERIFY(opened.links().first().startsWith("mailto:help@example.org?subject=" + subject + "&body="));
        const QString path = opened.reportPath(0);
        QCOMPARE(opened.body(0), shownText +
                                     "\n\nThe full report is in this file; if it is not attached yet, please "
                                     "attach it:\n" +
                                     path + "\n");
        QVERIFY2(path.startsWith(reportFolder() + "/"), qPrintable(path));
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // The file: everything, in order.
        const QString report = opened.report(0);
        QVERIFY2(report.startsWith(shownText + "\n\n\n\nP.S: Hardware: "), qPrintable(report));
        const QStringList order{" Software: ", " Admin: ", " UDID: " + appChecksumIncludingFrameworksSHA() + " N/A\n"};
        qsizetype at = 0;
        for (const QString &field : order) {
            const qsizetype next = report.indexOf(field, at);
            QVERIFY2(next > at, qPrintable(field));
            at = next;
        }
        // No Alt key and no crash log: both parts are empty, not absent.
        QVERIFY2(report.endsWith(" N/A\n\n"), qPrintable(report.right(40)));
    }

    void largeSettingsStillOpenTheMail()
    {
        // 100,000 records' worth of settings: far beyond what one program argument may hold.
        QVariantList records;
        for (int record = 0; record < 100000; ++record)
            records << QVariantMap{{"name", QString("backup %1").arg(record)}, {"size", record}};
        setDefaultObject("ManyRecords", records);
        userDefaults->synchronize();
        InfoValuesForTesting info;
        info.set(kFeedbackEmailKey, "help@example.org");
        setPreferencesKeyProbe([] { return true; });
        OpenedLinks opened;
        sendSupportRequestMail("It stopped.");
        QTRY_COMPARE_WITH_TIMEOUT(opened.links().size(), 1, 60000);
        setPreferencesKeyProbe({});
        QVERIFY2(opened.urls().first().toString(QUrl::FullyEncoded).size() < 4096,
                 qPrintable(QString::number(opened.urls().first().toString(QUrl::FullyEncoded).size())));
        const QString report = opened.report(0);
        const QString encoded = report.section("Preferences (BASE64): ", 1).section('\n', 0, 0);
        QCOMPARE(QByteArray::fromBase64(encoded.toLatin1()), contents(lw->prefsPath()).value());
        userDefaults->removeObject("ManyRecords");
    }

    void mailThatNoProgramTakesSaysSoAndShowsTheFile()
    {
        InfoValuesForTesting info;
        info.set(kFeedbackEmailKey, "help@example.org");
        writeCrashLog(lw->appName() + "_1.crash", "Crashed Thread: 0\n");
        {
            OpenedLinks refused(false);
            AlertAnswersForTesting answers({"Show Report File"});
            sendSupportRequestMail("help");
            QTRY_COMPARE_WITH_TIMEOUT(answers.asked().size(), 1, 30000);
            QCOMPARE(answers.asked().first().title, QString("No Mail Program Opened"));
            const QString path = refused.reportPath(0);
            QCOMPARE(answers.asked().first().message, "No mail program opened the report. It is saved in the file \"" +
                                                          path + "\"; you can send it to help@example.org yourself.");
            QCOMPARE(answers.asked().first().buttons, QStringList({"Show Report File", "OK"}));
            QVERIFY(refused.report(0).contains("Crash Reports: \n\nCrashed Thread: 0\n"));
            // "Show Report File": without a file manager on the bus, its folder is opened.
            QTRY_COMPARE_WITH_TIMEOUT(refused.urls().size(), 2, 30000);
            QCOMPARE(refused.urls().at(1), QUrl::fromLocalFile(reportFolder()));
        }
        // The crash log was not marked sent: the next request that reaches a mail program carries it.
        OpenedLinks opened;
        sendSupportRequestMail("help");
        QTRY_COMPARE_WITH_TIMEOUT(opened.links().size(), 1, 30000);
        QVERIFY(opened.report(0).contains("Crash Reports: \n\nCrashed Thread: 0\n"));
        QTRY_COMPARE_WITH_TIMEOUT(defaultInt("DSC_" + crashFolder() + "/" + lw->appName() + "_1.crash"), 1, 30000);
    }

    void checksumsNameTheExecutableAndItsLibraries()
    {
        const QString executable = appChecksumSHA();
        QCOMPARE(executable, fileChecksumSHA(QFileInfo("/proc/self/exe").canonicalFilePath()));
        QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(executable).hasMatch());
        const QStringList groups = appChecksumIncludingFrameworksSHA().split(' ');
        QCOMPARE(groups.first(), executable.left(10));
        // Each library file once, not once more per link that names it (libX.so, libX.so.0).
        const QDir libraries(bundle->privateFrameworksPath());
        const qsizetype files = libraries.entryList(QDir::Files | QDir::NoSymLinks).size();
        QCOMPARE(groups.size(), 1 + files);
        QCOMPARE(QSet<QString>(groups.begin(), groups.end()).size(), groups.size());
    }

    void hooksAndTheAltKeyShapeTheRequest()
    {
        InfoValuesForTesting info;
        info.set(kFeedbackEmailKey, "help@example.org");
        HookedDelegate delegate;
        setSupportDelegate(&delegate);
        setPreferencesKeyProbe([] { return true; });
        OpenedLinks opened;
        sendSupportRequestMail("");
        QTRY_COMPARE_WITH_TIMEOUT(opened.urls().size(), 1, 30000);
        setSupportDelegate(nullptr);
        setPreferencesKeyProbe({});
        sendSupportRequestMail("");
        QTRY_COMPARE_WITH_TIMEOUT(opened.urls().size(), 2, 30000);
        const QUrlQuery hooked(opened.urls().at(0));
        QVERIFY(hooked.queryItemValue("subject", QUrl::FullyDecoded).startsWith("Vault Pro v"));
        const QString body = opened.report(0);
        QVERIFY2(body.startsWith("text from the delegate\n") && body.endsWith(" N/A\nchosen settings\n"),
                 qPrintable(body));
        // Without them: the empty text stays, and no settings go along.
        const QString plain = opened.report(1);
        QVERIFY2(plain.startsWith("\n\n\n\nP.S: ") && plain.endsWith(" N/A\n\n"), qPrintable(plain));
    }

    void crashPartKeepsToItsBudget()
    {
        // Two logs of 60,000 characters: the first goes and is marked, the second waits.
        writeCrashLog(lw->appName() + "_1.crash", QString(60000, 'a'));
        writeCrashLog(lw->appName().toLower() + "_2.crash", QString(60000, 'b') + "/System/Library/cut");
        writeCrashLog("Other_3.crash", "not ours");
        InfoValuesForTesting info;
        info.set(kFeedbackEmailKey, "help@example.org");
        QCOMPARE(appCrashLogFilenames().size(), 2);
        QCOMPARE(appCrashLogs().size(), 2);
        QVERIFY(!appCrashLogs().join("").contains("/System/Library/"));

        OpenedLinks opened;
        for (int round = 0; round < 3; ++round) {
            sendSupportRequestMail("help");
            QTRY_COMPARE_WITH_TIMEOUT(opened.links().size(), round + 1, 30000);
            // The marks are set once the mail program took it, before the next request is made.
            QTRY_COMPARE_WITH_TIMEOUT(
                std::min(round + 1, 2),
                defaultInt("DSC_" + crashFolder() + "/" + lw->appName() + "_1.crash") +
                    defaultInt("DSC_" + crashFolder() + "/" + lw->appName().toLower() + "_2.crash"),
                30000);
        }
        const auto logsIn = [](const QString &report) { return report.section("Crash Reports: \n\n", 1); };
        QCOMPARE(logsIn(opened.report(0)).size() + logsIn(opened.report(1)).size(), 120000);
        QCOMPARE(logsIn(opened.report(2)), QString("")); // each log went once; the part stays, empty
    }

    void webDestinations_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<QVariantMap>("entries");
        QTest::addColumn<QString>("opened");
        const QVariantMap none;
        QTest::newRow("beta mail") << 2 << QVariantMap{{kFeedbackEmailKey, "b@example.org"}}
                                   << QString("mailto:b@example.org?subject=%1 Beta Versions&body=Hello\nI would like "
                                              "to test upcoming beta versions of %1.\nBye\n")
                                          .arg(lw->appName());
        QTest::newRow("web site base")
            << 3 << QVariantMap{{kVendorWebSiteBaseKey, "https://example.org/"}}
            << QString("https://example.org/%1/").arg(lw->appName().toLower().section(' ', 0, 0).section('-', 0, 0));
        QTest::newRow("store page") << 4 << QVariantMap{{kStoreProductPageKey, "https://store.example/app?id=1"}}
                                    << "https://store.example/app?id=1";
        QTest::newRow("store app with token") << 5
                                              << QVariantMap{{kStoreProductPageKey, "https://store.example/app?id=1"},
                                                             {kStoreAffiliateTokenKey, "abcdefgh"}}
                                              << "macappstore://store.example/app?id=1&at=abcdefgh";
        QTest::newRow("review fallback") << 5 << QVariantMap{{kAlternativetoProductPageKey, "https://alt.example/a"}}
                                         << "https://alt.example/a";
        QTest::newRow("download fallback")
            << 6 << QVariantMap{{kFilehorseProductPageKey, "https://fh.example/a"}} << "https://fh.example/a";
        QTest::newRow("nothing configured") << 6 << none << QString();
        QTest::newRow("unknown number") << 9 << QVariantMap{{kStoreProductPageKey, "https://s"}} << QString();
    }

    void webDestinations()
    {
        QFETCH(int, destination);
        QFETCH(QVariantMap, entries);
        QFETCH(QString, opened);
        InfoValuesForTesting info;
        for (auto it = entries.begin(); it != entries.end(); ++it)
            info.set(it.key().toLatin1().constData(), it.value().toString());
        OpenedLinks links;
        openURL(quint8(destination));
        QCOMPARE(links.links(), opened.isEmpty() ? QStringList() : QStringList{opened});
    }

    void problemReportShortensTheAlertButNotTheMail()
    {
        InfoValuesForTesting info;
        info.set(kBuiltInFeedbackEmailKey, "problems@example.org");
        info.set(kFeedbackEmailKey, "not-for-problems@example.org");
        const QString details = QString(1000, 'd');
        OpenedLinks opened;
        AlertAnswersForTesting answers({"Send to support"});
        alert_feedback_nonfatal("Disk trouble", details);
        const AlertAnswersForTesting::Question asked = answers.asked().value(0);
        QCOMPARE(asked.title, QString("Error"));
        QCOMPARE(asked.buttons, QStringList({"Send to support", "Continue"}));
        QCOMPARE(asked.message, "Disk trouble\n\n You can contact our support with detailed information so that we can "
                                "fix this problem.\n\nInformation: " +
                                    QString(400, 'd') + "  \u2026\n(Remaining message omitted)");
        QTRY_COMPARE_WITH_TIMEOUT(opened.links().size(), 1, 30000);
        QVERIFY(opened.links().first().startsWith(QString("mailto:problems@example.org?subject=%1 v%2 (%3) Problem "
                                                          "Report&body=Hello\nA  error in %1 occurred (Disk trouble).")
                                                      .arg(lw->appName(), lw->appVersionString())
                                                      .arg(lw->appBuildNumber())));
        const QString report = opened.report(0);
        QVERIFY2(report.startsWith(QString("Hello\nA  error in %1 occurred (Disk trouble).\n\nBye\n\nP.S. Details: "
                                           "%2\n\n\nP.P.S: Hardware: ")
                                       .arg(lw->appName(), details)),
                 qPrintable(report.left(300)));
        QVERIFY(report.contains("\n\nPreferences: "));
        QVERIFY(!report.contains("(null)"));
    }

    void nothingOpensWithoutAddresses()
    {
        OpenedLinks opened;
        sendSupportRequestMail("help");
        {
            // No one to send the problem to: the alert offers no button for it.
            AlertAnswersForTesting answers({"Continue"});
            alert_feedback_nonfatal("t", "d");
            QCOMPARE(answers.asked().value(0).buttons, QStringList({"Continue"}));
        }
        for (int destination = 1; destination <= 6; ++destination)
            openURL(quint8(destination));
        QCoreApplication::processEvents();
        QCOMPARE(opened.links(), QStringList());
        QVERIFY(!QFileInfo::exists(reportFolder()));
    }
};

ASHVAULT_TEST_MAIN(TestSupportMail)
#include "tst_supportmail.moc"
