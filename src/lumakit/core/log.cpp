// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "log.h"

#include "defaults.h"

#include <lumakit/foundation/dates.h>
#include <lumakit/foundation/fileoperations.h>

#include <platform/bundle.h>
#include <platform/platformlog.h>
#include <platform/userdefaults.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QReadWriteLock>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr std::array<const char *, 8> levelNames = {"Emergency", "Alert",  "Critical", "Error",
                                                    "Warning",   "Notice", "Info",     "Debug"};
constexpr int kPrefsRingSlots = 10;
constexpr int kLogToPrefsSlots = 43;
const char kDiskFullFault[] = "Fatal: your disk is full - please never let that happen again";

bool validLevel(int level) { return level >= 0 && level <= 7; }

// Levels are syslog's priorities: 0 LOG_EMERG … 4 LOG_WARNING … 6 LOG_INFO, 7 LOG_DEBUG.
static_assert(LOG_EMERG == LogEmergency && LOG_WARNING == LogWarning && LOG_INFO == LogInfo && LOG_DEBUG == LogDebug);

// The least severe level the ring and the system log keep.
std::atomic<int> g_keptLevel{LogDebug};

bool needsEscape(char16_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029; }

void openSystemLog()
{
    // syslog keeps the identifier's pointer: it must live as long as the process.
    static const QByteArray identifier = QFile::encodeName(Bundle::name());
    static const bool opened = [] {
        openlog(identifier.constData(), LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened);
}

void systemLogFault(const QByteArray &text)
{
    openSystemLog();
    syslog(LOG_CRIT, "%s", text.constData());
}

// ---- file sink

// Lines are appended with O_APPEND, one write(2) each, so lines from several threads
// never interleave. The lock only guards swapping the descriptor against writers.
struct LogFile
{
    QReadWriteLock lock;
    int fd = -1;
    QString appName;
};
LogFile g_logFile;
std::atomic<int> g_minimumLogType{0};

bool fileKeeps(int level) { return g_logFile.fd >= 0 && level <= g_minimumLogType.load(); }

void lw_log_tologfile(int level, const QString &message)
{
    QReadLocker locker(&g_logFile.lock);
    if (g_logFile.fd < 0 || level > g_minimumLogType.load())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString line =
        makeString(QStringLiteral("%@ %@  %@[%i] <%@>: %@\n"), stringUsingFormat(now, QStringLiteral("MMM dd")),
                   stringUsingDateStyle(now, DateStyle::None, DateStyle::Short), g_logFile.appName, int(getpid()),
                   lw_log_levelname(level), message);
    // QString always converts to UTF-8 (unpaired surrogates become replacement
    // characters), so there is no encoding failure to handle here.
    if (!writeAll(g_logFile.fd, line.toUtf8()))
        systemLogFault(kDiskFullFault);
}

// Keeps the file's last maximumSize bytes, moved to its start. The first kept line
// may begin in mid-line.
void cutLogFile(const QString &path, quint64 maximumSize)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        lw_log_message(LogEmergency, QString::fromLatin1(kDiskFullFault));
        return;
    }
    bool ok = true;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        ok = false;
    } else if (quint64(st.st_size) > maximumSize) {
        const quint64 start = quint64(st.st_size) - maximumSize;
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        for (quint64 copied = 0; ok && copied < maximumSize;) {
            const size_t want = size_t(std::min<quint64>(quint64(buffer.size()), maximumSize - copied));
            const ssize_t n = ::pread(fd, buffer.data(), want, off_t(start + copied));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            ok = writeAll(fd, QByteArray::fromRawData(buffer.constData(), n), qint64(copied));
            copied += quint64(n);
        }
        ok = ok && ::ftruncate(fd, off_t(maximumSize)) == 0 && ::fsync(fd) == 0;
    }
    ::close(fd);
    if (!ok)
        lw_log_message(LogEmergency, QString::fromLatin1(kDiskFullFault));
}

QString bundleAppName()
{
    const QVariant name = Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleName"));
    return name.isValid() ? name.toString() : QString();
}

// ---- preferences rings

QMutex g_toprefsLock; // "_lw_log_toprefs_LOCK"
std::array<int, 8> g_prefsPosition{};
std::atomic<int> g_logToPrefsPosition{0};

