// The real binary in a desktop session of the test's own: a notification server and a
// tray host's watcher on a private session bus, a virtual display.
#include "apprunner.h"
#include "sessionbus.h"
#include "testmain.h"
#include "trashing.h"

#include <QDBusConnectionInterface>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace trashing;

namespace {
bool haveTool(const char *name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

// A virtual display (Xvfb) for the test's children; ends with the object.
class VirtualDisplay final
{
public:
    VirtualDisplay()
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return;
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running)
            if (!m_server.waitForReadyRead(20000))
                break;
        const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
        if (!number.isEmpty())
            m_display = QLatin1Char(':') + number;
    }
    ~VirtualDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished(5000);
            }
        }
    }
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};
} // namespace

class TestDesktopSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        resetHome();
        if (!haveTool("dbus-daemon"))
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY(m_bus->isValid());
    }
    void cleanup() { m_bus.reset(); }

    void anUnreadableItemIsToldOnceWithItsNameAndReason()
    {
        if (geteuid() != 0)
            QSKIP("needs root to run the app as another user");
        FakeNotificationServer server(m_bus->connection());
        QVERIFY(server.isRegistered());

        // The app as an ordinary user, in a home of that user's own.
        QTemporaryDir home(QDir::tempPath() + "/ashvault-user-XXXXXX");
        QVERIFY(home.isValid());
        const QByteArray data = QFile::encodeName(home.path()) + "/.local/share";
        const QByteArray trash = data + "/Trash/files";
        QVERIFY(QDir().mkpath(QFile::decodeName(trash)) && QDir().mkpath(QFile::decodeName(data) + "/Trash/info") &&
                QDir().mkpath(home.path() + "/.config") && QDir().mkpath(home.path() + "/runtime"));
        makeFile(trash + "/readable.txt", "fine");
        makeFile(trash + "/secret.txt", "no access");
        QVERIFY(chmod(trash + "/secret.txt", 0) == 0);
        QFile prefs(home.path() + "/.config/io.ashvault.Ashvault.plist");
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(propertyListXMLData(QVariantMap{{"BackupStatus", 1}}));
        prefs.close();
        QCOMPARE(runProcess("chown", {"-R", "65534:65534", home.path()}).exitCode, 0);
        QVERIFY(chmod(QFile::encodeName(home.path()).constData(), 0700) == 0);

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        environment.insert("XDG_DATA_HOME", QFile::decodeName(data));
        environment.insert("XDG_STATE_HOME", home.path() + "/.local/state");
        environment.insert("XDG_CACHE_HOME", home.path() + "/.cache");
        environment.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", buildDirectory() + "/bin/ashvault"});
        QVERIFY(app.waitForStarted(10000));
        const auto stop = [&app] {
            if (app.state() == QProcess::NotRunning || app.processId() <= 0)
                return true;
            ::kill(pid_t(app.processId()), SIGTERM);
            return app.waitForFinished(20000) && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
        };
        const auto stopped = qScopeGuard([&stop] { stop(); });
        const QString backups = QFile::decodeName(data) + "/Ashvault";
        QTRY_VERIFY_WITH_TIMEOUT(!server.shown().isEmpty() || app.state() == QProcess::NotRunning, 30000);
        if (app.state() == QProcess::NotRunning && server.shown().isEmpty())
            QSKIP("the build folder is not reachable for an unprivileged user here");
        QCOMPARE(server.shown().size(), 1);
        QVERIFY2(server.shown().first().first.contains("secret.txt"), qPrintable(server.shown().first().first));
        QVERIFY2(server.shown().first().second.contains("Permission denied"), qPrintable(server.shown().first().second));
        QCOMPARE(server.callsTo("Notify").first().value(0).toString(), QStringLiteral("Ashvault"));

        // Later passes find the same item failing: it is not told again.
        makeFile(trash + "/later.txt", "another");
        QTRY_VERIFY_WITH_TIMEOUT(entries(backups).size() == 2, 30000);
        QVERIFY(stop());
        QCOMPARE(server.shown().size(), 1);
    }

    void withATrayHostTheAppRegistersItsItem()
    {
        if (!haveTool("Xvfb"))
            QSKIP("Xvfb is not installed (Debian package xvfb)");
        FakeStatusNotifierWatcher watcher(m_bus->connection());
        QVERIFY(watcher.isRegistered());
        VirtualDisplay display;
        QVERIFY(!display.display().isEmpty());

        AppRunner app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display.display());
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
        app.process().setProcessEnvironment(environment);
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.items().isEmpty(), 30000);
        const QString item = watcher.items().first();
        QVERIFY(m_bus->connection().interface()->isServiceRegistered(item));
        // The item answers as one: a tray host reads its identity and status from it.
        QDBusMessage get = QDBusMessage::createMethodCall(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                                                          "Get");
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Status");
        const QDBusMessage reply = m_bus->connection().call(get, QDBus::Block, 10000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(qdbus_cast<QDBusVariant>(reply.arguments().value(0)).variant().toString(), QStringLiteral("Active"));
        QCOMPARE(app.terminate(), 0);
    }

    void withoutATrayClosingTheWindowLeavesTheAppReachable()
    {
        if (!haveTool("Xvfb") || !haveTool("xdotool") || !haveTool("xprop"))
            QSKIP("needs Xvfb, xdotool and xprop (Debian packages xvfb, xdotool, x11-utils)");
        VirtualDisplay display;
        QVERIFY(!display.display().isEmpty());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display.display());
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
        const auto x = [&environment](const QString &tool, const QStringList &arguments) {
            return QString::fromUtf8(runProcess(tool, arguments, environment, 20000).out).trimmed();
        };

        AppRunner app;
        app.process().setProcessEnvironment(environment);
        app.start();
        // The first start opens the main window, whose class is the one the launcher names.
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(window = x("xdotool", {"search", "--onlyvisible", "--class", "Ashvault"}).section('\n', 0, 0)).isEmpty(),
            30000);
        QCOMPARE(x("xprop", {"-id", window, "WM_CLASS"}), QStringLiteral("WM_CLASS(STRING) = \"ashvault\", \"Ashvault\""));

        // Closed the way a user does: the window asks to be minimised instead of going away.
        x("xdotool", {"windowfocus", "--sync", window});
        x("xdotool", {"key", "ctrl+w"});
        QTRY_VERIFY_WITH_TIMEOUT(x("xprop", {"-id", window, "WM_HINTS"}).contains("Iconic"), 20000);
        QVERIFY(x("xdotool", {"search", "--onlyvisible", "--class", "Ashvault"}).split('\n').contains(window));
        QCOMPARE(app.process().state(), QProcess::Running);
        // ...and quitting still quits.
        QCOMPARE(app.terminate(), 0);
        QCOMPARE(AppRunner::readPrefs().value("TraylessCloseExplained").toInt(), 1);
    }

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
};

ASHVAULT_TEST_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
