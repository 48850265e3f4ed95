// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "toolrunner.h"

#include "fileoperations.h"
#include "textcodec.h"

#include "foundationlog.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The kernel limits the size of a new process's arguments; from this many UTF-16
// units on, a launch is likely to fail, and the log says so beforehand.
constexpr qsizetype kArgumentSizeWarning = 200001;

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The command list joined with spaces; empty (not "(null)") for an empty list.
QString commandText(const QStringList &command)
{
    return command.isEmpty() ? QString(QLatin1String("")) : command.join(QLatin1Char(' '));
}

// A pipe whose ends are close-on-exec (so no tool started meanwhile on another thread
// inherits them and holds the stream open) and clear of 0–2 (so the child's dup2 onto
// its standard streams cannot clobber one end with the other).
bool makePipe(FileDescriptor &readEnd, FileDescriptor &writeEnd, int *error)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = errno;
        return false;
    }
    for (int &fd : fds) {
        if (fd > 2)
            continue;
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        fd = moved;
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    if (fds[0] < 0 || fds[1] < 0) {
        *error = EMFILE;
        return false;
    }
    return true;
}

// Starts the tool with its standard output on outFd and standard error on errFd.
// Answers 0 or the error that refused the launch (*reason says it in words).
int spawnTool(const QStringList &command, int outFd, int errFd, pid_t *pid, QString *reason)
{
    if (command.isEmpty()) {
        *reason = QStringLiteral("the command list is empty");
        return EINVAL;
    }
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(command.size()));
    for (const QString &element : command) {
        // A NUL would silently cut the element short: the tool would get other input.
        if (element.contains(QChar(u'\0'))) {
            *reason = QStringLiteral("an element of the command list contains a NUL character");
            return EINVAL;
        }
        encoded.push_back(QFile::encodeName(element));
    }
    std::vector<char *> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray &element : encoded)
        argv.push_back(element.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);

    // The tool starts with no blocked signals and no ignored ones, whatever the
    // application has set up for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const int error = posix_spawn(pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        *reason = errorText(error);
    return error;
}

// Reads what is there; false at the end of the stream (or on a read error, which
// ends it just as well).
bool readAvailable(int fd, QByteArray *into)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into->append(buffer, qsizetype(got));
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// Reaps the tool and, when asked for, stores its status.
void finishTool(pid_t pid, const QStringList &command, qint64 *status)
{
    int raw = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid, &raw, 0);
    } while (reaped < 0 && errno == EINTR);
    if (!status)
        return;
    if (reaped != pid) {
        foundationLog(LogError, QStringLiteral("Error: got exception %@ while trying to get terminationStatus %@"),
                      errorText(errno), commandText(command));
        return;
    }
    const qint32 code = WIFEXITED(raw) ? qint32(WEXITSTATUS(raw)) : WIFSIGNALED(raw) ? qint32(WTERMSIG(raw)) : -1;
    *status = qint64(code);
}

void logLaunchFailure(const QString &reason, const QStringList &command)
{
    foundationLog(LogError, QStringLiteral("Error: got exception %@ while trying to perform task %@"), reason,
                  commandText(command));
}

// The longest prefix that does not end inside a UTF-8 character.
qsizetype completeUTF8Prefix(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(n - back));
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const qsizetype needed = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        return needed > back ? n - back : n;
    }
    return n;
}

} // namespace

std::optional<QString> runAsTask(const QStringList &command)
{
    return runAsTaskWithTerminationStatus(command, nullptr);
}

