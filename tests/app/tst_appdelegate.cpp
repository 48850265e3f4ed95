// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"
#include "widgetsupport.h"

#include <ashvault/app/appdelegate.h>
#include <ashvault/app/statusmenulayout.h>
#include <ashvault/app/traypresenter.h>
#include <ashvault/app/windowlayouts.h>
#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/widgets/alert.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/userdefaults.h>

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTimer>

// The delegate's launch in this process: first launch, later launches, activation,
// re-open and the quit confirmation.
class TestAppDelegate : public QObject
{
    Q_OBJECT

    // A launch as the first one ever, or as a later one; by default as at login (in the
    // background), since this screen has no tray and a start by the user opens the window.
    static std::unique_ptr<AppDelegate> launch(bool first = false, bool background = true)
    {
        if (first)
            UserDefaults::standardUserDefaults()->removeObject(kFirstStartKey);
        else
            setDefaultInt(kFirstStartKey, 1);
        auto delegate = std::make_unique<AppDelegate>();
        delegate->startedInBackground = background;
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
        return delegate;
    }

    // A window that would open by itself opens on a timer started at the launch; one
    // started after it that runs longer has fired after it.
    static void waitPastWhatALaunchSchedules()
    {
        auto fired = std::make_shared<bool>(false);
        dispatch_after_main([fired] { *fired = true; }, 3.0f);
        QTRY_VERIFY_WITH_TIMEOUT(*fired, 30000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppDelegate::registerDefaults();
        registerStatusMenuInterface();
        registerWindowInterfaces();
    }

    // Every case starts from settings no earlier one left.
    void init()
    {
        UserDefaults *store = UserDefaults::standardUserDefaults();
        const QVariantMap stored = store->persistentDomain();
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            store->removeObject(it.key());
    }

    void firstLaunchOpensTheMainWindowAndLaterOnesDoNot()
    {
        auto delegate = launch(true, false);
        QVERIFY(delegate->statusItemMenu);
        QVERIFY(delegate->trashMachine);
        QVERIFY(delegate->trayPresenter);
        QCOMPARE(delegate->trayPresenter->visibilityManager.data(), delegate->visibilityManager);
        QCOMPARE(defaultInt(kFirstStartKey), 1);
        QCOMPARE(defaultInt(kVisibilityManagerValueKey), 2);
        QCOMPARE(defaultInt(kVisibilityManagerOptionValueKey), 1);
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
        QVERIFY(!delegate->mainWindow);
        QTRY_VERIFY_WITH_TIMEOUT(delegate->mainWindow && delegate->mainWindow->isVisible(), 5000);
        // The first window says that automatic backup is off, beside its switch.
        auto *stack = qobject_cast<QStackedWidget *>(delegate->mainWindow->centralWidget());
        QCOMPARE(stack->currentWidget(), delegate->backupsView.data());
        QVERIFY(delegate->backupsView->findChild<QLabel *>("statusLabel")->text().contains("currently turned off"));
        delegate->mainWindow->close();
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->mainWindow, 5000);
        // Later commands open the settings page, as before.
        delegate->openMainWindow(delegate.get());
        QCOMPARE(qobject_cast<QStackedWidget *>(delegate->mainWindow->centralWidget())->currentWidget(),
                 delegate->settingsView.data());
        delegate->mainWindow->close();
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->mainWindow, 5000);

        // A later launch at login opens nothing by itself...
        delegate.reset();
        auto later = launch();
        waitPastWhatALaunchSchedules();
        QVERIFY(!later->mainWindow);
        // ...one by the user, with no tray to show the icon, opens the window.
        later.reset();
        auto byTheUser = launch(false, false);
        QVERIFY(byTheUser->mainWindow && byTheUser->mainWindow->isVisible());
    }

    void activationAndReopen()
    {
        auto delegate = launch();
        QVERIFY(!delegate->mainWindow);
        int posts = 0;
        const auto token = notificationCenter->addObserver(kBackupStatusChangedKey, [&](const auto &) { ++posts; });
        delegate->applicationDidBecomeActive();
        QCOMPARE(posts, 1);
        notificationCenter->removeObserver(token);

        QVERIFY(!delegate->applicationShouldHandleReopen(false));
        QTRY_VERIFY_WITH_TIMEOUT(delegate->mainWindow && delegate->mainWindow->isVisible(), 5000);
        delegate->mainWindow->close();
    }

    void refusedSwitchOnSaysWhy()
    {
        auto delegate = launch();
        setDefaultInt(kBackupStatusKey, 0);
        // A Trash that is no folder cannot be read.
        const QString trash = StandardFolders::trashFilesFolder();
        QVERIFY(QDir(trash).removeRecursively());
        QFile file(trash);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        AlertAnswersForTesting answers({"OK"});
        delegate->toggleStatus(nullptr); // the tray's "Turn Backups On"
        QFile::remove(trash);
        QVERIFY(StandardFolders::ensureTrashFolders());
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
        QCOMPARE(answers.asked().size(), 1);
        QCOMPARE(answers.asked().first().message,
                 "Backup cannot be enabled because Ashvault has no permission to read the Trash.");

        // Switched on where it can be: no question.
        delegate->toggleStatus(nullptr);
        QCOMPARE(defaultInt(kBackupStatusKey), 1);
        QCOMPARE(answers.asked().size(), 1);
        delegate->toggleStatus(nullptr);
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
    }

    void quitAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("quits");
        QTest::newRow("continue running") << "Continue running" << false;
        // Last: the application's event loop ends here.
        QTest::newRow("quit") << "Quit Ashvault" << true;
    }

    void quitAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, quits);
        auto delegate = launch();
        AlertAnswersForTesting answers({answer});
        // Quitting ends the application's own event loop: asked from inside it, the quit
        // (a posted event) ends it before the exit posted after the question does.
        constexpr int kNotQuit = 7;
        QObject notQuit; // gone with this case, so its posted exit cannot end a later loop
        QTimer::singleShot(0, delegate.get(), [&] {
            delegate->terminate(nullptr);
            QMetaObject::invokeMethod(
                &notQuit, [] { QCoreApplication::exit(kNotQuit); }, Qt::QueuedConnection);
        });
        const int ended = QCoreApplication::exec();
        QCOMPARE(ended == 0, quits);
        QCOMPARE(answers.asked().size(), 1);
        QCOMPARE(answers.asked().first().title, "Quit Ashvault?");
        QVERIFY(answers.asked().first().message.startsWith("Ashvault can only make backups"));
        QCOMPARE(answers.asked().first().buttons, QStringList({"Quit Ashvault", "Continue running"}));
    }
};

ASHVAULT_TEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
