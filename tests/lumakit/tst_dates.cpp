// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/foundation/datefinder.h>
#include <lumakit/foundation/dates.h>

#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// Switches the process's current time zone for one scope.
class ZoneScope final
{
public:
    // Remembers the old value before the body overwrites it. Whether TZ was set is kept apart,
    // because qgetenv() returns an empty array both for an empty and for an unset variable.
    explicit ZoneScope(const char *zone) : m_old(qgetenv("TZ")), m_hadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // The C library may hold on to the zone it read earlier; tzset() makes it read TZ again.
        tzset();
    }
    ~ZoneScope()
    {
        // An unset TZ has to be unset again: an empty value would mean UTC rather than the
        // system's zone.
        if (m_hadOld)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, possibly in the middle of another scope.
    ZoneScope(const ZoneScope &) = delete;
    ZoneScope &operator=(const ZoneScope &) = delete;

private:
    QByteArray m_old;
    bool m_hadOld;
};

// Sets Qt's default locale for one scope. The end goes back to the system's locale, not to the
// previous default, so these scopes follow one another and are not nested.
class LocaleScope final
{
public:
    explicit LocaleScope(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(QLocale::system()); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;
};

// Builds an instant that does not depend on the process's zone. The arguments run from year to
// millisecond, and a time left out means midnight.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Same arguments as utc(), but read as wall-clock time through localDateTime(), so the zone
// current at the call matters.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return localDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Compares instants, and says which when they differ.
bool sameInstant(const QDateTime &actual, const QDateTime &expected)
{
    // Validity is compared first, so two invalid dates count as equal and an invalid one does not
    // match a valid one. Dates in different zones are equal when they name the same moment; the
    // warning prints both in UTC so they can be compared by eye.
    if (actual.isValid() != expected.isValid() || (expected.isValid() && actual != expected)) {
        qWarning() << "actual" << actual.toUTC() << "expected" << expected.toUTC();
        return false;
    }
    return true;
}

} // namespace

