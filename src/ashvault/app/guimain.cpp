// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tray application, loaded by the ashvault executable when it is started without a
// command (see main.cpp): everything that needs a display lives on this side.
#include "appdelegate.h"
#include "desktopnotifier.h"
#include "emptyingundorunner.h"
#include "emptyingbar.h"
#include "statusmenulayout.h"
#include "traylessfallback.h"
#include "windowlayouts.h"

#include <ashvault/cli/commandline.h>
#include <ashvault/cli/commands.h>
#include <ashvault/cli/unixsignals.h>

#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <platform/translations.h>
#include <lumakit/widgets/application.h>
#include <platform/desktopnotifications.h>
#include <platform/singleinstance.h>
#include <platform/standardfolders.h>

#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <unistd.h>

namespace {
constexpr std::chrono::seconds kLockWait{30};

constexpr char kNoDisplay[] = QT_TRANSLATE_NOOP(
    "CommandLine", "ashvault: no display: use `ashvault --headless` or the command line (ashvault --help)");

// A platform named on the command line or in the environment (offscreen, say) needs no display.
bool platformChosen(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0 ||
            std::strcmp(argv[i], "--platform") == 0 || std::strncmp(argv[i], "--platform=", 11) == 0)
            return true;
    return false;
}

// While the application object is made: Qt ends a start whose display does not answer with
// a fatal message and abort(), a core dump that tells a user nothing. Its platform warnings
// are held back and the fatal message becomes one clear line and exit status 1.
QtMessageHandler g_previousHandler = nullptr;
QList<std::tuple<QtMsgType, QString, QString>> g_heldMessages;
void startupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // Said as written: the application object is being made and cannot look texts up yet.
        std::fprintf(stderr, "%s\n", kNoDisplay);
        _exit(1);
    }
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) {
        g_heldMessages.append({type, QString::fromUtf8(context.category), message});
        return;
    }
    g_previousHandler(type, context, message);
}
} // namespace

extern "C" __attribute__((visibility("default"))) int ashvault_application_main(int argc, char **argv)
{
    if (!platformChosen(argc, argv) && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        printLine(stderr, kNoDisplay);
        return 1;
    }
    bool background = false;
    for (int i = 1; i < argc; ++i)
        background = background || std::strcmp(argv[i], "--background") == 0;
    // One instance per user and home. A second start hands its re-open
    // to the running one (which brings its window up) and leaves; one at login, already
    // running, leaves without a window.
    SingleInstance instance(StandardFolders::configHome());
    // A command running on its own holds the lock for a moment: it is waited for.
    const SingleInstance::Lock lock = instance.lockOrFindHolder(kLockWait);
    if (lock == SingleInstance::Lock::HeldElsewhere && background)
        return 0;
    if (lock == SingleInstance::Lock::HeldElsewhere) {
        if (!instance.handOver(std::chrono::seconds(5)))
            printLine(stderr, QT_TRANSLATE_NOOP("CommandLine", "Ashvault is already running, but did not answer."));
        return 0;
    }

    // The help's web view shares OpenGL contexts; this has to be said before the
    // application exists, and costs nothing when the help is never opened.
    Application::setAttribute(Qt::AA_ShareOpenGLContexts);
    g_previousHandler = qInstallMessageHandler(startupMessageHandler);
    Application app(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    for (const auto &[type, category, message] : std::as_const(g_heldMessages))
        g_previousHandler(type, QMessageLogContext(nullptr, 0, nullptr, category.toUtf8().constData()), message);
    g_heldMessages.clear();
    installTranslations();
    Application::setQuitOnLastWindowClosed(false);
    // Names the launcher (and so the window class and taskbar grouping) on every desktop.
    Application::setDesktopFileName(QStringLiteral(ASHVAULT_BUNDLE_IDENTIFIER));
    if (lock == SingleInstance::Lock::Acquired)
        instance.listen();
    // Commands of other starts (ashvault restore …) are carried out here, the records' one writer.
    QObject::connect(&instance, &SingleInstance::requestReceived, &app, &answerRequest);

    // A termination request quits without asking; settings are written below.
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &app, [] { QCoreApplication::quit(); });

    AppDelegate::registerDefaults();
    registerStatusMenuInterface();
    registerWindowInterfaces();

    AppDelegate delegate;
    delegate.startedInBackground = background;
    // Re-opens that arrive while the launch is still under way are answered after it.
    bool launched = false;
    bool reopenWaiting = false;
    const auto reopen = [&delegate] {
        delegate.applicationShouldHandleReopen(delegate.mainWindow && delegate.mainWindow->isVisible());
    };
    QObject::connect(&instance, &SingleInstance::reopenRequested, &app, [&] {
        if (launched)
            reopen();
        else
            reopenWaiting = true;
    });

    delegate.applicationWillFinishLaunching();
    if (const QString name = lw->appName(); !name.isNull())
        Application::setApplicationName(name);
    // Before the engine starts, so what its first checks and pass find is told too.
    DesktopNotifications::setApplication(Application::applicationName(), QStringLiteral(ASHVAULT_BUNDLE_IDENTIFIER),
                                         QStringLiteral(ASHVAULT_BUNDLE_IDENTIFIER));
    DesktopNotifier notifier;
    notifier.showEmptying = [&delegate](const QDateTime &emptyingDate) {
        delegate.openMainWindow();
        if (EmptyingBar *bar = delegate.mainWindow ? delegate.mainWindow->findChild<EmptyingBar *>() : nullptr)
            bar->showEmptying(emptyingDate);
    };
    EmptyingUndoRunner::instance().progressWindow = [&delegate]() -> QWidget * {
        return delegate.mainWindow && delegate.mainWindow->isVisible() ? delegate.mainWindow.data() : nullptr;
    };
    TraylessFallback traylessFallback(&delegate);
    Application::setWindowIcon(
        QIcon::fromTheme(QStringLiteral(ASHVAULT_BUNDLE_IDENTIFIER), QIcon(QStringLiteral(":/icons/AppIcon.svg"))));
    lw_log_level(LogNotice, QStringLiteral("%@ %@ (%i) started"), lw->appName(), lw->appVersionString(),
                 lw->appBuildNumber());
    delegate.applicationDidFinishLaunching();
    launched = true;
    if (reopenWaiting)
        reopen();
    QTimer::singleShot(0, &app, &prepareForFirstWindow);

    const int status = Application::exec();
    instance.close();
    delegate.applicationWillTerminate();
    // Background work may still be running: leave without tearing anything down under it.
    lw_log_flush();
    _exit(status);
}
