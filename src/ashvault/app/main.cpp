#include "unixsignals.h"

#include <lumakit/core/application.h>
#include <lumakit/core/lumakit.h>
#include <platform/userdefaults.h>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setQuitOnLastWindowClosed(false);

    // A termination request quits without asking; settings are written below.
    UnixSignals signals;
    QObject::connect(&signals, &UnixSignals::terminationRequested, &app, [] { QCoreApplication::quit(); });

    new Lumakit;
    if (const QString name = lw->appName(); !name.isNull())
        Application::setApplicationName(name);

    const int status = Application::exec();
    userDefaults->synchronize();
    return status;
}
