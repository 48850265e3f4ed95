// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real binary's window on a virtual display with a window manager, a desktop session
// bus of the test's own (a notification server, a file manager, the accessibility bus):
// questions open centred on the window, a restore says what went where, the items the
// settings keep out are listed, and the accessibility tree names every control.

#include "apprunner.h"
#include "sessionbus.h"
#include "testmain.h"
#include "trashing.h"
#include "virtualdisplay.h"

#include <ashvault/engine/keys.h>

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QRect>
#include <QRegularExpression>

using namespace trashing;

namespace {
// Every accessible object of the application as "role<TAB>name<TAB>states", one a line,
// indented by depth; read with the desktop's own AT-SPI bindings.
const char *const kTreeScript = R"(
import sys, pyatspi
def walk(node, depth, out):
    states = [pyatspi.stateToString(s) for s in node.getState().getStates()
              if s in (pyatspi.STATE_SELECTED, pyatspi.STATE_CHECKED, pyatspi.STATE_SHOWING)]
    out.append('  ' * depth + node.getRoleName() + '\t' + (node.name or '') + '\t' + ','.join(states))
    for i in range(min(node.childCount, 300)):
        walk(node.getChildAtIndex(i), depth + 1, out)
out = []
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == 'Ashvault':
        walk(app, 0, out)
print('\n'.join(out))
)";

// A desktop for the app: display, window manager, session bus with the accessibility bus.
class Desktop final
{
public:
    Desktop()
    {
        if (m_display.display().isEmpty() || !m_bus.isValid())
            return;
        m_environment = m_display.environment();
        m_environment.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
        m_environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        for (QProcess *helper : {&m_windowManager, &m_accessibility})
            helper->setProcessEnvironment(m_environment);
        m_windowManager.start("openbox", {});
        m_accessibility.start("/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"});
        m_valid = m_windowManager.waitForStarted(10000) && m_accessibility.waitForStarted(10000);
    }
    ~Desktop()
    {
        for (QProcess *helper : {&m_accessibility, &m_windowManager}) {
            helper->terminate();
            if (!helper->waitForFinished(5000)) {
                helper->kill();
                helper->waitForFinished(5000);
            }
        }
    }
    static QString missing()
    {
        for (const char *tool : {"Xvfb", "xdotool", "openbox", "dbus-daemon"})
            if (!haveTool(tool))
                return QString("needs %1 (Debian packages xvfb, xdotool, openbox, dbus)").arg(tool);
        if (!QFile::exists("/usr/libexec/at-spi-bus-launcher") ||
            runProcess("/usr/bin/python3", {"-c", "import pyatspi"}).exitCode != 0)
            return "needs the accessibility bus and its bindings (Debian packages at-spi2-core, python3-pyatspi)";
        return {};
    }
    bool isValid() const { return m_valid; }
    QProcessEnvironment environment() const { return m_environment; }
    PrivateSessionBus &bus() { return m_bus; }

    QString x(const QStringList &arguments) const
    {
        return QString::fromUtf8(runProcess("xdotool", arguments, m_environment, 20000).out).trimmed();
    }
    QStringList windows() const
    {
        return x({"search", "--onlyvisible", "--class", "Ashvault"}).split('\n', Qt::SkipEmptyParts);
    }
    // Where the window system has the window.
    QRect geometry(const QString &window) const
    {
        const QString shell = x({"getwindowgeometry", "--shell", window});
        const auto value = [&](const char *key) {
            return QRegularExpression(QString("%1=(-?\\d+)").arg(key)).match(shell).captured(1).toInt();
        };
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }
    QString accessibilityTree() const
    {
        return QString::fromUtf8(runProcess("/usr/bin/python3", {"-c", kTreeScript}, m_environment, 30000).out);
    }

private:
    VirtualDisplay m_display;
    PrivateSessionBus m_bus;
    QProcessEnvironment m_environment;
    QProcess m_windowManager;
    QProcess m_accessibility;
    bool m_valid = false;
};

