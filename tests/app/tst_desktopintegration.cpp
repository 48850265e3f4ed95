// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The app's side of the desktop: with no system tray its window stays reachable, and the
// engine's news reach the desktop's notifications, once each, unless turned off.
#include "sessionbus.h"
#include "testmain.h"

#include <ashvault/app/appdelegate.h>
#include <ashvault/app/desktopnotifier.h>
#include <ashvault/app/statusmenulayout.h>
#include <ashvault/app/traylessfallback.h>
#include <ashvault/app/windowlayouts.h>
#include <ashvault/app/emptyingundorunner.h>
#include <ashvault/engine/backupfailures.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/docklessapplication.h>
#include <lumakit/foundation/fileoperations.h>
#include <platform/desktopnotifications.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/trash.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTextEdit>

#include <memory>

// Drives a launched AppDelegate from outside and looks at what reaches the desktop. The first case
// swaps the tray's presence under a TraylessFallback and follows the window through closes. The
// other two post engine news on the notification center and read what a fake notification server
// on a private bus was shown; the last also sends button presses back over that bus. The bus, the
// core object, the stored settings and the engine's lists outlive a case, so a case that leaves
// something behind changes what the next one starts from.
class TestDesktopIntegration : public QObject
{
    Q_OBJECT

    // One private session bus for the process: Qt keeps its first session connection.
    PrivateSessionBus &sessionBus()
    {
        // Made on first use. The address has to be in the environment before anything in the
        // process asks Qt for the session bus, because setting it later would leave the existing
        // connection where it was.
        if (!m_bus) {
            m_bus = std::make_unique<PrivateSessionBus>();
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        }
        return *m_bus;
    }
    // Lives as long as the test object, so both notification cases share one bus. Code that uses
    // this pointer directly must run after sessionBus() has filled it.
    std::unique_ptr<PrivateSessionBus> m_bus;

    // The desktop's notification server on that bus, with the core object made.
    std::unique_ptr<FakeNotificationServer> notificationServer()
    {
        // Null means there is no usable bus; the callers check the pointer before they use the
        // server.
        if (!sessionBus().isValid())
            return nullptr;
        // Made only while lw is null, so a second case does not make another core object. The undo
        // case needs lw afterwards to find the backup folder.
        if (!lw)
            new Lumakit;
        // Each call gives the caller a new server object, so the texts shown in one case are not
        // counted in the next, where the first notification is expected to be number 1.
        return std::make_unique<FakeNotificationServer>(m_bus->connection());
    }

