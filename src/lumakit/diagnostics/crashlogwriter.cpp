// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crashlogwriter.h"

#include <lumakit/core/lumakit.h>
#include <platform/bundle.h>
#include <platform/standardfolders.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {
// Prepares crash reporting while the process is healthy, then writes one report file as it dies.
// install() formats the folder, the start of the file name and the report's header into global
// buffers, then hooks the fatal signals and the terminate handler. Both ways in, onFatalSignal and
// onTerminate, lead to writeReport, which adds the time, the thread and the frames to what was
// prepared. So install() has to run before anything can be reported, and whatever writeReport
// calls must be usable inside a signal handler.
constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kMaxFrames = 128;

// Formatted at install time; the handler only reads them.
char g_folder[4096];
char g_namePrefix[512];
char g_header[4096];
std::terminate_handler g_previousTerminate = nullptr;
// Set by the first report and never cleared, so one process writes at most one.
std::atomic<bool> g_writing{false};

// Cuts the text to size - 1 bytes and ends it with a zero byte, so the buffers can be read as C
// strings. The size must be at least 1, or size - 1 wraps round.
void copyInto(char *target, size_t size, const QByteArray &text)
{
    const size_t length = std::min(size - 1, size_t(text.size()));
    std::memcpy(target, text.constData(), length);
    target[length] = '\0';
}

// Async-signal-safe helpers: no allocation, no locale, no stdio.
struct Buffer
{
    char text[1024];
    size_t length = 0;
    // Text that does not fit is dropped without a sign; one byte is kept back for the ending zero.
    void add(const char *s)
    {
        while (*s && length + 1 < sizeof text)
            text[length++] = *s++;
        text[length] = '\0';
    }
    // Collects the digits from the lowest up, pads with zeros and copies them out in reverse:
    // value 7 with width 2 collects '7', '0' and adds "07". The do loop runs once even for 0,
    // which therefore gives "0".
    void addNumber(unsigned long long value, int width = 0, int base = 10)
    {
        char digits[32];
        int count = 0;
        do {
            const int digit = int(value % unsigned(base));
            digits[count++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= unsigned(base);
        } while (value && count < 32);
        while (count < width && count < 32)
            digits[count++] = '0';
        while (count > 0 && length + 1 < sizeof text)
            text[length++] = digits[--count];
        text[length] = '\0';
    }
};

void writeAll(int fd, const char *text, size_t length)
{
    // write may take only part of the text, so the rest is offered again until nothing is left or
    // a call fails.
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char *text) { writeAll(fd, text, std::strlen(text)); }

// Civil date from a count of days since 1970 (proleptic Gregorian), without libc.
void civilFromDays(long long days, long long &year, unsigned &month, unsigned &day)
{
    // Counts from 1 March of year 0 instead, so that a leap day is the last day of its year and
    // eras of 400 years have 146097 days each. Day 0 becomes 719468: era 4, day of era 135080,
    // year of era 369, day of year 306.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // March to July last 153 days, and so do August to December, which gives the month without a
    // table. Day of year 306 gives shifted 10, so day 1 and month 1. January and February belong
    // to the next civil year, hence 369 + 1600 + 1 = 1970.
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    month = shifted < 10 ? shifted + 3 : shifted - 9;
    year = (long long)yearOfEra + era * 400 + (month <= 2);
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV (Segmentation fault)";
    case SIGBUS:
        return "SIGBUS (Bus error)";
    case SIGILL:
        return "SIGILL (Illegal instruction)";
    case SIGFPE:
        return "SIGFPE (Arithmetic exception)";
    case SIGABRT:
        return "SIGABRT (Aborted)";
    case SIGTRAP:
        return "SIGTRAP (Trace trap)";
    default:
        return "unknown signal";
    }
}

