// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "unixsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// At file scope because a signal handler is given no object: it writes each signal's number to end
// 1, and readSignal drains end 0 in the event loop.
int g_pipe[2] = {-1, -1};

void handleSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}
} // namespace

UnixSignals::UnixSignals(QObject *parent) : QObject(parent)
{
    // Non-blocking, so a full pipe cannot stall the handler and readSignal's loop ends once the
    // pipe is empty.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when the pipe is there to write to.
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}

UnixSignals::~UnixSignals()
{
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        std::signal(number, SIG_DFL);
}

void UnixSignals::readSignal()
{
    unsigned char byte = 0;
    while (read(g_pipe[0], &byte, 1) == 1)
        Q_EMIT terminationRequested(int(byte));
}
