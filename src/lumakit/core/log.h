// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <lumakit/foundation/makestring.h>
#include <platform/platformlog.h>

#include <QString>
#include <QUrl>

// Delivers one formatted message to the sinks, in this order: the log file (when
// switched on and the level is severe enough), the ring of the ten most recent
// messages per level in the preferences ("lumakit_asl_lev%i_pos%i"), and the system
// log (priority = level). Callable from any thread; never fails towards the caller.
//
// A message cannot forge lines: control characters in it reach every sink escaped,
// a line feed as the two characters "\n" (likewise \r and \t), any other C0 or C1
// control character, DEL and the Unicode line and paragraph separators as "\xHH" or
// "\uHHHH".
void lw_log_message(int level, const QString &message);

// Writes out the lines the terminal echo still holds (see lw_log_message). Done at exit
// by itself; a program that ends with _exit calls it first.
void lw_log_flush();

// Makes the layers below the framework (platform, foundation) report through these
// sinks. Done when the program starts; explicit for a program that may not otherwise
// pull the logging in.
void lw_log_install();

// Whether any sink keeps messages of this level. A message no sink keeps is not even
// formatted.
bool lw_log_keeps(int level);

// Messages less severe than maximumLevel (a larger number) go neither to the ring nor
// to the system log; the log file keeps its own minimum. The default, 7, keeps all.
void lw_log_setkeptlevel(int maximumLevel);

template <typename... Args> void lw_log_level(int level, const QString &format, const Args &...args)
{
    if (lw_log_keeps(level))
        lw_log_message(level, makeString(format, args...));
}

// The message as the sinks receive it (see lw_log_message).
QString lw_log_escaped(const QString &message);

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

template <typename... Args> [[noreturn]] void fatal(const QString &format, const Args &...args)
{
    lw_fatal_message(makeString(format, args...));
}
