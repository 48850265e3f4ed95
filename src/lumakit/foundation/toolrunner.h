// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QProcess;

// Runs a command-line tool and answers what it printed. The command list holds the
// tool's path, then its arguments, each passed to the tool exactly as given: there
// is never a shell in between. The standard input, environment and working folder
// are the application's own.
//
// Every form blocks the calling thread until both of the tool's output streams have
// ended and the tool has ended, with no time limit of its own. Output is decoded
// with the detecting decoder (string() in textcodec.h), so output that is not UTF-8
// still arrives as text. nullopt when the tool cannot be started (logged); a tool
// that prints nothing gives the empty text. A non-zero exit status is no failure.
// Runs on different threads share nothing.

// Standard output and standard error, each whole, one after the other in the order
// in which they ended (which one comes first is not promised).
std::optional<QString> runAsTask(const QStringList &command);
// The same, storing the tool's exit status through `status` when given and readable
// (the signal number when a signal ended it); otherwise *status is left as it was.
std::optional<QString> runAsTaskWithTerminationStatus(const QStringList &command, qint64 *status);

// Called with each piece of output as it is read; nullopt for a piece that could not
// be decoded. Runs on the thread that called the runner.
using TaskProgressBlock = std::function<void(const std::optional<QString> &piece)>;
// Standard output and standard error through one pipe, so the text keeps the order in
// which the tool wrote; each piece goes to the callback as it arrives. A UTF-8
// character split between two reads is kept whole.
std::optional<QString> runAsTaskWithProgressBlock(const QStringList &command, const TaskProgressBlock &progress);
std::optional<QString> runAsTaskWithProgressBlock(const QStringList &command, const TaskProgressBlock &progress,
                                                  qint64 *status);

// Waits for the running process at most `seconds`, then asks it to terminate
// (SIGTERM), again every 0.05 seconds until it has gone. True when it had to be asked;
// false when it ended in time or was not running.
bool waitUntilExitWithTimeout(QProcess &process, double seconds);
