// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Finds what a reader would recognise in free text: dates, web and mail addresses, and
// phone numbers.
//
// Dates, each optionally followed by a time (", 9:05", " at 9:05 PM", "T09:05:02Z",
// " 09:05:02 +0100"):
//   2021-03-07                      ISO 8601, the time joined by "T" or a blank
//   7 March 2021, 7th of March 2021, 07-Mar-2021, Sun, 07 Mar 2021 09:05:02 +0000
//   March 7, 2021, Sunday, March 7th 2021, Mar 7
//   07.03.2021, 7.3.21              day first
//   3/7/2021, 3-7-21                month first, unless the first number exceeds 12
//                                   or the user's locale writes the day first
//   2021/03/07, 2021.03.07
//   9:05, 21:05:30, 9:05 PM, 9pm    a time alone: today
// Month and weekday names are English or the user's locale's, in any case. A
// two-digit year lands within the 80 years before and the 20 years after today; a
// missing year is the current one. A date without a time is noon, a time without a
// zone is wall-clock time in the current zone. Impossible dates (31 April) are no dates.
//
// Addresses: anything with a scheme ("https://…", "mailto:…"), "www.…", host names
// under the common top-level domains ("example.com/page"), mail addresses. Phone
// numbers: international ("+49 30 1234567"), "(555) 123-4567", "555-123-4567".

struct DetectedItem
{
    enum class Kind { Date, Link, PhoneNumber };

    Kind kind = Kind::Date;
    qsizetype start = 0;
    qsizetype length = 0;
    QDateTime date; // for dates only
};

// The items in the order of the text. Items never overlap: of two overlapping
// candidates the one that starts first wins, then the longer one, then a date.
QList<DetectedItem> findDataItems(const QString &text);
