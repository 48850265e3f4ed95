// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The launch helper: the program the login autostart entry starts, and the one a
// running application hands its process id to when it must start again.
//
//   HELPER          started at login: starts the application in the background
//   HELPER PID      waits until process PID has ended, then starts the application
//
// The application is bin/NAME of the install tree the helper itself lies in
// (libexec/NAME/HELPER), so a moved tree starts its own copy. The helper becomes the
// application (exec), so nothing of it is left running.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr const char *kIdentifier = LAUNCH_HELPER_IDENTIFIER;
// A process that does not end within this time is not going to; the application is
// then not started beside it (it would only hand itself over to the old one).
constexpr auto kLongestWait = std::chrono::minutes(2);

void complain(const std::string &what) { std::fprintf(stderr, "%s: %s\n", kIdentifier, what.c_str()); }

std::string applicationPath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0)
        return {};
    std::string path(buffer, size_t(length));
    // libexec/NAME/HELPER → the tree's root.
    for (int level = 0; level < 3; ++level) {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return {};
        path.resize(slash);
    }
    return path + "/bin/" + BUNDLE_NAME;
}

// The whole argument as a process id, or 0.
pid_t parsePid(const char *text)
{
    if (!*text)
        return 0;
    long long value = 0;
    for (const char *c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        value = value * 10 + (*c - '0');
        if (value > INT_MAX)
            return 0;
    }
    return value > 1 ? pid_t(value) : 0;
}

bool processExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// True once the process has ended, false when the wait gave up.
bool waitForExit(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    // A pidfd becomes readable when the process ends, and cannot mistake a later
    // process that reuses the number for it.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        if (errno == ESRCH)
            return true;
        // A kernel without pidfds: asked by number, a few times a second.
        while (std::chrono::steady_clock::now() < deadline) {
            if (!processExists(pid))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{pidfd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, 1000);
        if (ready > 0) {
            ::close(pidfd);
            return true;
        }
        if (ready < 0 && errno != EINTR)
            break;
    }
    ::close(pidfd);
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2) {
        complain("usage: launch helper [process id]");
        return 2;
    }
    if (argc == 2) {
        const pid_t pid = parsePid(argv[1]);
        if (pid == 0) {
            complain(std::string("not a process id: ") + argv[1]);
            return 2;
        }
        if (!waitForExit(pid)) {
            complain("process " + std::to_string(pid) + " did not end; not starting the application");
            return 1;
        }
    }
    const std::string app = applicationPath();
    if (app.empty()) {
        complain("cannot find its own place");
        return 1;
    }
    // At login the application stays in the background; a restart is the user's own start.
    char background[] = "--background";
    char *const arguments[] = {const_cast<char *>(app.c_str()), argc == 1 ? background : nullptr, nullptr};
    ::execv(app.c_str(), arguments);
    complain("cannot start " + app + ": " + std::strerror(errno));
    return 1;
}
