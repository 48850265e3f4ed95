// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Writes a crash report when the process dies of a fatal signal (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT, SIGTRAP) or of an uncaught exception, into the user's crash
// folder, named "<app name>_<UTC date and time>_<pid>.crash". The report holds the
// application's identity, version and build, the signal, and a "Crashed Thread"
// section with the backtrace of the crashing thread, symbolised from the dynamic symbol
// table (the executable exports its symbols for this). The next start offers it.
//
// The signal handler uses async-signal-safe calls only: everything but the time, the
// signal and the frames is formatted at install time. backtrace() is not promised to
// be safe, but the risk lies in its first call loading the unwinder, which install()
// makes. The handler then restores the default action and raises the signal again, so
// the process still ends as it would have.
namespace CrashLogWriter {
// Installs the handlers (again, when called again: the identity is read afresh). The
// previous terminate handler runs after the report is written.
void install();
// $XDG_STATE_HOME/DiagnosticReports, where reports are written.
QString userCrashFolder();
// /var/crash: the system's reports.
QString systemCrashFolder();
} // namespace CrashLogWriter
