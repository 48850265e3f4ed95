// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "appdelegate.h"

#include "statusdisplay.h"
#include "traypresenter.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/keys.h>
#include <ashvault/engine/settings.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/diagnostics/crashlogwriter.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/network/networkserverlogging.h>
#include <lumakit/services/appmovedhandler.h>
#include <lumakit/services/interfacefiles.h>
#include <lumakit/services/loginitemmanager.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/nonmodalalert.h>
#include <lumakit/widgets/widgetalerts.h>
#include <platform/bundle.h>
#include <platform/desktopnotifications.h>
#include <platform/notificationcenter.h>
#include <platform/sleepwake.h>
#include <platform/standardfolders.h>
#include <platform/userdefaults.h>

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>

#include <cstdio>

namespace {
constexpr std::chrono::seconds kTrayAppearanceWait{5};
} // namespace

AppDelegate::AppDelegate(QObject *parent) : KTApplicationDelegate(parent) {}
AppDelegate::~AppDelegate() = default;

void AppDelegate::registerDefaults() { registerEngineDefaults(); }

void AppDelegate::applicationWillFinishLaunching()
{
    // The framework's and the engine's alerts are shown as windows.
    installWidgetAlertSink();
    // End-to-end tests of the real program answer its alerts ahead: button titles
    // separated by "|", an empty one pressing the default button.
    if (const QString answers = qEnvironmentVariable("ASHVAULT_TEST_ALERT_ANSWERS"); !answers.isEmpty()) {
        static AlertAnswersForTesting scripted;
        for (const QString &button : answers.split(QLatin1Char('|')))
            scripted.enqueue(AlertAnswersForTesting::Answer(button));
    }
    if (!lw)
        new Lumakit;
    CrashLogWriter::install();
    installServerLoggingTransport();
}

void AppDelegate::applicationDidFinishLaunching()
{
    build = makeString(QStringLiteral("%@ %i"), tr("Build:"), lw->appBuildNumber());
    version = makeString(QStringLiteral("%@ %@"), tr("Version:"), lw->appVersionString());

    loadInterfaceFile(QStringLiteral("StatusMenu"), this);

    visibilityManager = new VisibilityManager(this);
    visibilityManager->setStatusItemMenu(statusItemMenu);

    // Changing where the application shows itself brings the main window up again.
    notificationCenter->addObserver(kVisibilitySettingDidChangeNotificationKey, [self = QPointer(this)](const auto &) {
        dispatch_after_main(
            [self] {
                if (self)
                    self->openMainWindow(self);
            },
            1.0f);
    });

    loginItemManager = new LoginItemManager(this);
    loginItemManager->updateLaunchHelperPath();

    // Reports of crashes that went through this program's own code: its frames name the
    // executable ("ashvault(" in the backtrace) or the tray application's library (a
    // background thread's frames), besides the exceptions and delegate.
    checkAndReportCrashesContaining({QStringLiteral("[Value"), QStringLiteral("AppDele"),
                                     QStringLiteral("[NSException"), QStringLiteral("uncaught exception"),
                                     Bundle::name() + QLatin1Char('('),
                                     QStringLiteral("/lib") + Bundle::name() + QStringLiteral("_application.so")},
                                    infoString(kCrashReportEmailKey));
    increaseUsages(true, true);
    KTAppMovedHandler::startMoveObservation();
    // Before the engine arms its daily timer, which follows the machine's sleep.
    startSleepWakeNotifications();

    trashMachine = new Ashvault(this);
    trayPresenter = new TrayPresenter(trashMachine, this);
    trayPresenter->statusMenuItem = statusMenuItem;
    trayPresenter->backupsMenuItem = backupsMenuItem;
    trayPresenter->visibilityManager = visibilityManager;
    trayPresenter->progressWindow = [this]() -> QWidget * {
        return mainWindow && mainWindow->isVisible() ? mainWindow.data() : nullptr;
    };
    trayPresenter->openBackup = [this](const QString &record) { openBackup(record); };
    trayPresenter->showAllBackups = [this] { openBackup(QString()); };
    trayPresenter->refreshGUI();

    // A settings file that could not be read, with no good copy to fall back on: the
    // backups are found again in their folder, but the user's choices are back at their
    // defaults and must be looked at. Automatic backup stays on when there were backups
    // (the engine has seen to it).
    if (UserDefaults::standardUserDefaults()->recovery() == UserDefaults::Recovery::Reset)
        alert_nonmodal(lw->appName(),
                       Settings::backupStatus.isOn()
                           ? tr("Ashvault's settings could not be read and have been reset. The backups in its "
                                "folder are listed again, and your other settings are back at their defaults. "
                                "Automatic backup stays on: its folder holds backups, so it was on.")
                           : tr("Ashvault's settings could not be read and have been reset. The backups in its "
                                "folder are listed again, but automatic backup is off until you switch it on, and "
                                "your other settings are back at their defaults."),
                       tr("OK"));

    const bool firstStart = !Settings::firstStart.isOn();
    if (firstStart) {
        // The first window a new user sees says that automatic backup is off, with its switch.
        m_pageForCommands = 1;
        visibilityManager->setVisibilitySetting(2);
        visibilityManager->setVisibilityOption(1);
        Settings::firstStart.set(true);
    }

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
    });
    // The first start opens its own window, on the backups page.
    if (!firstStart)
        showWhenTheTrayCannot();
}

