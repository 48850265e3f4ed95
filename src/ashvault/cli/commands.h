// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>

class InstanceRequest;

// The commands of `ashvault COMMAND …` on the engine: list, status, restore, put-back.
// GUI-free and synchronous: a command-line process runs one where it stands (holding
// the instance lock), the running instance on its background queue when a start hands
// it one over the instance socket, so the records have one writer at a time.
//
// PATTERN is a shell wildcard (fnmatch(3) without flags: "*" matches "/" too), matched
// against the bytes of a backup's original name, its original path and its backup name;
// a backup matches when any of them does.

// Where a command's words go and what it may assume of the asker.
struct CommandContext
{
    std::function<void(const QByteArray &)> out;
    std::function<void(const QByteArray &)> err;
    bool colour = false;      // standard output is a terminal that takes colours
    QByteArray workingFolder; // the asker's, for relative paths
    qint64 instancePid = 0;   // the running instance carrying the command out; 0: none runs
};

bool isCommand(const QByteArray &word);

// Runs `arguments` (the command word first); returns the exit status: 0 done, 1 nothing
// matched or something was not done, 2 a usage error.
int runCommand(const QList<QByteArray> &arguments, const CommandContext &context);

// A command-line process: has the running instance carry the command out, or, with none
// running, takes the instance lock and runs it here. Writes to standard output and error.
int runCommandLine(const QList<QByteArray> &arguments);

// The running instance: carries out a command another start handed over, in the background.
void answerRequest(const std::shared_ptr<InstanceRequest> &request);