// The file manager, as far as "Show in Folder" sees it.
class FakeFileManager final : public FakeBusObject
{
public:
    explicit FakeFileManager(QDBusConnection connection)
        : FakeBusObject(connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                        "<interface name=\"org.freedesktop.FileManager1\"><method name=\"ShowItems\">"
                        "<arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method></interface>")
    {
        replies.insert("ShowItems", {});
    }
};
} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

    // The app on the desktop, automatic backup on; the main window, once shown.
    QString startApp(Desktop &desktop, AppRunner &app, const QString &scale = "1")
    {
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        QProcessEnvironment environment = desktop.environment();
        environment.insert("QT_SCALE_FACTOR", scale);
        app.process().setProcessEnvironment(environment);
        app.start();
        QString window;
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!(window = desktop.windows().value(0)).isEmpty(), 30000); }();
        return window;
    }

    // The window of the app that is not `window`, once there is one.
    static QString otherWindow(const Desktop &desktop, const QString &window)
    {
        for (const QString &shown : desktop.windows())
            if (shown != window)
                return shown;
        return {};
    }

    // Keys to the window, given again while `done` is not true (a window on a busy machine
    // may take its keys before it takes input).
    static bool keysUntil(const Desktop &desktop, const QString &window, const QStringList &keys,
                          const std::function<bool()> &done)
    {
        for (QElapsedTimer total; !total.isValid() || total.elapsed() < 40000;) {
            if (!total.isValid())
                total.start();
            desktop.x({"windowfocus", "--sync", window});
            desktop.x(QStringList{"key", "--window", window, "--delay", "80"} + keys);
            if (QTest::qWaitFor(done, 5000))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        resetHome();
        if (const QString missing = Desktop::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void aQuestionOpensCentredOnItsWindow_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::newRow("scale 1") << "1";
        QTest::newRow("scale 2") << "2";
    }

    void aQuestionOpensCentredOnItsWindow()
    {
        QFETCH(QString, scale);
        Desktop desktop;
        QVERIFY(desktop.isValid());
        makeFile(staging() + "/report.txt", "kept");
        trashItem(staging() + "/report.txt");
        AppRunner app;
        const QString window = startApp(desktop, app, scale);
        QVERIFY(!window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(AppRunner::readPrefs().value(kBackupsKey).toList().size() == 1, 20000);

        // The Backups page, its one row selected, Delete: the question.
        QString question;
        QVERIFY(keysUntil(desktop, window, {"ctrl+2", "ctrl+f", "Tab", "ctrl+a", "Delete"},
                          [&] { return !(question = otherWindow(desktop, window)).isEmpty(); }));
        // Placed once the window manager has mapped it.
        QRect asked;
        QRect parent;
        QTRY_VERIFY_WITH_TIMEOUT((asked = desktop.geometry(question)).width() > 0 &&
                                     (parent = desktop.geometry(window)).width() > 0 &&
                                     (asked.center() - parent.center()).manhattanLength() <= 40,
                                 10000);
        QVERIFY2(asked.top() >= 0 && asked.left() >= 0 && asked.right() < 1024 && asked.bottom() < 768,
                 qPrintable(QString("question at %1,%2 %3x%4")
                                .arg(asked.x())
                                .arg(asked.y())
                                .arg(asked.width())
                                .arg(asked.height())));
        // Cancel is the default: Escape keeps the backup.
        QVERIFY(keysUntil(desktop, question, {"Escape"}, [&] { return otherWindow(desktop, window).isEmpty(); }));
        QCOMPARE(AppRunner::readPrefs().value(kBackupsKey).toList().size(), 1);
        QCOMPARE(app.terminate(), 0);
    }

    void aRestoreSaysWhatWentWhere()
    {
        Desktop desktop;
        QVERIFY(desktop.isValid());
        FakeNotificationServer notifications(desktop.bus().connection());
        FakeFileManager fileManager(desktop.bus().connection());
        QVERIFY(notifications.isRegistered() && fileManager.isRegistered());
        notifications.replies.insert("GetCapabilities", {QStringList{"body", "actions"}});

        const QByteArray folder = QFile::encodeName(QDir::homePath()) + "/Letters";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        makeFile(folder + "/report.txt", "as it was");
        trashItem(folder + "/report.txt");
        AppRunner app;
        const QString window = startApp(desktop, app);
        QVERIFY(!window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(AppRunner::readPrefs().value(kBackupsKey).toList().size() == 1 && backupsComplete(),
                                 20000);
        // Emptied from the Trash.
        QVERIFY(removeItem(QFile::encodeName(AppRunner::trashFiles()) + "/report.txt"));
        QVERIFY(removeItem(QFile::encodeName(AppRunner::dataHome()) + "/Trash/info/report.txt.trashinfo"));

        QVERIFY(keysUntil(desktop, window, {"ctrl+2", "ctrl+f", "Tab", "ctrl+a", "Return"},
                          [&] { return QFile::exists(QFile::decodeName(folder) + "/report.txt"); }));
        const QString told = "“report.txt” was restored to “~/Letters”";
        QTRY_VERIFY_WITH_TIMEOUT(!notifications.callsTo("Notify").isEmpty(), 20000);
        const QVariantList notify = notifications.callsTo("Notify").last();
        QCOMPARE(notify.value(3).toString(), told);
        QCOMPARE(notify.value(5).toStringList(), (QStringList{"default", "Show in Folder", "0", "Show in Folder"}));
        // The window's status area says the same, with its own Show in Folder.
        QTRY_VERIFY_WITH_TIMEOUT(desktop.accessibilityTree().contains(told + ". Show in Folder"), 20000);

        // The notification's action shows the restored item in the file manager.
        QDBusMessage invoked = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                          "org.freedesktop.Notifications", "ActionInvoked");
        invoked << quint32(1) << QStringLiteral("0");
        QVERIFY(desktop.bus().connection().send(invoked));
        QTRY_VERIFY_WITH_TIMEOUT(!fileManager.callsTo("ShowItems").isEmpty(), 20000);
        QCOMPARE(fileManager.callsTo("ShowItems").first().value(0).toStringList(),
                 QStringList{QString::fromLatin1("file://" + (folder + "/report.txt").toPercentEncoding("/"))});
        QCOMPARE(app.terminate(), 0);
    }

    void theAccessibilityTreeNamesSkippedItemsAndEveryControl()
    {
        Desktop desktop;
        QVERIFY(desktop.isValid());
        // Left out by its type, whatever its case.
        makeFile(QFile::encodeName(AppRunner::trashFiles()) + "/Holiday.MOV", "a film");
        makeFile(QFile::encodeName(AppRunner::trashFiles()) + "/notes.txt", "kept");
        AppRunner app;
        const QString window = startApp(desktop, app);
        QVERIFY(!window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(AppRunner::readPrefs().value(kBackupsKey).toList().size() == 1, 20000);
        QVERIFY(keysUntil(desktop, window, {"ctrl+2"},
                          [&] { return desktop.accessibilityTree().contains("page tab\tBackups\tselected"); }));
        const QString tree = desktop.accessibilityTree();
        QVERIFY2(tree.contains("label\t1 item was not backed up by your settings. Details…\tshowing"),
                 qPrintable(tree));
        // The pages are tabs, not check boxes; unlabelled controls are named by what they do.
        for (const char *line :
             {"page tab\tSettings", "page tab\tHelp", "table\tBackups", "text\tSearch backups",
              "push button\tClear search", "spin button\tLargest item to back up, in MiB",
              "spin button\tSize limit of the backup folder, in MiB",
              "spin button\tAge after which backups are deleted, in days", "push button\tRestore To…\tshowing"})
            QVERIFY2(tree.contains(QString::fromUtf8(line)), qPrintable(QString::fromUtf8(line) + "\n" + tree));
        QVERIFY2(!tree.contains("check box\tSettings") && !tree.contains("check box\tBackups"), qPrintable(tree));
        QCOMPARE(app.terminate(), 0);
    }
};

ASHVAULT_TEST_MAIN(TestWindow)
#include "tst_window.moc"
