// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real binary in a desktop session of the test's own: a notification server and a
// tray host's watcher on a private session bus, a virtual display.
#include "apprunner.h"
#include "sessionbus.h"
#include "testmain.h"
#include "trashing.h"
#include "virtualdisplay.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace trashing;

namespace {
// The real binary as an ordinary user (nobody), in a home of that user's own, with
// automatic backup switched on; the test runs as root to arrange it.
class UserSession final
{
public:
    // Lays out the home as root and then hands it over. Any step that fails returns early with
    // m_valid still false, which the tests read through isValid() before they start the app.
    UserSession() : m_home(QDir::tempPath() + "/ashvault-user-XXXXXX")
    {
        // Giving files to another user and starting a process under that user's id both need root.
        if (geteuid() != 0 || !m_home.isValid())
            return;
        const QString home = m_home.path();
        // mkpath() creates the parents as well, so ".local/share" comes into being with the Trash
        // folders.
        if (!QDir().mkpath(QFile::decodeName(trash())) || !QDir().mkpath(QFile::decodeName(data()) + "/Trash/info") ||
            !QDir().mkpath(home + "/.config") || !QDir().mkpath(home + "/runtime"))
            return;
        QFile prefs(prefsPath());
        if (!prefs.open(QIODevice::WriteOnly))
            return;
        prefs.write(propertyListXMLData(QVariantMap{{"BackupStatus", 1}}));
        // Closing writes out the buffered bytes, so the settings are complete on disk before the
        // app reads them.
        prefs.close();
        // The recursive chown comes after the last file is made, so that the settings written by
        // root belong to the user as well. 65534 has to be the same id as in start(). The runtime
        // folder gets mode 0700 because the XDG rules ask for a folder its owner alone can enter.
        m_valid = runProcess("chown", {"-R", "65534:65534", home}).exitCode == 0 &&
                  chmod(QFile::encodeName(home).constData(), 0700) == 0 &&
                  chmod(QFile::encodeName(home + "/runtime").constData(), 0700) == 0;
    }
    ~UserSession() { stop(); }

    // False where the test cannot run another user's process (not root).
    bool isValid() const { return m_valid; }
    // Encoded bytes, since the tests pass these paths straight to chmod() and chown(); Qt's file
    // classes get them back through decodeName().
    QByteArray data() const { return QFile::encodeName(m_home.path()) + "/.local/share"; }
    QByteArray trash() const { return data() + "/Trash/files"; }
    QString backups() const { return QFile::decodeName(data()) + "/Ashvault"; }
    QString prefsPath() const { return m_home.path() + "/.config/io.ashvault.Ashvault.plist"; }
    // Read from disk on each call, so it shows what the app has stored so far. A missing or
    // unparsable file gives an empty map, whose values read as 0.
    QVariantMap prefs() const
    {
        QFile file(prefsPath());
        return file.open(QIODevice::ReadOnly) ? propertyListFromData(file.readAll()).value_or(QVariant()).toMap()
                                              : QVariantMap();
    }

    void start(const QString &busAddress)
    {
        const QString home = m_home.path();
        // The inherited environment names the test's own folders. Each one the app could use is
        // replaced, since a folder of root's would be closed to this user or would mix the two
        // homes.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", home + "/.config");
        environment.insert("XDG_DATA_HOME", QFile::decodeName(data()));
        environment.insert("XDG_STATE_HOME", home + "/.local/state");
        environment.insert("XDG_CACHE_HOME", home + "/.cache");
        environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        m_app.setProcessEnvironment(environment);
        // The app's error messages appear in the test's own log, which helps when a start fails.
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // setpriv changes the ids and then replaces itself with the program, so the process id
        // that stop() signals is the app's own. "--clear-groups" drops root's supplementary
        // groups, which could otherwise still open files to the app.
        m_app.start("setpriv",
                    {"--reuid=65534", "--regid=65534", "--clear-groups", buildDirectory() + "/bin/ashvault"});
        // This waits for setpriv to start, not for the app to be ready. If setpriv cannot execute
        // the binary it exits, running() turns false, and the tests make a skip of that.
        m_app.waitForStarted(10000);
    }
    bool running() const { return m_app.state() != QProcess::NotRunning; }
    // SIGTERM; true when it quit normally (or was not running).
    bool stop()
    {
        // With nothing to signal, the last exit decides; a process that was never started counts
        // as a normal exit with code 0. The check of the id also keeps 0 away from kill(), which
        // would signal the test's whole process group.
        if (!running() || m_app.processId() <= 0)
            return m_app.exitStatus() == QProcess::NormalExit && m_app.exitCode() == 0;
        ::kill(pid_t(m_app.processId()), SIGTERM);
        // A process that dies of the signal itself reports CrashExit, so true means that the app
        // caught SIGTERM and ended in order within 20 seconds.
        return m_app.waitForFinished(20000) && m_app.exitStatus() == QProcess::NormalExit && m_app.exitCode() == 0;
    }

private:
    // Declared before m_app, so it is destroyed after it: the folder is removed once no process
    // object is left that could still use it.
    QTemporaryDir m_home;
    QProcess m_app;
    bool m_valid = false;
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
        // A new bus for each test, so a watcher or server registered by one test cannot be found
        // by the app in the next.
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY(m_bus->isValid());
    }
    // Qt Test calls this after a failed or skipped test too. By then the test's local objects,
    // which use the bus connection, are gone.
    void cleanup() { m_bus.reset(); }

