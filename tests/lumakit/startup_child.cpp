// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Starts the framework's core object the way the application does, answering every
// alert with its default button and printing what it saw, for tst_lumakit.
#include "widgetsupport.h"

#include <lumakit/core/lumakit.h>
#include <lumakit/widgets/application.h>
#include <platform/userdefaults.h>

#include <QTimer>

#include <cstdio>
#include <stdexcept>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    ModalAnswerer answerer;
    for (int i = 0; i < 4; ++i)
        answerer.enqueue(QString());
    answerer.beforeAnswer = [&](QWidget *) {
        // One line per alert, line breaks escaped.
        std::printf(
            "ALERT %s\n",
            QString(answerer.seen().constLast()).replace(QLatin1Char('\n'), QLatin1String("\\n")).toUtf8().constData());
        std::fflush(stdout);
    };

    new Lumakit;

    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("throw")) {
        QTimer::singleShot(0, &app, [] { throw std::runtime_error("broken on purpose"); });
        return Application::exec();
    }
    std::printf("SUPPURL %s\n", lw->suppURL().toLocalFile().toUtf8().constData());
    std::printf("BUILD %d\n", lw->appBuildNumber());
    std::printf("STARTED\n");
    userDefaults->synchronize();
    return 0;
}
