#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/diagnostics/crashlogwriter.h>
#include <lumakit/diagnostics/supportmail.h>
#include <lumakit/foundation/filecontents.h>
#include <lumakit/foundation/urls.h>
#include <lumakit/widgets/alert.h>
#include <platform/bundle.h>
#include <platform/workspace.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

// What would have been opened, decoded back from the link.
class OpenedLinks final
{
public:
    OpenedLinks()
    {
        Workspace::sharedWorkspace()->setOpener([this](const QUrl &url) {
            m_links << unescaped(url.toString(QUrl::FullyEncoded)).value_or(QString("undecodable"));
            m_urls << url;
            return true;
        });
    }
    ~OpenedLinks() { Workspace::sharedWorkspace()->setOpener({}); }
    QStringList links() const { return m_links; }
    QList<QUrl> urls() const { return m_urls; }

private:
    QStringList m_links;
    QList<QUrl> m_urls;
};

// A delegate with every optional hook of the support mail.
class HookedDelegate final : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QString customSupportRequestText() const { return QStringLiteral("text from the delegate"); }
    Q_INVOKABLE QString customSupportRequestAppName() const { return QStringLiteral("Vault Pro"); }
    Q_INVOKABLE QString customSupportRequestPreferences() const { return QStringLiteral("chosen settings"); }
};

class TestSupportMail : public QObject
{
    Q_OBJECT

    static QString crashFolder() { return CrashLogWriter::userCrashFolder(); }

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
    }

    void init()
    {
        QDir(crashFolder()).removeRecursively();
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
        QCOMPARE(opened.links().size(), 1);
        const QString link = opened.links().first();
        const QString subject =
            QString("%1 v%2 (%3) Support Request").arg(lw->appName(), lw->appVersionString()).arg(lw->appBuildNumber());
        QVERIFY2(link.startsWith("mailto:help@example.org?subject=" + subject + "&body=" + shownText +
                                 "\n\n\n\nP.S: Hardware: "),
                 qPrintable(link));
        const QStringList order{" Software: ", " Admin: ", " UDID: " + appChecksumIncludingFrameworksSHA() + " N/A\n"};
        qsizetype at = 0;
        for (const QString &field : order) {
            const qsizetype next = link.indexOf(field, at);
            QVERIFY2(next > at, qPrintable(field));
            at = next;
        }
        // The mail program reads the user's text whole, whatever it holds.
        const QUrlQuery fields(opened.urls().first());
        QVERIFY(fields.queryItemValue("body", QUrl::FullyDecoded).startsWith(shownText + "\n\n\n\nP.S: Hardware: "));
        QCOMPARE(fields.queryItemValue("subject", QUrl::FullyDecoded), subject);
        // No Alt key and no crash log: both parts are empty, not absent.
        QVERIFY2(link.endsWith(" N/A\n\n"), qPrintable(link.right(40)));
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
        setSupportDelegate(nullptr);
        setPreferencesKeyProbe({});
        sendSupportRequestMail("");
        QCOMPARE(opened.urls().size(), 2);
        const QUrlQuery hooked(opened.urls().at(0));
        QVERIFY(hooked.queryItemValue("subject", QUrl::FullyDecoded).startsWith("Vault Pro v"));
        const QString body = hooked.queryItemValue("body", QUrl::FullyDecoded);
        QVERIFY2(body.startsWith("text from the delegate\n") && body.endsWith(" N/A\nchosen settings\n"),
                 qPrintable(body));
        // Without them: the empty text stays, and no settings go along.
        const QString plain = QUrlQuery(opened.urls().at(1)).queryItemValue("body", QUrl::FullyDecoded);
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
        for (int round = 0; round < 3; ++round)
            sendSupportRequestMail("help");
        QCOMPARE(opened.links().size(), 3);
        const auto logsIn = [](const QString &link) { return link.section("Crash Reports: \n\n", 1); };
        QCOMPARE(logsIn(opened.links().at(0)).size() + logsIn(opened.links().at(1)).size(), 120000);
        QCOMPARE(logsIn(opened.links().at(2)), QString("")); // each log went once; the part stays, empty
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
        QCOMPARE(opened.links().size(), 1);
        const QString link = opened.links().first();
        QVERIFY2(link.startsWith(
                     QString("mailto:problems@example.org?subject=%1 v%2 (%3) Problem Report&body=Hello\nA  error in "
                             "%1 occurred (Disk trouble).\n\nBye\n\nP.S. Details: %4\n\n\nP.P.S: Hardware: ")
                         .arg(lw->appName(), lw->appVersionString())
                         .arg(lw->appBuildNumber())
                         .arg(details)),
                 qPrintable(link.left(300)));
        QVERIFY(link.contains("\n\nPreferences: "));
        QVERIFY(!link.contains("(null)"));
    }

    void nothingOpensWithoutAddresses()
    {
        OpenedLinks opened;
        AlertAnswersForTesting answers({"Send to support"});
        sendSupportRequestMail("help");
        alert_feedback_nonfatal("t", "d");
        for (int destination = 1; destination <= 6; ++destination)
            openURL(quint8(destination));
        QCOMPARE(opened.links(), QStringList());
    }
};

ASHVAULT_TEST_MAIN(TestSupportMail)
#include "tst_supportmail.moc"