    void anUnreadableItemIsToldOnceWithItsNameAndReason()
    {
        if (geteuid() != 0)
            QSKIP("needs root to run the app as another user");
        FakeNotificationServer server(m_bus->connection());
        QVERIFY(server.isRegistered());
        UserSession session;
        QVERIFY(session.isValid());
        makeFile(session.trash() + "/readable.txt", "fine");
        makeFile(session.trash() + "/secret.txt", "no access");
        // Made by root after the constructor's chown, the file does not belong to the app's user.
        // With mode 0 the app can see its name in the folder but cannot open it.
        QVERIFY(chmod(session.trash() + "/secret.txt", 0) == 0);
        session.start(m_bus->address());
        // The wait also ends when the app has exited, so a binary that cannot be run leads to the
        // skip below and not to a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!server.shown().isEmpty() || !session.running(), 30000);
        if (!session.running() && server.shown().isEmpty())
            QSKIP("the build folder is not reachable for an unprivileged user here");
        // The readable file must not cause a notification, so the count is exactly one.
        QCOMPARE(server.shown().size(), 1);
        QVERIFY2(server.shown().first().first.contains("secret.txt"), qPrintable(server.shown().first().first));
        QVERIFY2(server.shown().first().second.contains("Permission denied"),
                 qPrintable(server.shown().first().second));
        // The first argument of a Notify call is the name of the application.
        QCOMPARE(server.callsTo("Notify").first().value(0).toString(), QStringLiteral("Ashvault"));

        // Later passes find the same item failing: it is not told again.
        makeFile(session.trash() + "/later.txt", "another");
        // The two are "readable.txt" and "later.txt"; the locked file cannot be copied. Once the
        // second has arrived, the app has worked on the Trash again with the failing item still in
        // it, and this is what gives the count below its meaning.
        QTRY_VERIFY_WITH_TIMEOUT(entries(session.backups()).size() == 2, 30000);
        // Stopped before counting, so that no further notification can come after the check.
        QVERIFY(session.stop());
        QCOMPARE(server.shown().size(), 1);
    }

    void aTrashThatCannotBeReadTurnsBackupOffAndSaysWhy()
    {
        if (geteuid() != 0)
            QSKIP("needs root to run the app as another user");
        FakeNotificationServer server(m_bus->connection());
        QVERIFY(server.isRegistered());
        // The session has to be built before the Trash is taken away below, because its
        // constructor gives the whole home, Trash included, to the user.
        UserSession session;
        QVERIFY(session.isValid());
        // The Trash is someone else's: the user may not list it.
        QVERIFY(chown(session.trash().constData(), 0, 0) == 0 && chmod(session.trash().constData(), 0700) == 0);
        session.start(m_bus->address());
        QTRY_VERIFY_WITH_TIMEOUT(!server.shown().isEmpty() || !session.running(), 30000);
        if (!session.running() && server.shown().isEmpty())
            QSKIP("the build folder is not reachable for an unprivileged user here");
        // The app ends first, so the settings read below are the last ones it wrote.
        QVERIFY(session.stop());
        QCOMPARE(server.shown().size(), 1);
        QCOMPARE(server.shown().first().first, QStringLiteral("Automatic backup was turned off"));
        QVERIFY2(server.shown().first().second.contains("no permission to read the Trash"),
                 qPrintable(server.shown().first().second));
        // The constructor stored 1 here, and the notification alone would not prove that the
        // change was saved.
        QCOMPARE(session.prefs().value("BackupStatus").toInt(), 0);
    }

