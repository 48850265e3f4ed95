#include "appdelegate.h"
#include "statusmenulayout.h"
#include "unixsignals.h"
#include "windowlayouts.h"

#include <lumakit/core/application.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <platform/singleinstance.h>
#include <platform/standardfolders.h>

#include <QMainWindow>

#include <chrono>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    // First of all: one instance per user and home. A second start hands its re-open
    // to the running one (which brings its window up) and leaves.
    SingleInstance instance(StandardFolders::configHome());
    const SingleInstance::Lock lock = instance.lock();
    if (lock == SingleInstance::Lock::HeldElsewhere) {
        if (!instance.handOver(std::chrono::seconds(5)))
            std::fprintf(stderr, "Ashvault is already running, but did not answer.\n");
        return 0;
    }

    Application app(argc, argv);
    Application::setQuitOnLastWindowClosed(false);
    if (lock == SingleInstance::Lock::Acquired)
        instance.listen();

    // A termination request quits without asking; settings are written below.
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &app,
                     [] { QCoreApplication::quit(); });

    AppDelegate::registerDefaults();
    registerStatusMenuInterface();
    registerWindowInterfaces();

    AppDelegate delegate;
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
    Application::setWindowIcon(QIcon(QStringLiteral(":/icons/AppIcon.svg")));
    lw_log_level(LogNotice, QStringLiteral("%@ %@ (%i) started"), lw->appName(), lw->appVersionString(),
                 lw->appBuildNumber());
    delegate.applicationDidFinishLaunching();
    launched = true;
    if (reopenWaiting)
        reopen();

    const int status = Application::exec();
    instance.close();
    delegate.applicationWillTerminate();
    // Background work may still be running: leave without tearing anything down under it.
    _exit(status);
}