std::optional<QString> runAsTaskWithTerminationStatus(const QStringList &command, qint64 *status)
{
    FileDescriptor outRead, outWrite, errRead, errWrite;
    int pipeError = 0;
    if (!makePipe(outRead, outWrite, &pipeError) || !makePipe(errRead, errWrite, &pipeError)) {
        logLaunchFailure(errorText(pipeError), command);
        return std::nullopt;
    }

    qsizetype argumentSize = 0;
    for (qsizetype i = 1; i < command.size(); ++i)
        argumentSize += command.at(i).size();
    if (argumentSize >= kArgumentSizeWarning)
        foundationLog(LogError,
                      QStringLiteral("Error: task argument size approaching or above limit, spawn will fail"));

    pid_t pid = -1;
    QString reason;
    if (spawnTool(command, outWrite.get(), errWrite.get(), &pid, &reason) != 0) {
        logLaunchFailure(reason, command);
        return std::nullopt;
    }
    // Only the tool holds the writing ends now, so each stream ends when it is done.
    outWrite.reset();
    errWrite.reset();

    // Each stream is collected whole and decoded when it ends, so a character is never
    // split; both are read by this thread, so appending needs no lock.
    QString output(QLatin1String(""));
    struct Stream
    {
        FileDescriptor *fd;
        QByteArray bytes;
        bool open = true;
    };
    Stream streams[2] = {{&outRead, {}}, {&errRead, {}}};
    while (streams[0].open || streams[1].open) {
        pollfd fds[2];
        nfds_t count = 0;
        Stream *polled[2];
        for (Stream &stream : streams) {
            if (!stream.open)
                continue;
            fds[count] = pollfd{stream.fd->get(), POLLIN, 0};
            polled[count++] = &stream;
        }
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            break; // cannot happen with valid descriptors; do not spin
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            Stream &stream = *polled[i];
            if (readAvailable(stream.fd->get(), &stream.bytes))
                continue;
            stream.open = false;
            if (!stream.bytes.isEmpty()) {
                if (const std::optional<QString> text = string(stream.bytes))
                    output += *text;
                stream.bytes.clear();
            }
            stream.fd->reset();
        }
    }

    finishTool(pid, command, status);
    return output;
}

std::optional<QString> runAsTaskWithProgressBlock(const QStringList &command, const TaskProgressBlock &progress)
{
    return runAsTaskWithProgressBlock(command, progress, nullptr);
}

std::optional<QString> runAsTaskWithProgressBlock(const QStringList &command, const TaskProgressBlock &progress,
                                                  qint64 *status)
{
    FileDescriptor readEnd, writeEnd;
    int pipeError = 0;
    if (!makePipe(readEnd, writeEnd, &pipeError)) {
        logLaunchFailure(errorText(pipeError), command);
        return std::nullopt;
    }
    pid_t pid = -1;
    QString reason;
    if (spawnTool(command, writeEnd.get(), writeEnd.get(), &pid, &reason) != 0) {
        logLaunchFailure(reason, command);
        return std::nullopt;
    }
    writeEnd.reset();

    QString output(QLatin1String(""));
    const auto deliver = [&](const QByteArray &piece) {
        const std::optional<QString> text = string(piece);
        if (text)
            output += *text;
        if (progress)
            progress(text);
    };
    QByteArray pending;
    while (readAvailable(readEnd.get(), &pending)) {
        const qsizetype complete = completeUTF8Prefix(pending);
        if (complete == 0)
            continue;
        deliver(pending.left(complete));
        pending.remove(0, complete);
    }
    if (!pending.isEmpty())
        deliver(pending);

    finishTool(pid, command, status);
    return output;
}

bool waitUntilExitWithTimeout(QProcess &process, double seconds)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = seconds > 0 ? qint64(std::ceil(std::min(seconds, 1e12) * 1000)) : 0;

    // Picks up an end that has happened but not been noticed yet, without waiting.
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(0);
    if (process.state() == QProcess::NotRunning)
        return false;

    bool terminated = false;
    for (;;) {
        if (clock.elapsed() >= limit) {
            process.terminate();
            terminated = true;
        }
        // The 0.05-second pause, cut short when the process ends.
        process.waitForFinished(50);
        if (process.state() == QProcess::NotRunning)
            return terminated;
    }
}