bool AppDelegate::trayIconShown() const
{
    return visibilityManager && visibilityManager->visibleInMenubar() && QSystemTrayIcon::isSystemTrayAvailable();
}

void AppDelegate::showWhenTheTrayCannot()
{
    if (!startedInBackground) {
        if (!trayIconShown())
            openMainWindow(this);
        return;
    }
    if (Settings::backgroundStartExplained.isOn())
        return;
    // At login the panel and its tray may come up after this: they get a moment first.
    QTimer::singleShot(kTrayAppearanceWait, this, [this] {
        if (trayIconShown() || Settings::backgroundStartExplained.isOn())
            return;
        Settings::backgroundStartExplained.set(true);
        DesktopNotifications::show(
            tr("Ashvault is running in the background"),
            tr("It keeps backing up your Trash. This desktop has no system tray for its icon: to open Ashvault, "
               "start it from your applications menu."),
            {{tr("Open"), [self = QPointer(this)] {
                  if (self)
                      self->openMainWindow(self);
              }}});
    });
}

void AppDelegate::applicationDidBecomeActive() { notificationCenter->post(kBackupStatusChangedKey); }

bool AppDelegate::applicationShouldHandleReopen(bool)
{
    if (visibilityManager)
        visibilityManager->handleAppReopen();
    openMainWindow(this);
    return false;
}

void AppDelegate::increaseUsages(bool count, bool allowNow)
{
    increaseUsagesBy(
        count ? 1 : 0, 10, 20,
        // The framework fills in [APPNAME] and [USAGES_ASKREVIEW].
        tr("You've now used [APPNAME] to successfully perform [USAGES_ASKREVIEW] operations on your data."), allowNow,
        false);
}

void AppDelegate::terminate(QObject *sender)
{
    const int answer = alert(tr("Quit Ashvault?"),
                             tr("Ashvault can only make backups of your Trash while it is running! If "
                                "you quit Ashvault, no more backups will be performed. Are you sure you "
                                "want to quit Ashvault?"),
                             tr("Quit Ashvault"), tr("Continue running"));
    if (answer == AlertFirstButton)
        KTApplicationDelegate::terminate(sender);
}

void AppDelegate::openBackupFolder(QObject *)
{
    if (trayPresenter)
        trayPresenter->openBackupFolder();
}

void AppDelegate::deleteAllBackups(QObject *)
{
    if (trayPresenter)
        trayPresenter->deleteAllBackups();
}

void AppDelegate::toggleStatus(QObject *)
{
    const bool switchingOn = !Settings::backupStatus.isOn();
    Ashvault::toggleStatus();
    if (!switchingOn || Settings::backupStatus.isOn())
        return;
    // Refused by a health check: the menu item alone would change nothing visibly.
    alert_apptitled(StatusDisplay::current().reason(), QStringLiteral("OK"));
}

void AppDelegate::applicationWillTerminate()
{
    // A copy under way is finished and recorded if it can be within a few seconds; one
    // that cannot leaves only a partial copy, which the next start removes.
    if (trashMachine)
        trashMachine->finishWork(5000);
    userDefaults->synchronize();
    std::fflush(nullptr);
}
