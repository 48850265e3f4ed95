// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "headless.h"

#include "commandline.h"
#include "commands.h"
#include "unixsignals.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <platform/translations.h>
#include <lumakit/network/networkserverlogging.h>
#include <platform/singleinstance.h>
#include <platform/standardfolders.h>
#include <platform/userdefaults.h>

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int runHeadless(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    installTranslations();
    SingleInstance instance(StandardFolders::configHome());
    // A command running on its own holds the lock for a moment: it is waited for.
    if (instance.lockOrFindHolder(std::chrono::seconds(30)) == SingleInstance::Lock::HeldElsewhere) {
        printLine(stderr, QT_TRANSLATE_NOOP("CommandLine", "ashvault: Ashvault is already running for this user."));
        return 1;
    }
    instance.listen();
    QObject::connect(&instance, &SingleInstance::requestReceived, &app, &answerRequest);
    // No window to bring up: a start without a command has nothing to be handed.
    QObject::connect(&instance, &SingleInstance::reopenRequested, &app,
                     [] { lw_log_level(LogNotice, QStringLiteral("running without a desktop: nothing to show")); });

    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &app, [] { QCoreApplication::quit(); });

    registerEngineDefaults();
    // With no alert sink installed, the engine's questions are logged and take their first answer.
    if (!lw)
        new Lumakit;
    // A configured report server gets the daily pings as from the tray application.
    installServerLoggingTransport();
    if (const QString name = lw->appName(); !name.isNull())
        QCoreApplication::setApplicationName(name);
    lw_log_level(LogNotice, QStringLiteral("%@ %@ (%i) started without a desktop"), lw->appName(),
                 lw->appVersionString(), lw->appBuildNumber());
    auto *engine = new Ashvault(&app);

    const int status = QCoreApplication::exec();
    instance.close();
    // A copy under way is finished and recorded if it can be within a few seconds.
    engine->finishWork(5000);
    userDefaults->synchronize();
    std::fflush(nullptr);
    // Background work may still be running: leave without tearing anything down under it.
    lw_log_flush();
    _exit(status);
}
