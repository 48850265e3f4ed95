#include "log.h"

#include "defaults.h"

#include <platform/platformlog.h>

#include <QDateTime>
#include <QMutex>

#include <array>
#include <cstdio>
#include <syslog.h>
#include <unistd.h>

namespace {
constexpr std::array<const char *, 8> levelNames = {"Emergency", "Alert", "Critical", "Error",
                                                   "Warning",   "Notice", "Info",     "Debug"};

QMutex g_toprefsLock; // "_lw_log_toprefs_LOCK"
std::array<int, 8> g_prefsPosition{};

void lw_log_toprefs(int level, const QString &message)
{
    if (level < 0 || level > 7)
        return;
    QMutexLocker lock(&g_toprefsLock);
    int &position = g_prefsPosition[size_t(level)];
    const QString key = makeString(QStringLiteral("lumakit_asl_lev%i_pos%i"), level, position);
    setDefaultString(key, makeString(QStringLiteral("date: %@ message: %@"), QDateTime::currentDateTimeUtc(), message));
    position = (position + 1) % 10;
}

void lw_log_tosyslog(int level, const QString &message)
{
    if (level < 0 || level > 7)
        return;
    static const bool opened = [] {
        openlog("ashvault", LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened);
    const QByteArray utf8 = message.toUtf8();
    syslog(level, "%s", utf8.constData());
    // The terminal (or the session log) gets the important lines too.
    if (level <= LogNotice)
        std::fprintf(stderr, "ashvault[%d] <%s>: %s\n", int(getpid()), levelNames[size_t(level)], utf8.constData());
}

void platformSink(int level, const QString &message) { lw_log_message(level, message); }

const bool g_sinkInstalled = [] {
    setPlatformLogSink(&platformSink);
    return true;
}();
} // namespace

QString lw_log_levelname(int level)
{
    return level >= 0 && level <= 7 ? QString::fromLatin1(levelNames[size_t(level)]) : QString();
}

void lw_log_message(int level, const QString &message)
{
    Q_UNUSED(g_sinkInstalled);
    lw_log_toprefs(level, message);
    lw_log_tosyslog(level, message);
}
