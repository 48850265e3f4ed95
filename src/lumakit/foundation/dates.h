// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

// Dates for names, logs and parsing. A date is an absolute point in time; an invalid
// QDateTime stands for "no date" both as an argument and as an answer. Every call
// builds its own locale and zone objects, so all of these may run on any thread.
//
// Patterns follow the Unicode date-format syntax (UTS #35), not Qt's: "yyyy-MM-dd",
// "EEE, dd MMM yyyy HH:mm:ss ZZZ", 'quoted text', '' for a quote. Fixed-pattern
// formatting always uses the "en_US_POSIX" locale (Gregorian calendar, English names,
// ASCII digits, hours as the pattern writes them), so backup names and log stamps
// never depend on the user's language or 12/24-hour setting.
//
// Supported fields: G y Y u Q q M L w W d D F g E e c a h H K k m s S A z Z O v V X x.
// Letters outside that set are taken literally. Parsing is strict: the whole text must
// match, every field must be in range (2023-13-01 and 30 February are rejected), and
// literal text must match exactly, except that one blank in the pattern matches any
// run of white space (compilers pad single-digit days of their build date). Numeric
// fields take one digit or more, up to the field's natural width; where numeric fields
// touch ("yyyyMMdd") each takes exactly its pattern width. Names of months,
// weekdays, eras and AM/PM match without regard to case. Weekdays, quarters and local
// weekday numbers are read and not checked against the date; week-based fields
// (Y, w, W, F, g) cannot be parsed and make the answer invalid. Missing fields come
// from 1 January 1970, 00:00:00. A two-digit year ("yy") lands within the 80 years
// before and the 20 years after today. A zone in the text (+0100, +01:00, Z, GMT,
// GMT+1, UT, UTC, EST, EDT, CST, CDT, MST, MDT, PST, PDT) decides the offset; otherwise
// the time is wall-clock time in the current zone, and a wall-clock time that a
// daylight-saving change skips moves forward by the length of the gap.

// Formatter styles for people, in the user's current locale. Qt knows two styles:
// Short is the locale's short format, Medium, Long and Full its long one.
enum class DateStyle : int { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };

// --- formatting --------------------------------------------------------------------

// The date in the pattern, fixed locale, current time zone. Null text for an invalid date.
QString stringUsingFormat(const QDateTime &date, const QString &pattern);
// The same in the given zone; an invalid zone means the current one.
QString stringUsingFormat(const QDateTime &date, const QString &pattern, const QTimeZone &timeZone);

// The date in the user's current locale (QLocale()) and time zone with the given styles;
// the date part and the time part are joined by a blank. Empty when both are None.
QString stringUsingDateStyle(const QDateTime &date, DateStyle dateStyle, DateStyle timeStyle);
QString shortDateString(const QDateTime &date);        // short date, no time
QString shortTimeString(const QDateTime &date);        // no date, short time
QString shortDateAndTimeString(const QDateTime &date); // both short

// "2m 5s" for 125.9 seconds, "59s" for 59.9, "-1m -30s" for -90: whole minutes
// (truncated towards zero, 32-bit) when there are any, then the whole seconds left.
// Spans beyond the 32-bit minute range are clamped to it; NaN counts as 0.
QString formattedTimeFromTimeInterval(double seconds);

// --- parsing (invalid QDateTime when the text does not match) -------------------------

// The pattern in the given locale ("de_DE"), current time zone.
QDateTime dateWithString(const QString &text, const QString &pattern, const QString &localeIdentifier);
// The pattern in the fixed locale.
QDateTime dateWithString(const QString &text, const QString &pattern);
// "EEE, dd MMM yyyy HH:mm:ss ZZZ": "Thu, 02 Jan 2020 03:04:05 +0100"; the zone comes from the text.
QDateTime dateWithRFC822Date(const QString &text);
// "yyyy-MM-dd'T'HH:mm:ss'Z'": "2020-01-02T03:04:05Z", read as UTC whatever the current zone.
QDateTime dateWithISO8601Date(const QString &text);
// A compiler's build date ("Mar  7 2021", pattern "MMM d yyyy"), NUL-terminated UTF-8;
// midnight in the current zone. Invalid for a null pointer.
QDateTime dateWithPreprocessorDate(const char *text);
// Finds the dates, web and mail addresses and phone numbers in free text (datefinder.h)
// and answers the date of the last item found: invalid when the last item is no date,
// when nothing is found, and for a null text.
QDateTime dateWithUnformattedDate(const QString &text);

// --- calendar days in the current zone, keeping the wall-clock time -------------------

QDateTime tomorrow();                     // now plus one calendar day
QDateTime yesterday();                    // now minus one calendar day
QDateTime nextDay(const QDateTime &date); // 23, 24 or 25 hours later
QDateTime previousDay(const QDateTime &date);

// The wall-clock date and time in the current zone; a time skipped by a daylight-saving
// change moves forward by the gap, as a calendar would. Invalid for an invalid date or time.
QDateTime localDateTime(const QDate &date, const QTime &time);

// A two-digit year (0–99) as the full year within the 80 years before and the 20 years
// after today: in 2024, 44 is 2044 and 45 is 1945.
int expandTwoDigitYear(int twoDigitYear);

// --- comparison (an invalid date on either side answers false) -------------------------

bool isLaterThan(const QDateTime &date, const QDateTime &other);   // later or the same instant
bool isEarlierThan(const QDateTime &date, const QDateTime &other); // earlier or the same instant
