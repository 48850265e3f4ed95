// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>

// What a start is asked to do, read before any application object exists, so the
// answers work without a display: --help and --version print and leave (status 0); an
// unknown option or word names itself on standard error and leaves with status 2.
// Qt's own options (-platform, -style, …) are let through for the application object.
struct Invocation
{
    enum class Kind {
        Exit,        // answered already: leave with `status`
        Application, // the tray application
        Headless,    // the engine alone (--headless)
        Command,     // a command (list, status, restore, put-back): `command` holds it and its arguments
    };
    Kind kind = Kind::Application;
    int status = 0;
    QList<QByteArray> command;
};

Invocation readCommandLine(int argc, char **argv);

// A line for the user on `stream` in their language, also before any application object
// exists: `text` is marked with QT_TRANSLATE_NOOP("CommandLine", …), its %1 filled with
// `argument` when there is one.
void printLine(std::FILE *stream, const char *text, const QString &argument = {});
