// The app's side of the desktop: with no system tray its window stays reachable, and the
// engine's news reach the desktop's notifications, once each, unless turned off.
#include "sessionbus.h"
#include "testmain.h"

#include <ashvault/app/appdelegate.h>
#include <ashvault/app/desktopnotifier.h>
#include <ashvault/app/statusmenulayout.h>
#include <ashvault/app/traylessfallback.h>
#include <ashvault/app/windowlayouts.h>
#include <ashvault/engine/backupfailures.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/docklessapplication.h>
#include <platform/desktopnotifications.h>
#include <platform/notificationcenter.h>

#include <QAction>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTextEdit>

#include <memory>

class TestDesktopIntegration : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppDelegate> launch()
    {
        auto delegate = std::make_unique<AppDelegate>();
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
        return delegate;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppDelegate::registerDefaults();
        registerStatusMenuInterface();
        registerWindowInterfaces();
    }

    void withoutATrayClosingTheWindowMinimisesItAndSaysWhyOnce()
    {
        auto delegate = launch();
        bool trayAvailable = false;
        TraylessFallback fallback(delegate.get(), [&trayAvailable] { return trayAvailable; });
        delegate->openMainWindow(delegate.get());
        QPointer<QMainWindow> window = delegate->mainWindow;
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 5000);
        QCOMPARE(defaultInt(kTraylessCloseExplainedKey), 0);

        for (int close = 0; close < 2; ++close) {
            QVERIFY(!window->close());
            QVERIFY(window && window->isVisible());
            QVERIFY(window->isMinimized());
            QCOMPARE(delegate->mainWindow.data(), window.data());
            QVERIFY(KTDocklessApplication::hasTaskbarEntry(window));
            window->showNormal();
        }
        // Said once, and remembered.
        QCOMPARE(defaultInt(kTraylessCloseExplainedKey), 1);
        const auto explanations = [] {
            QList<QWidget *> found;
            for (QWidget *widget : QApplication::topLevelWidgets())
                for (const QTextEdit *text : widget->findChildren<QTextEdit *>())
                    if (widget->isVisible() && text->toPlainText().contains("no system tray"))
                        found << widget;
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(explanations().size(), 1, 5000);
        explanations().first()->close();

        // The window has a way to quit, which asks first.
        auto *quit = window->findChild<QAction *>("traylessQuitAction");
        QVERIFY(quit);
        QCOMPARE(quit->shortcut(), QKeySequence(QKeySequence::Quit));

        // With a tray, a close is a close again.
        trayAvailable = true;
        QVERIFY(window->close());
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->mainWindow, 5000);
    }

    void theEnginesNewsAreToldOnceEachUnlessTurnedOff()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
        PrivateSessionBus bus;
        QVERIFY(bus.isValid());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        FakeNotificationServer server(bus.connection());
        QVERIFY(server.isRegistered());
        if (!lw)
            new Lumakit;
        DesktopNotifier notifier;

        // What the server was told, in order; the engine's news arrive through the event loop.
        const auto told = [&] {
            QStringList texts;
            for (const auto &[summary, body] : server.shown())
                texts << summary + " | " + body;
            return texts;
        };
        const auto fail = [](const QList<BackupFailure> &failures) {
            BackupFailures::replace(failures);
            notificationCenter->post(kBackupStatusChangedKey);
        };

        fail({{"report.pdf", "Permission denied"}});
        QTRY_COMPARE_WITH_TIMEOUT(told(), QStringList{"Could not back up “report.pdf” | Permission denied"}, 10000);
        // The same failure at the next pass, plus a new one: only the new one.
        fail({{"report.pdf", "Permission denied"}, {"b.txt", "No space left on device"}});
        QTRY_COMPARE_WITH_TIMEOUT(told().size(), 2, 10000);
        QCOMPARE(told().last(), QStringLiteral("Could not back up “b.txt” | No space left on device"));
        // Several new at once: one notification listing them.
        fail({{"c", "x"}, {"d", "y"}});
        QTRY_COMPARE_WITH_TIMEOUT(told().size(), 3, 10000);
        QCOMPARE(told().last(), QStringLiteral("2 items in the Trash could not be backed up | c: x\nd: y"));

        notificationCenter->post(kBackupsTrimmedKey, nullptr,
                                 {{"Reason", "size"}, {"Count", 3}, {"Bytes", qint64(3) * 1024 * 1024}});
        QTRY_COMPARE_WITH_TIMEOUT(told().size(), 4, 10000);
        QVERIFY2(told().last().startsWith("3 backups were deleted | The oldest backups"), qPrintable(told().last()));
        QVERIFY2(told().last().contains("3.0 MiB") || told().last().contains("3.00 MiB"), qPrintable(told().last()));

        // Turned off: nothing, not even what is new. What comes after turning them on
        // again is told, and only that.
        setDefaultInt(kDesktopNotificationsEnabledKey, 0);
        fail({{"e", "z"}});
        notificationCenter->post(kBackupsTrimmedKey, nullptr, {{"Count", 1}, {"Bytes", 10}});
        // Back on only after the news above have been handled (the queue is in order).
        QMetaObject::invokeMethod(
            this, [] { setDefaultInt(kDesktopNotificationsEnabledKey, 1); }, Qt::QueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(defaultInt(kDesktopNotificationsEnabledKey), 1, 10000);
        fail({{"e", "z"}, {"f", "w"}});
        QTRY_COMPARE_WITH_TIMEOUT(told().size(), 5, 10000);
        QCOMPARE(told().last(), QStringLiteral("Could not back up “f” | w"));
        fail({});
    }
};

ASHVAULT_TEST_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