    void withATrayHostTheAppRegistersItsItem()
    {
        if (!haveTool("Xvfb"))
            QSKIP("Xvfb is not installed (Debian package xvfb)");
        // On the bus before the app starts, so that a tray host is there when the app first looks
        // for one.
        FakeStatusNotifierWatcher watcher(m_bus->connection());
        QVERIFY(watcher.isRegistered());
        VirtualDisplay display;
        QVERIFY(!display.display().isEmpty());

        AppRunner app;
        QProcessEnvironment environment = sessionEnvironment(display);
        app.process().setProcessEnvironment(environment);
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.items().isEmpty(), 30000);
        const QString item = watcher.items().first();
        // The watcher recorded a bus name. It must have a live owner, since the call below uses it
        // as its destination.
        QVERIFY(m_bus->connection().interface()->isServiceRegistered(item));
        // The item answers as one: a tray host reads its identity and status from it.
        QDBusMessage get =
            QDBusMessage::createMethodCall(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
        // Properties.Get takes the interface first and then the property.
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Status");
        const QDBusMessage reply = m_bus->connection().call(get, QDBus::Block, 10000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The answer is wrapped twice: the reply's argument is a D-Bus variant, and the string
        // sits inside that.
        QCOMPARE(qdbus_cast<QDBusVariant>(reply.arguments().value(0)).variant().toString(), QStringLiteral("Active"));
        QCOMPARE(app.terminate(), 0);
    }

    void withATrayHostTheMenuListsTheNewestBackupsAndTheTooltipTheirSize()
    {
        if (!haveTool("Xvfb") || !haveTool("dbus-send"))
            QSKIP("needs Xvfb and dbus-send (Debian packages xvfb, dbus)");
        FakeStatusNotifierWatcher watcher(m_bus->connection());
        QVERIFY(watcher.isRegistered());
        VirtualDisplay display;
        QVERIFY(!display.display().isEmpty());
        // Twenty items, each of 1 KiB, trashed a minute apart: the newest fifteen are listed.
        for (int i = 0; i < 20; ++i) {
            // Item i is dated 3600 - 60 * i seconds ago: item-0 an hour, item-19 3600 - 1140 =
            // 2460 seconds, or 41 minutes. All the dates lie in the past and no two are equal, so
            // the order is definite.
            const QByteArray path = staging() + "/item-" + QByteArray::number(i) + ".txt";
            makeFile(path, QByteArray(1024, 'x'));
            trashItem(path, QDateTime::currentDateTime().addSecs(-3600 + 60 * i).toString(Qt::ISODate).toUtf8());
        }
        AppRunner::writePrefs({{"BackupStatus", 1}, {"FirstStart", 1}, {"KTVisibilityManagerValue", 2}});

        AppRunner app;
        QProcessEnvironment environment = sessionEnvironment(display);
        app.process().setProcessEnvironment(environment);
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.items().isEmpty(), 30000);
        // The tooltip and the menu are worth reading once all twenty files are backed up; before
        // that their counts would still be growing.
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backupEntries().size() == 20, 30000);
        const QString item = watcher.items().first();
        // What a tray host reads, as dbus-send prints it.
        const auto ask = [&](const QString &path, const QString &method, const QStringList &arguments) {
            // Just standard output is returned. A failed call prints its error elsewhere and gives
            // no usable text here, which a retrying check takes as "not yet".
            return QString::fromUtf8(
                runProcess("dbus-send",
                           QStringList{"--bus=" + m_bus->address(), "--print-reply", "--dest=" + item, path, method} +
                               arguments,
                           environment, 20000)
                    .out);
        };
        // 20 files of 1024 bytes are 20480 bytes, which is 20.0 KiB. The question is repeated
        // because the tooltip may follow the last copied file with a delay.
        QTRY_VERIFY_WITH_TIMEOUT(ask("/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
                                     {"string:org.kde.StatusNotifierItem", "string:ToolTip"})
                                     .contains(QString::fromUtf8("On — 20 backups, 20.0 KiB")),
                                 30000);
        // dbus-send prints the value as: object path "/Some/Path". The first section() drops
        // everything up to the opening quote, the second keeps what stands before the closing one.
        // If the text is missing the result is empty, and the next check fails.
        const QString menuPath = ask("/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
                                     {"string:org.kde.StatusNotifierItem", "string:Menu"})
                                     .section("object path \"", 1)
                                     .section('"', 0, 0);
        QVERIFY(!menuPath.isEmpty());
        // Parent 0 is the root of the menu, depth -1 asks for all levels, and the empty list of
        // names asks for all properties.
        const QString layout =
            ask(menuPath, "com.canonical.dbusmenu.GetLayout", {"int32:0", "int32:-1", "array:string:"});
        QVERIFY2(layout.contains("Show All Backups"), qPrintable(layout));
        // 20 items less the 15 listed leaves item-0 to item-4 out: item-4 must be absent and
        // item-5 present. The opening quote and the tab tie the match to the start of a label, up
        // to the end of the name.
        for (int i = 0; i < 20; ++i)
            QVERIFY2(layout.contains(QStringLiteral("\"item-%1.txt\t").arg(i)) == (i >= 5), qPrintable(layout));
        // Newest first.
        QVERIFY(layout.indexOf("\"item-19.txt\t") < layout.indexOf("\"item-5.txt\t"));
        QCOMPARE(app.terminate(), 0);
    }

    void withoutATrayClosingTheWindowLeavesTheAppReachable()
    {
        if (!haveTool("Xvfb") || !haveTool("xdotool") || !haveTool("xprop"))
            QSKIP("needs Xvfb, xdotool and xprop (Debian packages xvfb, xdotool, x11-utils)");
        VirtualDisplay display;
        QVERIFY(!display.display().isEmpty());
        QProcessEnvironment environment = sessionEnvironment(display);
        const auto x = toolsOn(environment);

        AppRunner app;
        app.process().setProcessEnvironment(environment);
        app.start();
        // The first start opens the main window, whose class is the one the launcher names.
        QString window;
        // The assignment is part of the condition, so each retry searches anew and "window" keeps
        // the id that ended the wait. Should several windows match, the first line is taken.
        QTRY_VERIFY_WITH_TIMEOUT(
            !(window = x("xdotool", {"search", "--onlyvisible", "--class", "Ashvault"}).section('\n', 0, 0)).isEmpty(),
            30000);
        // The first string is the instance and the second the class; the launcher's StartupWMClass
        // refers to the class.
        QCOMPARE(x("xprop", {"-id", window, "WM_CLASS"}),
                 QStringLiteral("WM_CLASS(STRING) = \"ashvault\", \"Ashvault\""));

        // Closed the way a user does: the window asks to be minimised instead of going away.
        x("xdotool", {"windowfocus", "--sync", window});
        // Without a "--window" argument the keys go to the window that has the focus, so the focus
        // has to be set first, and "--sync" waits until it is.
        x("xdotool", {"key", "ctrl+w"});
        QTRY_VERIFY_WITH_TIMEOUT(x("xprop", {"-id", window, "WM_HINTS"}).contains("Iconic"), 20000);
        // Still listed as visible, the window was not withdrawn, which would have left the user no
        // way back to it without a tray.
        QVERIFY(x("xdotool", {"search", "--onlyvisible", "--class", "Ashvault"}).split('\n').contains(window));
        QCOMPARE(app.process().state(), QProcess::Running);
        // ...and quitting still quits.
        QCOMPARE(app.terminate(), 0);
        // Read after the app has quit. The test with an XEmbed tray is the counterpart: there the
        // key must be missing.
        QCOMPARE(AppRunner::readPrefs().value("TraylessCloseExplained").toInt(), 1);
    }

    void withoutATrayAUserStartShowsTheWindowAndALoginStartSaysOnceHowToOpenIt()
    {
        if (!haveTool("Xvfb") || !haveTool("xdotool"))
            QSKIP("needs Xvfb and xdotool (Debian packages xvfb, xdotool)");
        FakeNotificationServer server(m_bus->connection());
        QVERIFY(server.isRegistered());
        VirtualDisplay display;
        QVERIFY(!display.display().isEmpty());
        QProcessEnvironment environment = sessionEnvironment(display);
        // Gives the ids one per line, or an empty string when no window is visible, so it serves
        // to check for presence and for absence.
        const auto visibleWindows = [&environment] {
            return QString::fromUtf8(
                       runProcess("xdotool", {"search", "--onlyvisible", "--class", "Ashvault"}, environment, 20000)
                           .out)
                .trimmed();
        };
        // Not the first start, which opens the window anyway: this one follows a start long ago.
        AppRunner::writePrefs({{"FirstStart", 1}});

        // From the launcher: the window, since no tray shows the icon.
        {
            // The block ends this app before the next one starts; otherwise the second start would
            // meet a running instance and not be a start at login.
            AppRunner app;
            app.process().setProcessEnvironment(environment);
            app.start();
            QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows().isEmpty(), 30000);
            QCOMPARE(app.terminate(), 0);
        }
        // Nothing shown so far means that the notification awaited below belongs to the background
        // start, and that the final count of one covers both starts.
        QVERIFY(server.shown().isEmpty());

        // At login: no window, one notification that says so, whose Open brings the window.
        {
            AppRunner app;
            app.process().setProcessEnvironment(environment);
            app.start({"--background"});
            QTRY_VERIFY_WITH_TIMEOUT(!server.shown().isEmpty(), 30000);
            QCOMPARE(server.shown().first().first, QStringLiteral("Ashvault is running in the background"));
            QVERIFY2(server.shown().first().second.contains("applications menu"),
                     qPrintable(server.shown().first().second));
            // Argument 5 of Notify is the list of actions, after the name, the replaced id, the
            // icon, the summary and the body.
            QVERIFY(server.callsTo("Notify").first().value(5).toStringList().contains("Open"));
            QCOMPARE(visibleWindows(), QString());
            // Another start at login finds it running and leaves it in the background.
            const ProcessResult again =
                runProcess(buildDirectory() + "/bin/ashvault", {"--background"}, environment, 30000);
            QCOMPARE(again.exitCode, 0);
            QCOMPARE(visibleWindows(), QString());
            // The list alternates key and label. "Open" is a label, so its key stands one place
            // before it: with the label at index 1 the key is at index 0. The signal has to carry
            // the key.
            const QStringList actions = server.callsTo("Notify").first().value(5).toStringList();
            QDBusMessage invoked = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                              "org.freedesktop.Notifications", "ActionInvoked");
            // The signal's signature is an unsigned 32-bit id and a string. A plain int would be
            // sent as another type, hence the cast.
            invoked << quint32(1) << actions.at(actions.indexOf("Open") - 1);
            QVERIFY(m_bus->connection().send(invoked));
            QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows().isEmpty(), 30000);
            QCOMPARE(app.terminate(), 0);
        }
        // The second background start and the opened window must not have added a notification.
        QCOMPARE(server.shown().size(), 1);
        QCOMPARE(AppRunner::readPrefs().value("BackgroundStartExplained").toInt(), 1);
    }

    void openingTheHelpKeepsTheWindowItIsIn()
    {
        if (!haveTool("Xvfb") || !haveTool("xdotool") || !haveTool("xwininfo"))
            QSKIP("needs Xvfb, xdotool and xwininfo (Debian packages xvfb, xdotool, x11-utils)");
        VirtualDisplay display;
        QVERIFY(!display.display().isEmpty());
        QProcessEnvironment environment = sessionEnvironment(display);
        const auto x = toolsOn(environment);
        AppRunner::writePrefs({{"FirstStart", 1}});
        AppRunner app;
        app.process().setProcessEnvironment(environment);
        app.start();
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(window = x("xdotool", {"search", "--onlyvisible", "--class", "Ashvault"}).section('\n', 0, 0)).isEmpty(),
            30000);
        // The text cut out between these two labels holds the window's position, width and height.
        // It is compared as it stands, so a move and a change of size both show.
        const QString geometry =
            x("xwininfo", {"-id", window}).section("Absolute upper-left X", 1).section("Depth", 0, 0);
        x("xdotool", {"windowfocus", "--sync", window});
        x("xdotool", {"key", "F1"});
        // The help's page has a renderer (a process its engine's zygote forked for it)...
        const auto pageRendered = [&app] {
            // "-P" limits the search to the app's own children, so another program's web engine
            // does not count. "-f" searches the full command line, because the process name that
            // pgrep compares otherwise is cut to 15 characters and "QtWebEngineProcess" is longer.
            const QByteArray zygotes =
                runProcess("pgrep", {"-P", QString::number(app.process().processId()), "-f", "QtWebEngineProcess"}).out;
            // Splitting empty output still yields one empty entry, and the last line end yields
            // another; these must not reach pgrep as a parent id. pgrep exits with 0 when it finds
            // at least one child.
            for (const QByteArray &zygote : zygotes.split('\n'))
                if (!zygote.trimmed().isEmpty() &&
                    runProcess("pgrep", {"-P", QString::fromLatin1(zygote.trimmed())}).exitCode == 0)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pageRendered(), 30000);
        // ...in the same window, where it was.
        QCOMPARE(x("xdotool", {"search", "--onlyvisible", "--class", "Ashvault"}), window);
        QCOMPARE(x("xwininfo", {"-id", window}).section("Absolute upper-left X", 1).section("Depth", 0, 0), geometry);
        QCOMPARE(app.terminate(), 0);
    }

    void withAnXEmbedTrayTheIconIsEmbeddedAndClosingHidesTheWindow()
    {
        if (!haveTool("Xvfb") || !haveTool("xdotool") || !haveTool("xwininfo") || !haveTool("wmsystemtray"))
            QSKIP("needs Xvfb, xdotool, xwininfo and a tray host (Debian packages xvfb, xdotool, x11-utils, "
                  "wmsystemtray)");
        VirtualDisplay display;
        QVERIFY(!display.display().isEmpty());
        // A session bus without a StatusNotifierItem watcher: the tray is the X11 one.
        const QProcessEnvironment environment = sessionEnvironment(display);
        const auto x = toolsOn(environment);
        QProcess tray;
        tray.setProcessEnvironment(environment);
        tray.start("wmsystemtray", {});
        QVERIFY(tray.waitForStarted(10000));
        // Runs on each way out of the test, including a failed check or a skip, both of which
        // return early. The app is declared later and so ends before its tray does. After kill()
        // the last wait collects the process before the QProcess object goes.
        const auto stopTray = qScopeGuard([&tray] {
            tray.terminate();
            if (!tray.waitForFinished(5000))
                tray.kill();
            tray.waitForFinished(5000);
        });
        QString host;
        // Ends as well when the tray host has exited, so that a host that cannot run here leads to
        // the skip below and not to a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!(host = x("xdotool", {"search", "--classname", "wmsystemtray0"})).isEmpty() ||
                                     tray.state() == QProcess::NotRunning,
                                 20000);
        if (tray.state() == QProcess::NotRunning)
            QSKIP("the tray host does not start on this display (its fonts: Debian package xfonts-base)");

        AppRunner app;
        app.process().setProcessEnvironment(environment);
        app.start();
        // The icon sits in the tray host's window.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The search may have given several ids, one per line. An embedded icon becomes a
                // child of the host's window, so xwininfo lists it there with its instance and
                // class. The lambda is called on each retry, as embedding takes place some time
                // after the start.
                for (const QString &window : host.split('\n'))
                    if (x("xwininfo", {"-children", "-id", window}).contains("(\"ashvault\" \"Ashvault\")"))
                        return true;
                return false;
            }(),
            30000);
        // With a way back through the tray, closing the window closes it.
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(window = x("xdotool", {"search", "--onlyvisible", "--class", "Ashvault"}).section('\n', 0, 0)).isEmpty(),
            30000);
        x("xdotool", {"windowfocus", "--sync", window});
        x("xdotool", {"key", "ctrl+w"});
        // Here the list becomes empty, whereas without a tray the closed window stays in it.
        QTRY_VERIFY_WITH_TIMEOUT(x("xdotool", {"search", "--onlyvisible", "--class", "Ashvault"}).isEmpty(), 20000);
        // An empty list would also follow from the app having quit, so the process is checked
        // separately.
        QCOMPARE(app.process().state(), QProcess::Running);
        QCOMPARE(app.terminate(), 0);
        QVERIFY(!AppRunner::readPrefs().contains("TraylessCloseExplained"));
    }

private:
    // A virtual display's programs on this test's session bus.
    QProcessEnvironment sessionEnvironment(const VirtualDisplay &display) const
    {
        // Starts from the display's environment and replaces the bus address, so that the app does
        // not reach the session bus of whoever runs the test. It needs the bus that init() made.
        QProcessEnvironment environment = display.environment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
        return environment;
    }
    // Runs an X tool there; its output, trimmed.
    static std::function<QString(const QString &, const QStringList &)> toolsOn(const QProcessEnvironment &environment)
    {
        // The environment is captured by copy, so the returned function does not depend on the
        // caller's object, and later changes to that object do not reach it. A tool that fails
        // without printing gives an empty string, which the window searches read as "none found".
        return [environment](const QString &tool, const QStringList &arguments) {
            return QString::fromUtf8(runProcess(tool, arguments, environment, 20000).out).trimmed();
        };
    }

    std::unique_ptr<PrivateSessionBus> m_bus;
};

ASHVAULT_TEST_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
