// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program with maker addresses configured: a crash report of any size reaches
// the mail program through a short mail that names the report file, a mail program that
// refuses it is said to have done so, a build without the address offers the file
// instead, a support request from the tray keeps its crash log until a mail program took
// it, and a headless run sends its pings to the report server. The desktop's tools
// are stand-ins that record what they were asked and answer as a machine with or without
// a mail program would; the report server listens on 127.0.0.1.
#include "apprunner.h"
#include "logring.h"
#include "loopbackserver.h"
#include "sessionbus.h"
#include "testmain.h"
#include "virtualdisplay.h"

#include <lumakit/foundation/filecontents.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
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

    QProcessEnvironment environment(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) const
    {
        environment.insert("PATH", m_folder + ":" + environment.value("PATH"));
        return environment;
    }

private:
    QString log() const { return m_folder + "/calls.log"; }
    QString statusFile() const { return m_folder + "/status"; }
    QString m_folder;
};

// One item of a tray menu as the desktop reads it over com.canonical.dbusmenu.
struct MenuItem
{
    int id = 0;
    QString label;
    QList<MenuItem> children;
};

MenuItem readMenuItem(const QDBusArgument &argument)
{
    MenuItem item;
    QVariantMap properties;
    argument.beginStructure();
    argument >> item.id >> properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        item.children << readMenuItem(child.variant().value<QDBusArgument>());
    }
    argument.endArray();
    argument.endStructure();
    item.label = properties.value("label").toString();
    return item;
}

// The tray menu's top-level items by label, read from the program's status notifier item.
QMap<QString, int> trayMenu(QDBusConnection bus, const QString &item)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(item, "/MenuBar", "com.canonical.dbusmenu", QStringLiteral("GetLayout"));
    call << 0 << 1 << QStringList();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    QMap<QString, int> items;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return items;
    for (const MenuItem &child : readMenuItem(reply.arguments().value(1).value<QDBusArgument>()).children)
        items.insert(child.label, child.id);
    return items;
}

// Clicks a tray menu item as the desktop's tray host does.
bool clickTrayMenuItem(QDBusConnection bus, const QString &item, int id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(item, "/MenuBar", "com.canonical.dbusmenu", "Event");
    call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QString())) << 0u;
    return bus.call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

// A desktop with a status notifier tray on a private session bus and a virtual display.
struct TraySession
{
    PrivateSessionBus bus;
    FakeStatusNotifierWatcher watcher{bus.connection()};
    VirtualDisplay display;

    QProcessEnvironment environment(QProcessEnvironment base) const
    {
        base.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        return base;
    }
    QString item() const { return watcher.items().value(0); }
    QMap<QString, int> menu() const
    {
        return item().isEmpty() ? QMap<QString, int>() : trayMenu(bus.connection(), item());
    }
    bool click(int id) const { return clickTrayMenuItem(bus.connection(), item(), id); }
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

    void supportRequestFromTheTrayKeepsItsCrashLogUntilAMailProgramTookIt()
    {
        if (!haveTool("Xvfb") || QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            QSKIP("needs Xvfb and dbus-daemon (Debian packages xvfb, dbus)");
        configure({{"FeedbackEmail", "help@example.org"}});
        writeCrashLog();
        const QString crashLog = crashFolder() + "/Ashvault_2027-01-01-000000.crash";
        DesktopTools tools;
        tools.setExitStatus(3); // first no mail program
        TraySession tray;
        Run run;
        // The crash offer at the start is put off; then the refused request's file is shown.
        start(run, {}, tray.environment(tools.environment(tray.display.environment())), "Cancel|Show Report File");
        QMap<QString, int> menu;
        QTRY_VERIFY_WITH_TIMEOUT((menu = tray.menu()).contains("Quit Ashvault"), kTimeoutMs);
        // A support address but no update feed: only the action that can work is there.
        QVERIFY2(menu.contains("Send Support Request…"), qPrintable(QStringList(menu.keys()).join(", ")));
        QVERIFY(!menu.contains("Check for Updates…"));

        QVERIFY(tray.click(menu.value("Send Support Request…")));
        QTRY_COMPARE_WITH_TIMEOUT(tools.callsOf("xdg-email").size(), 1, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(alerted("No Mail Program Opened"), kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(tools.callsOf("xdg-open").size(), 1, kTimeoutMs);
        QCOMPARE(tools.callsOf("xdg-open").first(), QStringList{reportFolder()});

        // Now a mail program takes it: the crash log was not marked sent, so it goes along again.
        tools.setExitStatus(0);
        QVERIFY(tray.click(menu.value("Send Support Request…")));
        QTRY_COMPARE_WITH_TIMEOUT(tools.callsOf("xdg-email").size(), 2, kTimeoutMs);
        const QStringList mail = tools.callsOf("xdg-email").at(1);
        const QString reportPath = mail.value(mail.indexOf("--attach") + 1);
        QVERIFY2(reportPath.startsWith(reportFolder() + "/"), qPrintable(reportPath));
        QVERIFY(contents(reportPath).value_or("").contains("frame AppDelegate::run & co?"));
        QTRY_COMPARE_WITH_TIMEOUT(AppRunner::readPrefs().value("DSC_" + crashLog).toInt(), 1, kTimeoutMs);
    }

    void updateCheckFromTheTrayLeavesTheProgramAnswering()
    {
        if (!haveTool("Xvfb") || QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            QSKIP("needs Xvfb and dbus-daemon (Debian packages xvfb, dbus)");
        LoopbackServer feed;
        feed.setResponse("<enclosure sparkle:version=\"1\"/>", 15000);
        configure({{"SUFeedURL", feed.url("/appcast.xml").toString()}});
        TraySession tray;
        Run run;
        start(run, {}, tray.environment(tray.display.environment()), "Cool");
        QMap<QString, int> menu;
        QTRY_VERIFY_WITH_TIMEOUT((menu = tray.menu()).contains("Quit Ashvault"), kTimeoutMs);
        QVERIFY(menu.contains("Check for Updates…"));
        QVERIFY(!menu.contains("Send Support Request…"));
        QVERIFY(tray.click(menu.value("Check for Updates…")));
        QTRY_COMPARE_WITH_TIMEOUT(feed.requests().size(), 1, kTimeoutMs);
        // While the feed keeps it waiting, the program still answers its tray host.
        QVERIFY(tray.menu().contains("Quit Ashvault"));
        QCOMPARE(feed.answered(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(alerted("No Update Available"), kTimeoutMs);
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