// Checks formatting, parsing, calendar arithmetic and the search for dates in free text. Zone and
// default locale belong to the whole process, so tests that depend on them set them through scope
// objects, which put them back even when a failed check returns early.
class TestDates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatsPatterns_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // A Sunday, with month, day, hour, minute and second all below ten, so that padding and
        // its absence both show.
        const QDateTime d = utc(2021, 3, 7, 9, 5, 2, 250);
        QTest::newRow("backup name") << d << QByteArray("UTC") << "yyyy-MM-dd_HH.mm.ss"
                                     << "2021-03-07_09.05.02";
        QTest::newRow("log stamp") << utc(2021, 5, 1) << QByteArray("UTC") << "MMM dd"
                                   << "May 01";
        // Berlin is one hour ahead of UTC in early March, so 09:05 becomes 10:05 and the offset is
        // +0100.
        QTest::newRow("rfc 822") << d << QByteArray("Europe/Berlin") << "EEE, dd MMM yyyy HH:mm:ss Z"
                                 << "Sun, 07 Mar 2021 10:05:02 +0100";
        QTest::newRow("long names") << d << QByteArray("UTC") << "EEEE d MMMM yy"
                                    << "Sunday 7 March 21";
        // Five letters give the one-letter name, six the two-letter weekday.
        QTest::newRow("narrow and short") << d << QByteArray("UTC") << "MMMMM EEEEE EEEEEE"
                                          << "M S Su";
        QTest::newRow("12-hour morning") << d << QByteArray("UTC") << "h:mm a"
                                         << "9:05 AM";
        QTest::newRow("12-hour evening") << utc(2021, 3, 7, 21, 5) << QByteArray("UTC") << "hh:mm a"
                                         << "09:05 PM";
        // Half past midnight separates the four hour letters: h runs from 1 to 12, K from 0 to 11,
        // H from 0 to 23 and k from 1 to 24.
        QTest::newRow("hour fields at 00:30") << utc(2021, 3, 7, 0, 30) << QByteArray("UTC") << "h K H k"
                                              << "12 0 0 24";
        // 999 milliseconds cut to one digit give 9, with no rounding into the next second. Digits
        // beyond milliseconds are filled with zeros.
        QTest::newRow("fractions truncate") << utc(2021, 3, 7, 9, 5, 2, 999) << QByteArray("UTC") << "ss.S ss.SSS SSSS"
                                            << "02.9 02.999 9990";
        // Two quotes make one apostrophe, inside quoted text as well as outside. Letters between
        // quotes are copied, so 'yyyy' stays as it is.
        QTest::newRow("quotes") << d << QByteArray("UTC") << "h 'o''clock' '' 'yyyy'"
                                << "9 o'clock ' yyyy";
        QTest::newRow("iso with offset") << d << QByteArray("Europe/Berlin") << "yyyy-MM-dd'T'HH:mm:ssXXX"
                                         << "2021-03-07T10:05:02+01:00";
        // Capital X and ZZZZZ write Z for a zero offset, while small x writes the digits.
        QTest::newRow("iso utc") << d << QByteArray("UTC") << "XXX|xxx|X|ZZZZZ"
                                 << "Z|+00:00|Z|Z";
        // The half-hour zone shows the differences: ZZZZ pads the hour, O does not, and xx leaves
        // out the colon.
        QTest::newRow("gmt forms") << d << QByteArray("Asia/Kolkata") << "ZZZZ|O|xx"
                                   << "GMT+05:30|GMT+5:30|+0530";
        // 31 days of January, 28 of February and 7 of March make 66.
        QTest::newRow("day of year, quarter") << d << QByteArray("UTC") << "D Q QQQ QQQQ"
                                              << "66 1 Q1 1st quarter";
        // Y is the year the week belongs to. Weeks start on Sunday here and the one holding 1
        // January is week 1, so 31 December 2020 already falls into 2021.
        QTest::newRow("week of next year") << utc(2020, 12, 31, 12) << QByteArray("UTC") << "Y-ww"
                                           << "2021-01";
        // 7 March 2021 starts the 11th week of the year and the 2nd of the month. It is the first
        // Sunday in March, and Sunday is weekday 1.
        QTest::newRow("week of year") << d << QByteArray("UTC") << "w W F e"
                                      << "11 2 1 1";
        // QDate has no year 0 and counts -1 as 1 BC, so -44 is 44 BC.
        QTest::newRow("era") << QDateTime(QDate(-44, 3, 15), QTime(12, 0), Qt::UTC) << QByteArray("UTC") << "y G"
                             << "44 BC";
        QTest::newRow("unknown letters stay") << d << QByteArray("UTC") << "yyyy/MM/dd (J)"
                                              << "2021/03/07 (J)";
        QTest::newRow("empty pattern") << d << QByteArray("UTC") << ""
                                       << "";
        QTest::newRow("no date") << QDateTime() << QByteArray("UTC") << "yyyy" << QString();
    }

    void formatsPatterns()
    {
        QFETCH(QDateTime, date);
        QFETCH(QByteArray, zone);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // The zone is passed in, so the result does not hang on the machine's own.
        QCOMPARE(stringUsingFormat(date, pattern, QTimeZone(zone)), expected);
    }

    void formatIgnoresTheUsersLocale()
    {
        ZoneScope zone("Europe/Berlin");
        const QDateTime evening = local(2021, 3, 7, 21, 5, 2);
        // These locales differ from English in month names or, as Arabic can, in digits. File
        // names and log stamps must come out the same for each.
        for (const char *name : {"de_DE", "ar_EG", "en_US", "ja_JP", "fr_FR"}) {
            LocaleScope locale(QString::fromLatin1(name));
            QCOMPARE(stringUsingFormat(evening, "yyyy-MM-dd_HH.mm.ss"), QString("2021-03-07_21.05.02"));
            QCOMPARE(stringUsingFormat(evening, "MMM dd, h a"), QString("Mar 07, 9 PM"));
        }
    }

    void formatUsesTheCurrentZone()
    {
        ZoneScope zone("America/New_York");
        const QDateTime instant = utc(2021, 3, 7, 9, 5, 2);
        QCOMPARE(stringUsingFormat(instant, "HH:mm Z"), QString("04:05 -0500"));
        // An invalid zone object is treated like no zone at all: the current one applies. New York
        // is five hours behind UTC on this day, a week before its clocks change.
        QCOMPARE(stringUsingFormat(instant, "HH:mm Z", QTimeZone()), QString("04:05 -0500"));
        QCOMPARE(stringUsingFormat(instant, "HH:mm Z", QTimeZone("Asia/Tokyo")), QString("18:05 +0900"));
    }

    // In these rows style 0 leaves its part out and 1 is the short form. With both at 0 the result
    // is empty.
    void localeStyles_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("dateStyle");
        QTest::addColumn<int>("timeStyle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("us date") << "en_US" << 1 << 0 << "3/7/21";
        QTest::newRow("us time") << "en_US" << 0 << 1 << "9:05 PM";
        QTest::newRow("us both") << "en_US" << 1 << 1 << "3/7/21 9:05 PM";
        QTest::newRow("german date") << "de_DE" << 1 << 0 << "07.03.21";
        QTest::newRow("german both") << "de_DE" << 1 << 1 << "07.03.21 21:05";
        QTest::newRow("neither") << "en_US" << 0 << 0 << "";
    }

    void localeStyles()
    {
        QFETCH(QString, locale);
        QFETCH(int, dateStyle);
        QFETCH(int, timeStyle);
        QFETCH(QString, expected);
        ZoneScope zone("Europe/Berlin");
        LocaleScope scope(locale);
        const QDateTime instant = utc(2021, 3, 7, 20, 5, 2); // 21:05 in Berlin
        QCOMPARE(stringUsingDateStyle(instant, DateStyle(dateStyle), DateStyle(timeStyle)), expected);
        // The short helpers are held to the same text as the general call, each in the rows that
        // ask for just its parts.
        if (dateStyle == 1 && timeStyle == 0)
            QCOMPARE(shortDateString(instant), expected);
        if (dateStyle == 0 && timeStyle == 1)
            QCOMPARE(shortTimeString(instant), expected);
        if (dateStyle == 1 && timeStyle == 1)
            QCOMPARE(shortDateAndTimeString(instant), expected);
    }

    void parsesPatterns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("expected");
        const QString posix = "en_US_POSIX";
        QTest::newRow("date") << "2021-03-07"
                              << "yyyy-MM-dd" << posix << local(2021, 3, 7);
        // Fields out of range make the whole date invalid; they are not carried over, so month 13
        // does not become January of the next year.
        QTest::newRow("month 13") << "2023-13-01"
                                  << "yyyy-MM-dd" << posix << QDateTime();
        QTest::newRow("month 0") << "2023-00-01"
                                 << "yyyy-MM-dd" << posix << QDateTime();
        QTest::newRow("29 Feb, no leap year") << "2023-02-29"
                                              << "yyyy-MM-dd" << posix << QDateTime();
        QTest::newRow("29 Feb, leap year") << "2024-02-29"
                                           << "yyyy-MM-dd" << posix << local(2024, 2, 29);
        // The pattern has to account for the entire text, blanks at either end included.
        QTest::newRow("trailing garbage") << "2021-03-07x"
                                          << "yyyy-MM-dd" << posix << QDateTime();
        QTest::newRow("trailing blank") << "2021-03-07 "
                                        << "yyyy-MM-dd" << posix << QDateTime();
        QTest::newRow("leading blank") << " 2021-03-07"
                                       << "yyyy-MM-dd" << posix << QDateTime();
        QTest::newRow("truncated") << "2021-03-"
                                   << "yyyy-MM-dd" << posix << QDateTime();
        QTest::newRow("wrong separator") << "2021/03/07"
                                         << "yyyy-MM-dd" << posix << QDateTime();
        // A separator ends the number, so one digit will do for a two-letter field.
        QTest::newRow("single digits") << "2021-3-7"
                                       << "yyyy-MM-dd" << posix << local(2021, 3, 7);
        // Without separators the number of letters decides where a field ends: four digits, then
        // two, then two.
        QTest::newRow("abutting fields") << "20210307"
                                         << "yyyyMMdd" << posix << local(2021, 3, 7);
        // 2021 and 03 are taken, which leaves a single digit for the day.
        QTest::newRow("abutting, too short") << "2021037"
                                             << "yyyyMMdd" << posix << QDateTime();
        QTest::newRow("crash-log limit") << "2007 01 01"
                                         << "yyyy dd MM" << posix << local(2007, 1, 1);
        QTest::newRow("backup name") << "2021-03-07_09.05.02"
                                     << "yyyy-MM-dd_HH.mm.ss" << posix << local(2021, 3, 7, 9, 5, 2);
        QTest::newRow("names and pm") << "07 Mar 2021 9:05 PM"
                                      << "dd MMM yyyy h:mm a" << posix << local(2021, 3, 7, 21, 5);
        // Month names and the am/pm mark match in any case, and 12 am is hour 0.
        QTest::newRow("names in any case") << "07 MARCH 2021 12:00 am"
                                           << "dd MMMM yyyy hh:mm a" << posix << local(2021, 3, 7, 0, 0);
        // "Mrz" is a German abbreviation, which the fixed English locale does not know.
        QTest::newRow("unknown month") << "07 Mrz 2021"
                                       << "dd MMM yyyy" << posix << QDateTime();
        QTest::newRow("13 o'clock in 12-hour form") << "13:05 PM"
                                                    << "h:mm a" << posix << QDateTime();
        QTest::newRow("hour 24") << "24:00"
                                 << "HH:mm" << posix << QDateTime();
        // In the 1 to 24 count, 24 is midnight at the start of the day. Fields the pattern lacks
        // come from 1 January 1970, 00:00.
        QTest::newRow("hour 24 in k") << "24:00"
                                      << "kk:mm" << posix << local(1970, 1, 1);
        QTest::newRow("minute 60") << "10:60"
                                   << "HH:mm" << posix << QDateTime();
        QTest::newRow("fraction") << "12:34:56.789"
                                  << "HH:mm:ss.SSS" << posix << local(1970, 1, 1, 12, 34, 56, 789);
        QTest::newRow("two-digit year") << "21/03/07"
                                        << "yy/MM/dd" << posix << local(2021, 3, 7);
        // Here yy takes exactly two digits, so a four-digit year does not fit.
        QTest::newRow("two-digit year needs two digits") << "2021/03/07"
                                                         << "yy/MM/dd" << posix << QDateTime();
        // An offset in the text overrides the current zone: 09:05:02 at +01:00 is 08:05:02 UTC.
        QTest::newRow("offset in text") << "2021-03-07T09:05:02+01:00"
                                        << "yyyy-MM-dd'T'HH:mm:ssXXX" << posix << utc(2021, 3, 7, 8, 5, 2);
        QTest::newRow("quoted literal") << "5 o'clock"
                                        << "H 'o''clock'" << posix << local(1970, 1, 1, 5);
        // That day was a Sunday. The weekday must be a known name, but a wrong one does not spoil
        // the date.
        QTest::newRow("weekday read, not checked") << "Fri, 07 Mar 2021"
                                                   << "EEE, dd MMM yyyy" << posix << local(2021, 3, 7);
        QTest::newRow("week fields cannot be parsed") << "2021-10"
                                                      << "YYYY-ww" << posix << QDateTime();
        QTest::newRow("german names") << "Sonntag, 7. März 2021"
                                      << "EEEE, d. MMMM yyyy"
                                      << "de_DE" << local(2021, 3, 7);
        QTest::newRow("german name in the fixed locale") << "7. März 2021"
                                                         << "d. MMMM yyyy" << posix << QDateTime();
        QTest::newRow("empty text") << ""
                                    << "yyyy" << posix << QDateTime();
        QTest::newRow("empty pattern") << "2021"
                                       << "" << posix << QDateTime();
    }

    void parsesPatterns()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, locale);
        QFETCH(QDateTime, expected);
        ZoneScope zone("Europe/Berlin");
        // Rows in the fixed locale also go through the overload without a locale, which must give
        // the same answer.
        if (locale == "en_US_POSIX")
            QVERIFY(sameInstant(dateWithString(text, pattern), expected));
        QVERIFY(sameInstant(dateWithString(text, pattern, locale), expected));
    }

    // Two-digit years fall into a window around today, so the test computes its values from the
    // current year. In 2026, for example, 45 is read as 2045, but 47 as 1947.
    void parsesTwoDigitYearsNearToday()
    {
        const int year = QDate::currentDate().year();
        const int ahead = (year + 19) % 100, behind = (year + 21) % 100;
        const QString format = "yy";
        // Padded to two digits, since a year such as 2105 would otherwise give the single digit 5.
        QCOMPARE(dateWithString(QString("%1").arg(ahead, 2, 10, QChar('0')), format).date().year(), year + 19);
        QCOMPARE(dateWithString(QString("%1").arg(behind, 2, 10, QChar('0')), format).date().year(), year - 79);
    }

    void parsesTimeSkippedByDaylightSaving()
    {
        ZoneScope zone("Europe/Berlin");
        // 02:30 does not exist on 28 March 2021; a calendar moves it past the gap.
        const QDateTime parsed = dateWithString("2021-03-28 02:30", "yyyy-MM-dd HH:mm");
        QVERIFY(parsed.isValid());
        // The offset from before the change, +01:00, is applied to 02:30. That gives 01:30 UTC,
        // which the clocks then show as 03:30.
        QCOMPARE(parsed.toUTC(), utc(2021, 3, 28, 1, 30));
        QCOMPARE(parsed.toLocalTime().time(), QTime(3, 30));
    }

    void rfc822_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("offset") << "Thu, 02 Jan 2020 03:04:05 +0100" << utc(2020, 1, 2, 2, 4, 5);
        // A negative offset is added to reach UTC: 03:04:05 plus 5:30 is 08:34:05.
        QTest::newRow("negative offset") << "Thu, 02 Jan 2020 03:04:05 -0530" << utc(2020, 1, 2, 8, 34, 5);
        QTest::newRow("GMT") << "Thu, 02 Jan 2020 03:04:05 GMT" << utc(2020, 1, 2, 3, 4, 5);
        // EST is five hours behind UTC. Zone names that are not known, as in the last row, make
        // the date invalid.
        QTest::newRow("EST") << "Thu, 02 Jan 2020 03:04:05 EST" << utc(2020, 1, 2, 8, 4, 5);
        QTest::newRow("single-digit day") << "Thu, 2 Jan 2020 03:04:05 +0000" << utc(2020, 1, 2, 3, 4, 5);
        // Zone and weekday are both required; the next row leaves out the weekday.
        QTest::newRow("no zone") << "Thu, 02 Jan 2020 03:04:05" << QDateTime();
        QTest::newRow("no weekday") << "02 Jan 2020 03:04:05 +0100" << QDateTime();
        // Neither 24 hours nor 60 minutes are accepted in an offset.
        QTest::newRow("offset out of range") << "Thu, 02 Jan 2020 03:04:05 +2460" << QDateTime();
        QTest::newRow("unknown zone") << "Thu, 02 Jan 2020 03:04:05 XYZ" << QDateTime();
    }

    void rfc822()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        ZoneScope zone("Asia/Kolkata"); // the zone in the text decides, not this one
        QVERIFY(sameInstant(dateWithRFC822Date(text), expected));
    }

    void iso8601IsUtcWhateverTheZone()
    {
        for (const char *name : {"UTC", "America/New_York", "Asia/Tokyo"}) {
            ZoneScope zone(name);
            QVERIFY(sameInstant(dateWithISO8601Date("2020-01-02T03:04:05Z"), utc(2020, 1, 2, 3, 4, 5)));
        }
        // The closing Z is part of the accepted form. A text without it, with a numeric offset or
        // with the date alone is refused rather than read in the current zone.
        QVERIFY(!dateWithISO8601Date("2020-01-02T03:04:05").isValid());
        QVERIFY(!dateWithISO8601Date("2020-01-02T03:04:05+01:00").isValid());
        QVERIFY(!dateWithISO8601Date("2020-01-02").isValid());
        QVERIFY(!dateWithISO8601Date(QString()).isValid());
    }

    void preprocessorDate()
    {
        ZoneScope zone("Europe/Berlin");
        // The compiler's __DATE__ pads a one-digit day with a blank, hence the two blanks. The
        // result is local midnight of that day.
        QVERIFY(sameInstant(dateWithPreprocessorDate("Mar  7 2021"), local(2021, 3, 7)));
        QVERIFY(sameInstant(dateWithPreprocessorDate("Dec 25 1999"), local(1999, 12, 25)));
        QVERIFY(!dateWithPreprocessorDate("Mar 32 2021").isValid());
        // A null pointer gives an invalid date, as does a day that does not exist.
        QVERIFY(!dateWithPreprocessorDate(nullptr).isValid());
        const QDateTime built = dateWithPreprocessorDate(__DATE__);
        QVERIFY(built.isValid());
        QVERIFY(built <= QDateTime::currentDateTime());
    }

    // Each row names a wall-clock time, the one expected a day later and the hours between them. A
    // day has 23 hours when clocks go forward and 25 when they go back, so adding 24 hours would
    // miss the same wall-clock time.
    void calendarDaysKeepTheWallClock_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("next");
        QTest::addColumn<qint64>("hours");
        // Built in the zone under test by the test function.
        QTest::newRow("spring forward") << QByteArray("Europe/Berlin") << QDateTime(QDate(2021, 3, 27), QTime(12, 0))
                                        << QDateTime(QDate(2021, 3, 28), QTime(12, 0)) << qint64(23);
        QTest::newRow("fall back") << QByteArray("Europe/Berlin") << QDateTime(QDate(2021, 10, 30), QTime(12, 0))
                                   << QDateTime(QDate(2021, 10, 31), QTime(12, 0)) << qint64(25);
        QTest::newRow("us spring") << QByteArray("America/New_York") << QDateTime(QDate(2021, 3, 13), QTime(3, 30))
                                   << QDateTime(QDate(2021, 3, 14), QTime(3, 30)) << qint64(23);
        QTest::newRow("ordinary day") << QByteArray("America/New_York") << QDateTime(QDate(2021, 6, 1), QTime(1, 30))
                                      << QDateTime(QDate(2021, 6, 2), QTime(1, 30)) << qint64(24);
        // 02:30 does not exist on the second day and becomes 03:30. Measured in real time that is
        // 24 hours, although the clock shows an hour more.
        QTest::newRow("into the gap") << QByteArray("Europe/Berlin") << QDateTime(QDate(2021, 3, 27), QTime(2, 30))
                                      << QDateTime(QDate(2021, 3, 28), QTime(3, 30)) << qint64(24);
    }

    void calendarDaysKeepTheWallClock()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, next);
        QFETCH(qint64, hours);
        ZoneScope scope(zone.constData());
        // The columns supply just date and time. The instants are built here, once the zone under
        // test is in force.
        const QDateTime from = localDateTime(start.date(), start.time());
        const QDateTime to = localDateTime(next.date(), next.time());
        QVERIFY(from.isValid() && to.isValid());
        // The receiver's representation does not matter: UTC in, wall-clock days out.
        const QDateTime result = nextDay(from.toUTC());
        QVERIFY(sameInstant(result, to));
        QCOMPARE(from.secsTo(result), hours * 3600);
        QCOMPARE(result.toLocalTime().time(), next.time());
        // The way back is checked only where the clock time was kept. From 03:30 after the gap, a
        // day back is 03:30 and not the 02:30 it started from.
        if (start.time() == next.time())
            QVERIFY(sameInstant(previousDay(to.toUTC()), from));
    }

    void tomorrowAndYesterday()
    {
        ZoneScope zone("Europe/Berlin");
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 ahead = now.secsTo(tomorrow());
        const qint64 behind = yesterday().secsTo(now);
        // Between 23 and 25 hours, as clocks may change in between. tomorrow() reads the clock
        // after now was taken, so the distance can come out slightly longer; for yesterday() it
        // can be slightly shorter. Hence the minute on opposite ends.
        QVERIFY2(ahead >= 23 * 3600 && ahead <= 25 * 3600 + 60, qPrintable(QString::number(ahead)));
        QVERIFY2(behind >= 23 * 3600 - 60 && behind <= 25 * 3600, qPrintable(QString::number(behind)));
        QVERIFY(!nextDay(QDateTime()).isValid());
    }

    void comparisons()
    {
        const QDateTime a = utc(2021, 3, 7, 9);
        const QDateTime b = a.addSecs(1);
        // Both comparisons include equality, so a date is both later and earlier than itself.
        QVERIFY(isLaterThan(a, a));
        QVERIFY(isEarlierThan(a, a));
        QVERIFY(isLaterThan(b, a) && !isLaterThan(a, b));
        QVERIFY(isEarlierThan(a, b) && !isEarlierThan(b, a));
        QVERIFY(isLaterThan(a.toTimeZone(QTimeZone("Asia/Tokyo")), a)); // the same instant in another zone
        // With an invalid date on either side the answer is false.
        QVERIFY(!isLaterThan(a, QDateTime()) && !isEarlierThan(QDateTime(), a));
    }

    void formattedTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0s";
        QTest::newRow("one minute") << 60.0 << "1m 0s";
        // Whole minutes are split off and the rest is cut, not rounded: 125.9 is 2 minutes and 5
        // seconds.
        QTest::newRow("truncated") << 125.9 << "2m 5s";
        QTest::newRow("under a minute") << 59.9 << "59s";
        // Both parts carry the sign. The minutes are left out when they are zero, as in the next
        // row.
        QTest::newRow("negative") << -90.0 << "-1m -30s";
        QTest::newRow("negative, under a minute") << -59.9 << "-59s";
        // There is no hour field: 7325 seconds are 122 times 60 plus 5.
        QTest::newRow("hours stay minutes") << 7325.0 << "122m 5s";
        QTest::newRow("NaN") << std::nan("") << "0s";
        // Minutes and seconds are each capped at the largest 32-bit integer.
        QTest::newRow("beyond the 32-bit range") << 1e300 << "2147483647m 2147483647s";
    }

    void formattedTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(formattedTimeFromTimeInterval(seconds), expected);
    }

    void unformattedDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // "Today" as the test sees it, in its zone: near midnight it is not the machine's.
        ZoneScope zone("Europe/Berlin");
        // Read after the zone has been switched, for the row that holds nothing but a time.
        const QDate today = QDate::currentDate();
        // A date without a time is placed at noon.
        QTest::newRow("iso date") << "see you on 2021-03-07." << local(2021, 3, 7, 12);
        QTest::newRow("iso date and time") << "built 2021-03-07T09:05:02Z" << utc(2021, 3, 7, 9, 5, 2);
        // 09:05 at +01:00 is 08:05 UTC; the current zone plays no part.
        QTest::newRow("iso with blank and offset") << "2021-03-07 09:05 +01:00" << utc(2021, 3, 7, 8, 5);
        QTest::newRow("day month year") << "on 7 March 2021 at 9:05 PM" << local(2021, 3, 7, 21, 5);
        QTest::newRow("ordinal of") << "the 7th of March, 2021" << local(2021, 3, 7, 12);
        QTest::newRow("month day year") << "due March 7, 2021" << local(2021, 3, 7, 12);
        QTest::newRow("weekday and time") << "Sunday, March 7th 2021, 09:05" << local(2021, 3, 7, 9, 5);
        QTest::newRow("rfc 822") << "Date: Sun, 07 Mar 2021 09:05:02 +0000" << utc(2021, 3, 7, 9, 5, 2);
        QTest::newRow("dotted") << "am 07.03.2021 um" << local(2021, 3, 7, 12);
        // With the US locale the month comes first, so this is 7 March.
        QTest::newRow("us slashes") << "3/7/2021" << local(2021, 3, 7, 12);
        // 13 cannot be a month, so the order is turned round in spite of the locale.
        QTest::newRow("day over 12 comes first") << "13/7/2021" << local(2021, 7, 13, 12);
        QTest::newRow("year first") << "2021/03/07 10:00" << local(2021, 3, 7, 10);
        // A time without a date is taken to mean today.
        QTest::newRow("time alone") << "call at 14:30" << local(today.year(), today.month(), today.day(), 14, 30);
        // When the text holds several dates, the last one counts.
        QTest::newRow("last of two dates") << "from 2021-03-07 to 8 Mar 2021" << local(2021, 3, 8, 12);
        // The last item found has to be the date. A link, mail address or phone number after it
        // means no result, as this row and the next three show; one before it does no harm.
        QTest::newRow("web address after the date") << "on 2021-03-07, see https://example.com/x" << QDateTime();
        QTest::newRow("bare host after the date") << "2021-03-07: example.com" << QDateTime();
        QTest::newRow("mail address after the date") << "2021-03-07, ask help@example.org" << QDateTime();
        QTest::newRow("phone number after the date") << "2021-03-07, call +49 30 1234567" << QDateTime();
        QTest::newRow("address before the date") << "www.example.com, 2021-03-07" << local(2021, 3, 7, 12);
        // The digits belong to the link and are not looked at as a date.
        QTest::newRow("date inside an address") << "https://example.com/2021-03-07" << QDateTime();
        QTest::newRow("impossible date") << "31 April 2021" << QDateTime();
        QTest::newRow("version number") << "version 1.2.3 and 10.0.1" << QDateTime();
        // Dotted numbers, prices, ratios and a year on its own must not pass for a date or a time.
        QTest::newRow("numbers that are no dates") << "192.168.1.1 costs 12.50, ratio 3:2, 2021 items" << QDateTime();
        QTest::newRow("nothing") << "nothing to see here" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("null") << QString() << QDateTime();
    }

    void unformattedDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        ZoneScope zone("Europe/Berlin");
        // Fixes the order of day and month in the rows with slashes, which follows the user's
        // locale.
        LocaleScope locale("en_US");
        QVERIFY(sameInstant(dateWithUnformattedDate(text), expected));
    }

    void unformattedDateFollowsTheUsersLocale()
    {
        ZoneScope zone("Europe/Berlin");
        LocaleScope locale("de_DE");
        // The German order puts the day first: the digits that mean 7 March in the US locale are 3
        // July here.
        QVERIFY(sameInstant(dateWithUnformattedDate("am 3/7/2021"), local(2021, 7, 3, 12)));
        QVERIFY(sameInstant(dateWithUnformattedDate("Sonntag, 7. März 2021"), local(2021, 3, 7, 12)));
        QVERIFY(sameInstant(dateWithUnformattedDate("7. März 2021, 09:05"), local(2021, 3, 7, 9, 5)));
    }

    // One text with a phone number, a link and a date checks that the items come back in the order
    // they stand in.
    void findsItemsInOrder()
    {
        LocaleScope locale("en_US");
        const QString text = "Call (555) 123-4567 or visit www.example.com/help, by 7 Mar 2021.";
        const QList<DetectedItem> items = findDataItems(text);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].kind, DetectedItem::Kind::PhoneNumber);
        // start and length index into the searched text, so cutting it there shows that neither
        // the comma nor the full stop next to an item is included.
        QCOMPARE(text.mid(items[0].start, items[0].length), QString("(555) 123-4567"));
        QCOMPARE(items[1].kind, DetectedItem::Kind::Link);
        QCOMPARE(text.mid(items[1].start, items[1].length), QString("www.example.com/help"));
        QCOMPARE(items[2].kind, DetectedItem::Kind::Date);
        QCOMPARE(text.mid(items[2].start, items[2].length), QString("7 Mar 2021"));
        // Only the day is compared, as no zone is set in this test.
        QCOMPARE(items[2].date.date(), QDate(2021, 3, 7));
    }
};

ASHVAULT_TEST_MAIN(TestDates)
#include "tst_dates.moc"
