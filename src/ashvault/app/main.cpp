// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The ashvault executable links Qt Core and the engine only: the commands and the
// headless mode run without loading the GUI libraries, so they work on a machine
// without a display. The tray application is a module of its own, loaded here.
#include <ashvault/cli/commandline.h>
#include <ashvault/cli/commands.h>
#include <ashvault/cli/headless.h>
#include <platform/translations.h>
#include <platform/bundle.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <dlfcn.h>

namespace {
int runApplication(int argc, char **argv)
{
    const QByteArray path =
        QFile::encodeName(Bundle::mainBundle().privateFrameworksPath() + QStringLiteral("/" ASHVAULT_GUI_MODULE));
    void *module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    using Entry = int (*)(int, char **);
    const auto entry = module ? reinterpret_cast<Entry>(dlsym(module, "ashvault_application_main")) : nullptr;
    if (!entry) {
        printLine(
            stderr,
            QT_TRANSLATE_NOOP("CommandLine",
                              "ashvault: cannot load the application (%1); the commands and --headless still work."),
            QString::fromLocal8Bit(dlerror()));
        return 1;
    }
    return entry(argc, argv);
}
} // namespace

int main(int argc, char **argv)
{
    const Invocation invocation = readCommandLine(argc, argv);
    switch (invocation.kind) {
    case Invocation::Kind::Exit:
        return invocation.status;
    case Invocation::Kind::Command: {
        QCoreApplication app(argc, argv);
        installTranslations();
        return runCommandLine(invocation.command);
    }
    case Invocation::Kind::Headless:
        return runHeadless(argc, argv);
    case Invocation::Kind::Application:
        break;
    }
    return runApplication(argc, argv);
}
