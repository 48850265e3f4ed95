#include "appdelegate.h"
#include "statusmenu.h"
#include "unixsignals.h"
#include "windowlayouts.h"

#include <ashvault/engine/ashvault.h>
#include <lumakit/core/application.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <platform/userdefaults.h>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setQuitOnLastWindowClosed(false);

    // A second start hands over to the running one, which brings its window up.
    if (AppDelegate::handOverToRunningInstance())
        return 0;

    // A termination request quits without asking; settings are written below.
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &app, [] { QCoreApplication::quit(); });

    AppDelegate::registerDefaults();
    registerStatusMenuInterface();
    registerWindowInterfaces();

    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    if (const QString name = lw->appName(); !name.isNull())
        Application::setApplicationName(name);
    Application::setWindowIcon(QIcon(QStringLiteral(":/icons/AppIcon.svg")));
    lw_log_level(LogNotice, QStringLiteral("%@ %@ (%i) started"), lw->appName(), lw->appVersionString(),
                 lw->appBuildNumber());
    delegate.applicationDidFinishLaunching();

    const int status = Application::exec();
    // A copy under way is finished and recorded if it can be within a few seconds; one
    // that cannot leaves only a partial copy, which the next start removes.
    if (delegate.trashMachine)
        delegate.trashMachine->finishWork(5000);
    userDefaults->synchronize();
    std::fflush(nullptr);
    // Background work may still be running: leave without tearing anything down under it.
    _exit(status);
}
