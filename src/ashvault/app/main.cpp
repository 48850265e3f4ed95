#include "unixsignals.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/keys.h>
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

    // A termination request quits without asking; settings are written below.
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &app, [] { QCoreApplication::quit(); });

    registerEngineDefaults();
    new Lumakit;
    if (const QString name = lw->appName(); !name.isNull())
        Application::setApplicationName(name);
    lw_log_level(LogNotice, QStringLiteral("%@ %@ (%i) started"), lw->appName(), lw->appVersionString(), lw->appBuildNumber());

    // The engine lives as long as the process.
    auto *engine = new Ashvault(&app);

    const int status = Application::exec();
    // A copy under way is finished and recorded if it can be within a few seconds; one
    // that cannot leaves only a partial copy, which the next start removes.
    engine->finishWork(5000);
    userDefaults->synchronize();
    std::fflush(nullptr);
    // Background work may still be running: leave without tearing anything down under it.
    _exit(status);
}