    // Calls the two launch callbacks by hand, in the order an application start would. The caller
    // owns the delegate, and its end is the end of the launch.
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
        // The lambda reads the flag by reference at each call, so changing trayAvailable later is
        // enough to make a tray appear. The flag is declared first and therefore outlives the
        // fallback.
        TraylessFallback fallback(delegate.get(), [&trayAvailable] { return trayAvailable; });
        delegate->openMainWindow(delegate.get());
        // A QPointer becomes null if the window is deleted, so the checks after a close can tell a
        // deleted window from a kept one without reading freed memory.
        QPointer<QMainWindow> window = delegate->mainWindow;
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 5000);
        // The explanation is given only while this is 0, so the case depends on nothing having set
        // it earlier.
        QCOMPARE(defaultInt(kTraylessCloseExplainedKey), 0);

        for (int close = 0; close < 2; ++close) {
            // close() returns false when the window refuses the close event, which is how the
            // fallback keeps it.
            QVERIFY(!window->close());
            QVERIFY(window && window->isVisible());
            QVERIFY(window->isMinimized());
            QCOMPARE(delegate->mainWindow.data(), window.data());
            QVERIFY(KTDocklessApplication::hasTaskbarEntry(window));
            // Restored so that the next round has to minimise the window itself; otherwise
            // isMinimized() would still be true from the first round.
            window->showNormal();
        }
        // Said once, and remembered.
        QCOMPARE(defaultInt(kTraylessCloseExplainedKey), 1);
        // Looks for the explanation by its text, among the visible top-level widgets that hold a
        // QTextEdit. A second explanation window would make the list longer than 1.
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
        // Now the close is accepted. The delegate lets go of the window through the event loop,
        // hence the wait on the next line.
        QVERIFY(window->close());
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->mainWindow, 5000);
    }

    void theEnginesNewsAreToldOnceEachUnlessTurnedOff()
    {
        // Checked before the bus is started, so a machine without the daemon skips the case
        // instead of failing at the check of the server.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
        const std::unique_ptr<FakeNotificationServer> listening = notificationServer();
        QVERIFY(listening && listening->isRegistered());
        FakeNotificationServer &server = *listening;
        DesktopNotifier notifier;

        // What the server was told, in order; the engine's news arrive through the event loop.
        const auto told = [&] {
            QStringList texts;
            for (const auto &[summary, body] : server.shown())
                texts << summary + " | " + body;
            return texts;
        };
        // Replaces the whole list of current failures and then posts a change that carries no
        // details. The list must be in place first, since the listener has to get the failures
        // from there.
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
        // The number counts the new failures only, and the body has one "name: reason" line for
        // each.
        QCOMPARE(told().last(), QStringLiteral("2 items in the Trash could not be backed up | c: x\nd: y"));

        notificationCenter->post(kBackupsTrimmedKey, nullptr,
                                 {{"Reason", "size"}, {"Count", 3}, {"Bytes", qint64(3) * 1024 * 1024}});
        QTRY_COMPARE_WITH_TIMEOUT(told().size(), 4, 10000);
        QVERIFY2(told().last().startsWith("3 backups were deleted | The oldest backups"), qPrintable(told().last()));
        // 3 × 1024 × 1024 is 3145728 bytes, exactly 3 MiB. One or two decimals are accepted, so
        // the check does not hang on the precision.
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
        // "e" was already handled while notifications were off, so only "f" is new. That makes one
        // notification, worded for a single file, and a total of 5.
        fail({{"e", "z"}, {"f", "w"}});
        QTRY_COMPARE_WITH_TIMEOUT(told().size(), 5, 10000);
        QCOMPARE(told().last(), QStringLiteral("Could not back up “f” | w"));
        // The failure list belongs to the process, not to the notifier, so it is emptied before
        // the next case.
        fail({});
    }

    void anEmptiedTrashIsOfferedForUndoInTheNotificationAndTheTray()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
        const std::unique_ptr<FakeNotificationServer> listening = notificationServer();
        QVERIFY(listening && listening->isRegistered());
        FakeNotificationServer &server = *listening;
        QVERIFY(StandardFolders::ensureTrashFolders());
        // A backup of an item the Trash was emptied of.
        const QByteArray folder = QFile::encodeName(lw->suppURL().toLocalFile());
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        // The stamp and the two underscores come before the item's own name; the origin below
        // carries the same moment, 2026-11-30 17:45:12, and the path ending in notes.txt.
        const QString record = QStringLiteral("2026-11-30_17.45.12__notes.txt");
        QVERIFY(writeFile(QFile::decodeName(folder) + '/' + record, "notes"));
        BackupRecords::NewRecord made;
        made.name = record;
        made.made = QDateTime::currentDateTimeUtc();
        // The first number matches the 5 bytes of "notes" written above, as does the "Bytes" value
        // posted later.
        made.identity = {5, 1, 1, 1};
        made.origin = BackupRecords::Origin{QFile::encodeName(QDir::homePath()) + "/notes.txt",
                                            QDateTime(QDate(2026, 11, 30), QTime(17, 45, 12))};
        BackupRecords::append(QList<BackupRecords::NewRecord>{made});
        // Kept in one variable because the record, the post and the date expected from the button
        // must be equal to the last digit.
        const QDateTime emptied = QDateTime::currentDateTimeUtc();
        BackupRecords::recordEmptying({emptied, {}, {record}});

        DesktopNotifier notifier;
        QList<QDateTime> shown;
        // Stands in for opening the window: it only notes which emptying was asked for.
        notifier.showEmptying = [&shown](const QDateTime &date) { shown << date; };
        const std::unique_ptr<AppDelegate> delegate = launch();
        QVERIFY(delegate->statusItemMenu);
        QAction *undoItem = delegate->statusItemMenu->findChild<QAction *>(QStringLiteral("undoEmptyTrashMenuItem"));
        QVERIFY(undoItem);
        // The menu is never popped up here, so the signal that comes before a showing is sent by
        // hand to bring the undo item up to date.
        Q_EMIT delegate->statusItemMenu->aboutToShow();
        QVERIFY(undoItem->isVisible());
        QCOMPARE(undoItem->text(), QStringLiteral("Undo Empty Trash (1 item)"));

        notificationCenter->post(kTrashEmptiedKey, nullptr,
                                 {{"Date", emptied}, {"Disk", QString()}, {"Count", 1}, {"Bytes", 5}});
        QTRY_COMPARE_WITH_TIMEOUT(server.shown().size(), 1, 10000);
        QVERIFY2(server.shown().first().first.startsWith(QStringLiteral("Trash emptied \u2014 Ashvault kept 1 item (")),
                 qPrintable(server.shown().first().first));
        // Argument 5 of Notify is the list of actions, as pairs of key and label: "0" is Undo and
        // "1" is Show, so pressing "1" below asks for the window.
        QCOMPARE(server.callsTo(QStringLiteral("Notify")).first().at(5).toStringList(),
                 (QStringList{"default", "Show", "0", "Undo", "1", "Show"}));

        // The server's answer to Notify (id 1) reaches the app before the buttons' signals do.
        const auto press = [this](const QString &key) {
            QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                              QStringLiteral("org.freedesktop.Notifications"),
                                                              QStringLiteral("ActionInvoked"));
            // The id has to be an unsigned 32-bit value, as the signal's signature requires; a
            // plain 1 would go out as a signed one.
            message.setArguments({1u, key});
            m_bus->connection().send(message);
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Sent again on each poll until a date has been noted, with events processed in
                // between so that the signal can come in.
                press(QStringLiteral("1"));
                QCoreApplication::processEvents();
                return !shown.isEmpty();
            }(),
            10000);
        QCOMPARE(shown, QList<QDateTime>{emptied});

        // From the tray: the item goes back into the Trash, and the menu item goes.
        QSignalSpy finished(&EmptyingUndoRunner::instance(), &EmptyingUndoRunner::finished);
        undoItem->trigger();
        // wait() counts only signals that come after it is called, so this relies on the undo
        // finishing from the event loop and not inside trigger().
        QVERIFY(finished.wait(20000));
        const QByteArray trash = QFile::encodeName(StandardFolders::trashFolder());
        // The item returns under its own name, without the stamp. An unreadable folder gives an
        // empty optional, which fails the comparison.
        QCOMPARE(folderEntryNames(trash + "/files"), std::optional(QList<QByteArray>{"notes.txt"}));
        QVERIFY(Trash::readInfo(trash, "notes.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!undoItem->isVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(server.shown().last().first, QStringLiteral("1 item put back into the Trash"), 10000);
    }
};

ASHVAULT_TEST_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