// Every kept line writes a ring value, so its parts are made once: the date text once
// a second (per thread), the keys once.
QString ringValue(const QString &message)
{
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local QString date;
    if (now.tv_sec != second) {
        second = now.tv_sec;
        date = description(QDateTime::fromSecsSinceEpoch(second, Qt::UTC));
    }
    return QLatin1String("date: ") + date + QLatin1String(" message: ") + message;
}

const QString &ringKey(int level, int position)
{
    static const std::array<std::array<QString, kPrefsRingSlots>, 8> keys = [] {
        std::array<std::array<QString, kPrefsRingSlots>, 8> made;
        for (int l = 0; l < 8; ++l)
            for (int p = 0; p < kPrefsRingSlots; ++p)
                made[size_t(l)][size_t(p)] = makeString(QStringLiteral("lumakit_asl_lev%i_pos%i"), l, p);
        return made;
    }();
    return keys[size_t(level)][size_t(position)];
}

void lw_log_toprefs(int level, const QString &message)
{
    if (level > g_keptLevel.load(std::memory_order_relaxed))
        return;
    const QString value = ringValue(message);
    QMutexLocker locker(&g_toprefsLock);
    int &position = g_prefsPosition[size_t(level)];
    setDefaultString(ringKey(level, position), value);
    position = (position + 1) % kPrefsRingSlots;
}

// ---- system log

// Without a system logger (a container, a minimal system) every syslog call would try
// to connect again; whether there is one is looked at every few seconds instead.
bool systemLogReachable()
{
    static std::atomic<qint64> nextLook{0};
    static std::atomic<bool> reachable{true};
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    if (now.tv_sec >= nextLook.load(std::memory_order_relaxed)) {
        nextLook.store(now.tv_sec + 5, std::memory_order_relaxed);
        reachable.store(::access(_PATH_LOG, F_OK) == 0, std::memory_order_relaxed);
    }
    return reachable.load(std::memory_order_relaxed);
}

class StderrEcho;
StderrEcho &stderrEcho();

// The echo of log lines on stderr. A burst of notices (a line per item of a pass) goes
// out in a few writes, not one each, which would wake a reader of the terminal or the
// session log for every line: notices wait at most 50 ms, or until 64 KiB are held; a
// warning or worse goes out at once, after what waits before it. Whole lines only, in
// order. Never destroyed: threads may log during static destruction.
class StderrEcho final
{
public:
    void add(const QByteArray &line, bool urgent)
    {
        const std::lock_guard lock(m_lock);
        const bool wasEmpty = m_pending.isEmpty();
        m_pending += line;
        if (urgent || m_pending.size() >= kMostHeld) {
            writeAll(STDERR_FILENO, std::exchange(m_pending, {}));
            return;
        }
        if (!m_started) {
            m_started = true;
            std::atexit([] { stderrEcho().flush(); });
            std::thread([this] { run(); }).detach();
        }
        if (wasEmpty)
            m_wake.notify_one();
    }
    void flush()
    {
        const std::lock_guard lock(m_lock);
        if (!m_pending.isEmpty())
            writeAll(STDERR_FILENO, std::exchange(m_pending, {}));
    }

private:
    static constexpr qsizetype kMostHeld = 64 * 1024;
    static constexpr std::chrono::milliseconds kLongestWait{50};
    void run()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_pending.isEmpty(); });
            // Later lines join the first; only an urgent one (which writes itself) ends the wait early.
            m_wake.wait_for(lock, kLongestWait, [this] { return m_pending.isEmpty(); });
            if (!m_pending.isEmpty())
                writeAll(STDERR_FILENO, std::exchange(m_pending, {}));
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    QByteArray m_pending;
    bool m_started = false;
};

StderrEcho &stderrEcho()
{
    static StderrEcho *echo = new StderrEcho;
    return *echo;
}

