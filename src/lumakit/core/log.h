#pragma once

#include "makestring.h"

// Levels are syslog priorities: 0 Emergency, 1 Alert, 2 Critical, 3 Error,
// 4 Warning, 5 Notice, 6 Info, 7 Debug.
enum LogLevel : int {
    LogEmergency = 0,
    LogAlert = 1,
    LogCritical = 2,
    LogError = 3,
    LogWarning = 4,
    LogNotice = 5,
    LogInfo = 6,
    LogDebug = 7,
};

// Delivers one formatted message to the sinks: the log file (when switched on), the
// ring of recent messages per level in the preferences, and the system log.
// Callable from any thread; never fails towards the caller.
void lw_log_message(int level, const QString &message);

template <typename... Args>
void lw_log_level(int level, const QString &format, const Args &...args)
{
    lw_log_message(level, makeString(format, args...));
}

// The name of a level as log-file lines show it ("Error"); empty outside 0–7.
QString lw_log_levelname(int level);
