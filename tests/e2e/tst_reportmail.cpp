// The real program with maker addresses configured: a crash report of any size reaches
// the mail program through a short mail that names the report file, a mail program that
// refuses it is said to have done so, a build without the address offers the file
// instead, and a headless run sends its pings to the report server. The desktop's tools
// are stand-ins that record what they were asked and answer as a machine with or without
// a mail program would; the report server listens on 127.0.0.1.
#include "apprunner.h"
#include "logring.h"
#include "loopbackserver.h"
#include "testmain.h"

#include <lumakit/foundation/filecontents.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>

namespace {
constexpr int kTimeoutMs = 60000;
// One argument longer than this could not reach a program on Linux.
constexpr qsizetype kArgumentLimit = 128 * 1024;

QString crashFolder() { return qEnvironmentVariable("XDG_STATE_HOME") + "/DiagnosticReports"; }
QString reportFolder() { return qEnvironmentVariable("XDG_STATE_HOME") + "/Ashvault/Reports"; }

// Stand-ins for xdg-email and xdg-open: each call appends its program name and
// arguments, one a line, then "--end--"; the exit status is the one set.
class DesktopTools final
{
public:
    DesktopTools()
    {
        m_folder = QDir::homePath() + "/desktop-tools";
        QDir().mkpath(m_folder);
        for (const char *tool : {"xdg-email", "xdg-open"}) {
            QFile script(m_folder + "/" + tool);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s\\n' \"$(basename \"$0\")\" \"$@\" --end-- >> \"" +
                         QFile::encodeName(log()) + "\"\nexit \"$(cat \"" + QFile::encodeName(statusFile()) +
                         "\")\"\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        setExitStatus(0);
        QFile::remove(log());
    }

    void setExitStatus(int status) { QVERIFY(writeFile(statusFile(), QByteArray::number(status))); }

    // Each call: the tool's name, then its arguments.
    QList<QStringList> calls() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QStringList> calls;
        QStringList current;
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
            if (line == "--end--") {
                calls << current;
                current.clear();
            } else if (!line.isEmpty() || !current.isEmpty()) {
                current << line;
            }
        }
        return calls;
    }
    QList<QStringList> callsOf(const QString &tool) const
    {
        QList<QStringList> found;
        for (const QStringList &call : calls())
            if (call.value(0) == tool)
                found << call.mid(1);
        return found;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", m_folder + ":" + environment.value("PATH"));
        return environment;
    }

private:
    QString log() const { return m_folder + "/calls.log"; }
    QString statusFile() const { return m_folder + "/status"; }
    QString m_folder;
};

// Whether any alert logged by the program so far has this title.
bool alerted(const QString &title)
{
    const QStringList alerts = loggedMessages(3, AppRunner::readPrefs());
    return std::any_of(alerts.begin(), alerts.end(), [&title](const QString &line) { return line.contains(title); });
}
} // namespace

class TestReportMail : public QObject
{
    Q_OBJECT

    QString m_prefix;

    QString program() const { return m_prefix + "/bin/ashvault"; }

    // The installed tree's information dictionary with these maker addresses.
    void configure(const QVariantMap &addresses)
    {
        const QString path = m_prefix + "/share/ashvault/Info.plist";
        QVariantMap info = propertyListFromData(contents(buildDirectory() + "/share/ashvault/Info.plist").value_or(""))
                               .value_or(QVariant())
                               .toMap();
        QVERIFY(!info.isEmpty());
        for (auto it = addresses.begin(); it != addresses.end(); ++it)
            info.insert(it.key(), it.value());
        QVERIFY(writeFile(path, propertyListXMLData(info)));
    }

    static void writeCrashLog()
    {
        QDir().mkpath(crashFolder());
        QVERIFY(writeFile(crashFolder() + "/Ashvault_2027-01-01-000000.crash",
                          "Process: ashvault\n**********\nCrashed Thread: 0\nframe AppDelegate::run & co?\n"));
    }

