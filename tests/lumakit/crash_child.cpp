// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Installs the crash-report writer and dies the way the first argument says, so the
// tests can read the report it leaves: "segv" in a function of its own, "throw" with
// an uncaught exception.
#include <lumakit/core/lumakit.h>
#include <lumakit/diagnostics/crashlogwriter.h>

#include <QCoreApplication>

#include <cstring>
#include <stdexcept>

// Exported (the executable's symbols are), so the backtrace can name it.
extern "C" __attribute__((noinline)) void crashInNamedFunction(volatile int *target) { *target = 1; }

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    new Lumakit;
    CrashLogWriter::install();
    if (argc > 1 && std::strcmp(argv[1], "throw") == 0)
        throw std::runtime_error("the disk went away");
    crashInNamedFunction(nullptr);
    return 0;
}
