#include "testmain.h"
#include "widgetsupport.h"

#include <ashvault/app/appdelegate.h>
#include <ashvault/app/traypresenter.h>
#include <ashvault/app/statusmenulayout.h>
#include <ashvault/app/windowlayouts.h>
#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/services/visibilitymanager.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/userdefaults.h>

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>

// The delegate's launch in this process: first launch, later launches, activation,
// re-open and the quit confirmation.
class TestAppDelegate : public QObject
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

    void firstLaunchOpensTheMainWindowAndLaterOnesDoNot()
    {
        auto delegate = launch();
        QVERIFY(delegate->statusItemMenu);
        QVERIFY(delegate->trashMachine);
        QVERIFY(delegate->trayPresenter);
        QCOMPARE(delegate->trayPresenter->visibilityManager.data(), delegate->visibilityManager);
        QCOMPARE(defaultInt(kFirstStartKey), 1);
        QCOMPARE(defaultInt("KTVisibilityManagerValue"), 2);
        QCOMPARE(defaultInt("KTVisibilityManagerOptionValue"), 1);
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

        // A later launch opens nothing by itself.
        QPointer<QMainWindow> window;
        {
            auto later = launch();
            QTest::qWait(1500);
            QVERIFY(!later->mainWindow);
        }
    }

    void activationAndReopen()
    {
        auto delegate = launch();
        QTest::qWait(1500);
        if (delegate->mainWindow)
            delegate->mainWindow->close();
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
        ModalAnswerer answerer({"OK"});
        delegate->toggleStatus(nullptr); // the tray's "Turn Backups On"
        QFile::remove(trash);
        QVERIFY(StandardFolders::ensureTrashFolders());
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY2(answerer.seen().first().endsWith(
                     "|Backup cannot be enabled because Ashvault has no permission to read the Trash."),
                 qPrintable(answerer.seen().first()));

        // Switched on where it can be: no question.
        delegate->toggleStatus(nullptr);
        QCOMPARE(defaultInt(kBackupStatusKey), 1);
        QCOMPARE(answerer.seen().size(), 1);
        delegate->toggleStatus(nullptr);
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
    }

    void quitAsksFirst()
    {
        auto delegate = launch();
        bool quitting = false;
        connect(qApp, &QCoreApplication::aboutToQuit, this, [&] { quitting = true; });
        ModalAnswerer answerer({"Continue running"});
        delegate->terminate(nullptr);
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().contains("|Quit Ashvault?|Ashvault can only make backups"));
        QTest::qWait(100);
        QVERIFY(!quitting);
    }
};

ASHVAULT_TEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