    // The program started with scripted answers, ended by SIGTERM at the end of the scope.
    struct Run
    {
        QProcess process;
        ~Run()
        {
            if (process.state() == QProcess::NotRunning)
                return;
            ::kill(pid_t(process.processId()), SIGTERM);
            if (!process.waitForFinished(20000))
                process.kill();
        }
    };
    void start(Run &run, const QStringList &arguments, QProcessEnvironment environment, const QString &answers = {})
    {
        if (!answers.isEmpty())
            environment.insert("ASHVAULT_TEST_ALERT_ANSWERS", answers);
        run.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.process.setProcessEnvironment(environment);
        run.process.start(program(), arguments);
        QVERIFY(run.process.waitForStarted(kTimeoutMs));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("cmake").isEmpty())
            QSKIP("cmake is not installed");
        m_prefix = QDir::homePath() + "/Programs/Ashvault";
        const ProcessResult installed =
            runProcess("cmake", {"--install", buildDirectory(), "--prefix", m_prefix}, {}, 120000);
        QVERIFY2(installed.exitCode == 0, installed.out + installed.err);
    }

    void init()
    {
        for (const QString &folder : {crashFolder(), reportFolder()})
            QDir(folder).removeRecursively();
        QFile::remove(AppRunner::prefsFile());
    }

    void crashReportGoesByMailOrAsAFile_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("mailStatus");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<bool>("mailed");
        QTest::addColumn<bool>("fileShown");
        // The settings of 100,000 records go along, far beyond what a mail link could carry.
        QTest::newRow("mail program takes it") << "crashes@example.org" << 0 << "Send" << true << false;
        QTest::newRow("no mail program") << "crashes@example.org" << 3 << "Send|Show Report File" << true << true;
        QTest::newRow("no address: the file") << "" << 0 << "Show Report File" << false << true;
    }

    void crashReportGoesByMailOrAsAFile()
    {
        QFETCH(QString, address);
        QFETCH(int, mailStatus);
        QFETCH(QString, answers);
        QFETCH(bool, mailed);
        QFETCH(bool, fileShown);
        configure({{"CrashReportEmail", address}});
        QVariantList records;
        for (int record = 0; record < 100000; ++record)
            records << QVariantMap{{"name", QString("document %1.odt").arg(record)}, {"size", record * 1000}};
        AppRunner::writePrefs({{"ManyRecords", records}});
        writeCrashLog();
        DesktopTools tools;
        tools.setExitStatus(mailStatus);

        Run run;
        start(run, {}, tools.environment(), answers);
        QTRY_VERIFY_WITH_TIMEOUT(alerted("Ashvault Crash Report"), kTimeoutMs);
        if (mailed)
            QTRY_COMPARE_WITH_TIMEOUT(tools.callsOf("xdg-email").size(), 1, kTimeoutMs);
        if (fileShown)
            QTRY_COMPARE_WITH_TIMEOUT(tools.callsOf("xdg-open").size(), 1, kTimeoutMs);
        if (mailStatus != 0)
            QTRY_VERIFY_WITH_TIMEOUT(alerted("No Mail Program Opened"), kTimeoutMs);

        // One report file, owner-only, with the log as written and every record.
        const QStringList reports = QDir(reportFolder()).entryList(QDir::Files);
        QCOMPARE(reports.size(), 1);
        const QString reportPath = reportFolder() + "/" + reports.first();
        QCOMPARE(QFileInfo(reportPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QByteArray report = contents(reportPath).value_or("");
        QVERIFY(report.size() > 10 * kArgumentLimit);
        QVERIFY(report.contains("frame AppDelegate::run & co?"));
        QVERIFY(report.contains("document 99999.odt"));

        if (mailed) {
            const QStringList mail = tools.callsOf("xdg-email").first();
            for (const QString &argument : mail)
                QVERIFY2(argument.size() < 4096, qPrintable(argument.left(200)));
            QCOMPARE(mail.value(mail.indexOf("--attach") + 1), reportPath);
            const QUrl link(mail.last());
            QCOMPARE(link.scheme(), QString("mailto"));
            QCOMPARE(link.path(), address);
            QVERIFY(QUrl::fromPercentEncoding(mail.last().toUtf8()).contains(reportPath));
        } else {
            QVERIFY(tools.callsOf("xdg-email").isEmpty());
        }
        if (fileShown) // without a file manager on the bus, the report's folder is opened
            QCOMPARE(tools.callsOf("xdg-open").first(), QStringList{reportFolder()});
        else
            QVERIFY(!alerted("No Mail Program Opened"));
    }

    void headlessRunSendsItsPings()
    {
        LoopbackServer server;
        configure({{"ReportServerHost", QString("http://127.0.0.1:%1").arg(server.port())}});
        Run run;
        start(run, {"--headless"}, QProcessEnvironment::systemEnvironment());
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), kTimeoutMs);
        const LoopbackServer::Request ping = server.requests().first();
        QCOMPARE(ping.method, QByteArray("POST"));
        QVERIFY2(ping.body.contains("kind=ping-start"), ping.body.constData());
    }
};

ASHVAULT_TEST_MAIN(TestReportMail)
#include "tst_reportmail.moc"
