#pragma once

#include "makestring.h"

#include <QString>
#include <QUrl>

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

// Delivers one formatted message to the sinks, in this order: the log file (when
// switched on and the level is severe enough), the ring of the ten most recent
// messages per level in the preferences ("lumakit_asl_lev%i_pos%i"), and the system
// log. Callable from any thread; never fails towards the caller.
void lw_log_message(int level, const QString &message);

template <typename... Args>
void lw_log_level(int level, const QString &format, const Args &...args)
{
    lw_log_message(level, makeString(format, args...));
}

// The name of a level as log-file lines show it ("Error"); empty outside 0–7.
QString lw_log_levelname(int level);

// Switches the file sink on for a local file: creates it empty when missing, cuts it to
// its last maximumSize bytes when larger (0: no limit), and from then on appends every
// message whose level is at most minimumLevel, one whole line per message. A later call
// replaces the file and the level. If the file cannot be opened the sink is off.
void lw_log_enablecapturetofile(const QUrl &fileURL, quint64 maximumSize, quint8 minimumLevel);

// Writes one message into a separate ring of 43 slots ("lumakit_logtoprefs_pos%i"),
// outside the level scheme.
void log_to_prefs(const QString &message);

// Prints the text to standard output and ends the process with status 1.
[[noreturn]] void lw_fatal_message(const QString &text);

template <typename... Args>
[[noreturn]] void fatal(const QString &format, const Args &...args)
{
    lw_fatal_message(makeString(format, args...));
}