// Writes the whole report; `reason` is a line of what ended the process. Frames of the
// handler itself come first in the backtrace and are left in: they show the way in.
void writeReport(int signal, const char *reason)
{
    if (g_writing.exchange(true))
        return; // a crash while reporting one: the first report is the one that counts

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = now.tv_sec;
    long long year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(seconds / 86400, year, month, day);
    const long long secondOfDay = seconds % 86400;

    Buffer stamp;
    stamp.addNumber((unsigned long long)year, 4);
    stamp.add("-");
    stamp.addNumber(month, 2);
    stamp.add("-");
    stamp.addNumber(day, 2);
    stamp.add("-");
    stamp.addNumber((unsigned long long)(secondOfDay / 3600), 2);
    stamp.addNumber((unsigned long long)(secondOfDay / 60 % 60), 2);
    stamp.addNumber((unsigned long long)(secondOfDay % 60), 2);

    Buffer path;
    path.add(g_folder);
    path.add("/");
    path.add(g_namePrefix);
    path.add("_");
    path.add(stamp.text);
    path.add("_");
    path.addNumber((unsigned long long)getpid());
    path.add(".crash");
    // O_EXCL refuses a file that already exists, and the mode keeps the report to its owner. The
    // folder is not made here; install() did that.
    const int fd = ::open(path.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    Buffer details;
    details.add("Date/Time:             ");
    details.add(stamp.text);
    details.add(" UTC\nException Type:        ");
    // Signal 0 comes from onTerminate, where no signal was raised.
    details.add(signal ? signalName(signal) : "uncaught exception");
    details.add("\n");
    if (reason) {
        details.add("Termination Reason:    ");
        details.add(reason);
        details.add("\n");
    }
    char threadName[17] = {};
    prctl(PR_GET_NAME, threadName, 0, 0, 0);
    details.add("Crashed Thread:        ");
    details.addNumber((unsigned long long)syscall(SYS_gettid));
    details.add("  ");
    details.add(threadName);
    details.add("\n\nThread ");
    details.addNumber((unsigned long long)syscall(SYS_gettid));
    details.add(" Crashed:\n");

    writeText(fd, g_header);
    writeAll(fd, details.text, details.length);
    void *frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // Writes straight to the descriptor, whereas backtrace_symbols would allocate its result,
    // which a crash inside the allocator could block.
    backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "\n");
    ::fsync(fd);
    ::close(fd);
}

void onFatalSignal(int signal)
{
    writeReport(signal, nullptr);
    // Ends the process as the signal would have.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onTerminate()
{
    // Not a signal handler: the exception's text may be read the usual way.
    char reason[512] = "uncaught exception";
    // Null when terminate was called with no exception in flight. The default reason then stands,
    // as it does for a thrown type not derived from std::exception.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            const QByteArray text = QByteArray("uncaught exception: ") + e.what();
            copyInto(reason, sizeof reason, text.left(qsizetype(sizeof reason) - 1).replace('\n', ' '));
        } catch (...) {
        }
    }
    writeReport(0, reason);
    // The previous handler's own abort must not write a second report.
    for (const int signal : kFatalSignals)
        ::signal(signal, SIG_DFL);
    if (g_previousTerminate)
        g_previousTerminate();
    // Reached when there is no previous handler or it came back; a terminate handler must not
    // return.
    std::abort();
}
} // namespace

QString CrashLogWriter::userCrashFolder()
{
    return StandardFolders::stateHome() + QStringLiteral("/DiagnosticReports");
}

QString CrashLogWriter::systemCrashFolder() { return QStringLiteral("/var/crash"); }

void CrashLogWriter::install()
{
    const QString folder = userCrashFolder();
    QDir().mkpath(folder);
    copyInto(g_folder, sizeof g_folder, QFile::encodeName(folder));

    const QString name = lw ? lw->appName() : Bundle::name();
    // Support mail finds the reports again by this start of the name, compared with the
    // application's name.
    copyInto(g_namePrefix, sizeof g_namePrefix, QFile::encodeName(name.isEmpty() ? Bundle::name() : name));
    const QString header =
        QStringLiteral("Process:               %1 [%2]\nPath:                  %3\nIdentifier:            %4\n"
                       "Version:               %5 (%6)\nOS Version:            %7 %8\n\n")
            .arg(name, QString::number(getpid()), Bundle::mainBundle().executablePath(),
                 lw ? lw->appBundleIdentifier() : Bundle::mainBundle().bundleIdentifier(),
                 lw ? lw->appVersionString() : QString(), QString::number(lw ? lw->appBuildNumber() : 0),
                 QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
    copyInto(g_header, sizeof g_header, header.toUtf8());

    // The first backtrace loads the unwinder; done here, never in the handler.
    void *frames[4];
    backtrace(frames, 4);

    // A stack overflow leaves no stack to report on: the handler gets one of its own.
    static char alternateStack[64 * 1024];
    // Static, because the stack must outlive this call. It is registered for the calling thread.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action
    {
    };
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action as the handler is entered, and SA_ONSTACK moves the
    // handler to the stack set above.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);

    const std::terminate_handler current = std::get_terminate();
    // On a repeated call onTerminate is already installed; saving it as the previous handler would
    // make it call itself.
    if (current != onTerminate) {
        g_previousTerminate = current;
        std::set_terminate(onTerminate);
    }
}