void lw_log_tosyslog(int level, const QString &message)
{
    if (level > g_keptLevel.load(std::memory_order_relaxed))
        return;
    openSystemLog();
    const QByteArray utf8 = message.toUtf8();
    if ((setlogmask(0) & LOG_MASK(level)) && systemLogReachable())
        syslog(level, "%s", utf8.constData());
    // The terminal (or the session log) gets the important lines too.
    if (level <= LogNotice) {
        static const QByteArray prefix = QFile::encodeName(Bundle::name()) + '[' + QByteArray::number(getpid()) + "] <";
        stderrEcho().add(prefix + levelNames[size_t(level)] + ">: " + utf8 + '\n', level <= LogWarning);
    }
}

void platformSink(int level, const QString &message) { lw_log_message(level, message); }

// Any program that links the logging hears the layers below it from the start.
const bool g_sinkInstalled = [] {
    lw_log_install();
    return true;
}();
} // namespace

void lw_log_flush() { stderrEcho().flush(); }

void lw_log_install() { setPlatformLogSink(&platformSink); }

QString lw_log_levelname(int level)
{
    return validLevel(level) ? QString::fromLatin1(levelNames[size_t(level)]) : QString();
}

QString lw_log_escaped(const QString &message)
{
    const auto first = std::find_if(message.cbegin(), message.cend(), [](QChar c) { return needsEscape(c.unicode()); });
    if (first == message.cend())
        return message; // the usual case: shared, not copied
    QString escaped;
    escaped.reserve(message.size() + 16);
    escaped.append(QStringView(message.cbegin(), first));
    for (auto it = first; it != message.cend(); ++it) {
        const char16_t c = it->unicode();
        if (!needsEscape(c)) {
            escaped.append(*it);
            continue;
        }
        switch (c) {
        case u'\n':
            escaped.append(u"\\n");
            break;
        case u'\r':
            escaped.append(u"\\r");
            break;
        case u'\t':
            escaped.append(u"\\t");
            break;
        default:
            escaped.append(c > 0xff ? QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'))
                                    : QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0')));
        }
    }
    return escaped;
}

bool lw_log_keeps(int level)
{
    if (!validLevel(level))
        return false;
    if (level <= g_keptLevel.load(std::memory_order_relaxed))
        return true; // the ring keeps every level it is given
    QReadLocker locker(&g_logFile.lock);
    return fileKeeps(level);
}

void lw_log_setkeptlevel(int maximumLevel) { g_keptLevel.store(std::clamp(maximumLevel, -1, int(LogDebug))); }

void lw_log_message(int level, const QString &message)
{
    Q_UNUSED(g_sinkInstalled);
    if (!lw_log_keeps(level))
        return;
    const QString line = lw_log_escaped(message);
    lw_log_tologfile(level, line);
    lw_log_toprefs(level, line);
    lw_log_tosyslog(level, line);
}

void lw_log_enablecapturetofile(const QUrl &fileURL, quint64 maximumSize, quint8 minimumLevel)
{
    const QString path = fileURL.isLocalFile() ? fileURL.toLocalFile() : QString();
    if (!path.isEmpty()) {
        if (!QFileInfo::exists(path)) {
            QSaveFile empty(path);
            if (empty.open(QIODevice::WriteOnly))
                empty.commit();
        } else if (maximumSize != 0) {
            cutLogFile(path, maximumSize);
        }
    }

    const int fd = path.isEmpty() ? -1 : ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    {
        QWriteLocker locker(&g_logFile.lock);
        if (g_logFile.fd >= 0)
            ::close(g_logFile.fd);
        g_logFile.fd = fd;
        g_logFile.appName = bundleAppName(); // read once: the information file is read afresh on each lookup
    }
    if (fd < 0)
        lw_log_level(LogError, QStringLiteral("could not open file %@ for log file usage"),
                     path.isEmpty() ? fileURL.toString() : path);
    g_minimumLogType.store(minimumLevel);
}

void log_to_prefs(const QString &message)
{
    int position = g_logToPrefsPosition.load();
    while (!g_logToPrefsPosition.compare_exchange_weak(position, (position + 1) % kLogToPrefsSlots)) {
    }
    setDefaultString(makeString(QStringLiteral("lumakit_logtoprefs_pos%i"), position), ringValue(message));
}

void lw_fatal_message(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fflush(stdout);
    // The preferences hold the log ring that explains what happened.
    UserDefaults::standardUserDefaults()->synchronize();
    // Other threads may still run: leave without running static destructors.
    _exit(1);
}
