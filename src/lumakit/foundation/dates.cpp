// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dates.h"

#include "datefinder.h"

#include <QList>
#include <QLocale>

#include <climits>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// "en_US_POSIX": English names, Gregorian calendar. Digits are always ASCII here, since
// numbers are written by this file and never by the locale.
QLocale fixedLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }

QLocale localeFromIdentifier(const QString &identifier)
{
    // An empty identifier must not reach QLocale: it stands for the fixed locale here, which keeps
    // parsing independent of the user's settings.
    if (identifier.isEmpty() || identifier == QLatin1String("en_US_POSIX"))
        return fixedLocale();
    return QLocale(identifier);
}

// --- patterns ------------------------------------------------------------------------

struct Token
{
    // A token is either a field, with letter and count set, or literal text, with a null letter
    // and the text in literal.
    QChar letter; // null for literal text
    int count = 0;
    QString literal;

    bool isField() const { return !letter.isNull(); }
};

bool isFieldLetter(QChar c)
{
    // Letters outside this set are literal even without quotes, so a bare "T" is copied, while an
    // unquoted "at" would be the field "a" followed by a literal "t".
    static const QString letters = QStringLiteral("GyYuQqMLwWdDFgEecahHKkmsSAzZOvVXx");
    return letters.contains(c);
}

// Splits a pattern into fields and literal runs for both formatting and parsing: "yyyy-MM" gives y
// with count 4, the literal "-" and M with count 2. No pattern is refused here; a letter that
// cannot be parsed fails later in parseField.
QList<Token> tokenize(const QString &pattern)
{
    QList<Token> tokens;
    auto appendLiteral = [&tokens](QChar c) {
        // A new literal token starts only at the beginning or after a field, so quoted and plain
        // text side by side merge into one token and two literals never stand next to each other.
        if (tokens.isEmpty() || tokens.last().isField())
            tokens.append(Token{});
        tokens.last().literal += c;
    };
    const qsizetype size = pattern.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // Two quotes outside quoted text stand for one quote character and do not open a
            // quotation.
            if (i + 1 < size && pattern.at(i + 1) == QLatin1Char('\'')) {
                appendLiteral(c);
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote (or the end), '' standing for a quote.
            ++i;
            // For 'o''clock' the doubled quote adds one quote and reading goes on; the single
            // quote at the end closes the run. Without a closing quote, the rest of the pattern is
            // literal.
            while (i < size) {
                if (pattern.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < size && pattern.at(i + 1) == QLatin1Char('\'')) {
                        appendLiteral(pattern.at(i));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                appendLiteral(pattern.at(i++));
            }
            continue;
        }
        if (isFieldLetter(c)) {
            int count = 0;
            // A field is a run of one and the same letter, so "HHmm" becomes two tokens that
            // touch, a case parsePattern treats specially.
            while (i < size && pattern.at(i) == c) {
                ++count;
                ++i;
            }
            tokens.append(Token{c, count, {}});
            continue;
        }
        appendLiteral(c);
        ++i;
    }
    return tokens;
}

// --- formatting ----------------------------------------------------------------------

QString padded(qint64 value, int width)
{
    // The sign is not counted in the width: -5 at width 2 gives "-05". A number wider than the
    // width is written in full.
    QString digits = QString::number(value < 0 ? -value : value);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// Sunday = 0 … Saturday = 6.
int weekdayFromSunday(const QDate &date) { return date.dayOfWeek() % 7; }

// Week numbering of the fixed locale: weeks begin on Sunday and week 1 is the one that
// holds 1 January, so the last days of December may belong to the next year's week 1.
std::pair<int, int> weekOfYear(const QDate &date)
{
    // The Saturday ending the week decides its year. Monday 27 December 2021 runs up to Saturday 1
    // January 2022 and so belongs to week 1 of 2022.
    const QDate saturday = date.addDays(6 - weekdayFromSunday(date));
    if (saturday.year() > date.year())
        return {saturday.year(), 1};
    const int offset = weekdayFromSunday(QDate(date.year(), 1, 1));
    // The offset counts the days of week 1 that fall before 1 January. For 7 March 2021, day 66 of
    // a year that began on a Friday, (65 + 5) / 7 + 1 gives week 11.
    return {date.year(), (date.dayOfYear() - 1 + offset) / 7 + 1};
}

QString offsetDigits(int seconds, bool colon, bool minutesOnlyWhenNonZero, bool withSeconds)
{
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // The sign is taken off first because division and remainder of a negative number would give
    // negative parts: -12600 becomes "-" with 3 hours and 30 minutes.
    const int total = std::abs(seconds);
    const int hours = total / 3600, minutes = total / 60 % 60, secs = total % 60;
    QString text = sign + padded(hours, 2);
    // Whole-hour offsets can drop their minutes: with the flag set, -28800 is "-08", but 19800
    // stays "+0530".
    if (!minutesOnlyWhenNonZero || minutes != 0 || secs != 0)
        text += (colon ? QStringLiteral(":") : QString()) + padded(minutes, 2);
    if (withSeconds && secs != 0)
        text += (colon ? QStringLiteral(":") : QString()) + padded(secs, 2);
    return text;
}

QString localizedGMT(int seconds, bool shortForm)
{
    if (seconds == 0)
        return QStringLiteral("GMT");
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int total = std::abs(seconds);
    const int hours = total / 3600, minutes = total / 60 % 60;
    // The short form leaves the hour unpadded and shows minutes when there are some, as in "GMT-8"
    // and "GMT+5:30"; the long form writes "GMT-08:00".
    if (shortForm)
        return QStringLiteral("GMT") + sign + QString::number(hours) +
               (minutes ? QLatin1Char(':') + padded(minutes, 2) : QString());
    return QStringLiteral("GMT") + sign + padded(hours, 2) + QLatin1Char(':') + padded(minutes, 2);
}

QString isoOffset(int seconds, int count, bool zForZero)
{
    if (seconds == 0 && zForZero)
        return QStringLiteral("Z");
    // For an offset of eight hours west, the counts 1, 2 and 3 give "-08", "-0800" and "-08:00".
    // Counts 4 and above use the basic or the extended form again and add seconds when the offset
    // has them.
    switch (count) {
    case 1:
        return offsetDigits(seconds, false, true, false);
    case 2:
        return offsetDigits(seconds, false, false, false);
    case 3:
        return offsetDigits(seconds, true, false, false);
    case 4:
        return offsetDigits(seconds, false, false, true);
    default:
        return offsetDigits(seconds, true, false, true);
    }
}

// Expects dt to be converted to the wanted zone already: date, time and offset come from dt, while
// zone supplies only the names and the identifier. formatPattern keeps the two in step.
QString formatField(const Token &token, const QDateTime &dt, const QTimeZone &zone, const QLocale &locale)
{
    const QDate date = dt.date();
    const QTime time = dt.time();
    const int n = token.count;
    const int year = date.year(); // Qt has no year 0: 1 BC is -1
    // The year as written beside an era: -44 becomes 44, to be read with the "BC" that G produces.
    const int eraYear = year > 0 ? year : -year;
    switch (token.letter.unicode()) {
    case 'G':
        if (n == 4)
            return year > 0 ? QStringLiteral("Anno Domini") : QStringLiteral("Before Christ");
        if (n == 5)
            return year > 0 ? QStringLiteral("A") : QStringLiteral("B");
        return year > 0 ? QStringLiteral("AD") : QStringLiteral("BC");
    case 'y':
        // Two letters alone cut the year to its last two digits, so 2021 is "21" with yy, "2021"
        // with y and "002021" with six letters.
        return n == 2 ? padded(eraYear % 100, 2) : padded(eraYear, n);
    case 'Y': {
        // The year that owns the week, not the calendar year: 27 December 2021 gives 2022 here but
        // 2021 with "y".
        const int weekYear = weekOfYear(date).first;
        return n == 2 ? padded(weekYear % 100, 2) : padded(weekYear, n);
    }
    case 'u':
        // Counts years through zero without an era, so 1 BC (-1 in Qt) becomes 0 and 2 BC becomes
        // -1.
        return padded(year > 0 ? year : year + 1, n);
    case 'Q':
    case 'q': {
        // Integer division groups the months in threes: March gives 2 / 3 + 1 = 1, October 9 / 3 +
        // 1 = 4.
        const int quarter = (date.month() - 1) / 3 + 1;
        if (n <= 2)
            return padded(quarter, n);
        if (n == 3)
            return QStringLiteral("Q%1").arg(quarter);
        if (n == 4) {
            static const char *const names[] = {"1st quarter", "2nd quarter", "3rd quarter", "4th quarter"};
            return QString::fromLatin1(names[quarter - 1]);
        }
        return QString::number(quarter);
    }
    case 'M':
    case 'L': {
        const bool standalone = token.letter == QLatin1Char('L');
        if (n <= 2)
            return padded(date.month(), n);
        const QLocale::FormatType type = n == 3   ? QLocale::ShortFormat
                                         : n == 4 ? QLocale::LongFormat
                                                  : QLocale::NarrowFormat;
        return standalone ? locale.standaloneMonthName(date.month(), type) : locale.monthName(date.month(), type);
    }
    case 'w':
        return padded(weekOfYear(date).second, n);
    case 'W': {
        const int offset = weekdayFromSunday(QDate(year, date.month(), 1));
        // The week of the month, with weeks starting on Sunday. March 2021 began on a Monday, so
        // its offset is 1 and the 7th falls in (6 + 1) / 7 + 1 = 2.
        return padded((date.day() - 1 + offset) / 7 + 1, n);
    }
    case 'd':
        return padded(date.day(), n);
    case 'D':
        return padded(date.dayOfYear(), n);
    case 'F':
        // Tells which occurrence of its weekday in the month this day is: days 1 to 7 give 1, days
        // 8 to 14 give 2.
        return padded((date.day() - 1) / 7 + 1, n);
    case 'g':
        // The shift gives 2451545 - 2400001 = 51544 for 1 January 2000.
        return padded(date.toJulianDay() - 2400001, n); // modified Julian day
    case 'e':
    case 'c':
        // Short counts are numbers from Sunday = 1 to Saturday = 7, and "c" is never padded. From
        // three letters on, both fall through to the weekday names.
        if (n <= 2)
            return padded(weekdayFromSunday(date) + 1, token.letter == QLatin1Char('c') ? 1 : n);
        [[fallthrough]];
    case 'E': {
        const bool standalone = token.letter == QLatin1Char('c');
        const int day = date.dayOfWeek();
        if (n == 4)
            return standalone ? locale.standaloneDayName(day, QLocale::LongFormat) : locale.dayName(day);
        if (n == 5)
            return standalone ? locale.standaloneDayName(day, QLocale::NarrowFormat)
                              : locale.dayName(day, QLocale::NarrowFormat);
        const QString shortName = standalone ? locale.standaloneDayName(day, QLocale::ShortFormat)
                                             : locale.dayName(day, QLocale::ShortFormat);
        // Six letters shorten the abbreviated name to its first two characters; one to three
        // letters, and more than six, use it unchanged.
        return n == 6 ? shortName.left(2) : shortName;
    }
    case 'a': {
        const QString text = time.hour() < 12 ? locale.amText() : locale.pmText();
        return n == 5 ? text.left(1).toLower() : text;
    }
    case 'h':
        // The hour letters differ at midnight and noon: for hour 0, h gives 12, H gives 0, K gives
        // 0 and k gives 24; for hour 12, K gives 0 and the others 12.
        return padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, n);
    case 'H':
        return padded(time.hour(), n);
    case 'K':
        return padded(time.hour() % 12, n);
    case 'k':
        return padded(time.hour() == 0 ? 24 : time.hour(), n);
    case 'm':
        return padded(time.minute(), n);
    case 's':
        return padded(time.second(), n);
    case 'S': {
        // Truncated, not rounded, so a fraction never carries into the seconds.
        const QString millis = padded(time.msec(), 3);
        // The letter count is the number of fraction digits: 250 ms is "2" with S, "25" with SS
        // and "25000" with SSSSS, the extra places being zeros.
        return n <= 3 ? millis.left(n) : millis + QString(n - 3, QLatin1Char('0'));
    }
    case 'A':
        return padded(time.msecsSinceStartOfDay(), n);
    case 'z': {
        // The name is asked for at this very moment, so it can reflect daylight-saving time. Where
        // no name is known, the short GMT form stands in, so the field does not vanish from the
        // output.
        const QString name = zone.displayName(dt, n == 4 ? QTimeZone::LongName : QTimeZone::ShortName, locale);
        return name.isEmpty() ? localizedGMT(dt.offsetFromUtc(), true) : name;
    }
    case 'Z':
        // For UTC, up to three letters give "+0000", four give "GMT" and more give "Z".
        if (n <= 3)
            return offsetDigits(dt.offsetFromUtc(), false, false, false);
        if (n == 4)
            return localizedGMT(dt.offsetFromUtc(), false);
        return isoOffset(dt.offsetFromUtc(), 5, true);
    case 'O':
        return localizedGMT(dt.offsetFromUtc(), n < 4);
    case 'v': {
        const QString name =
            zone.displayName(QTimeZone::GenericTime, n == 4 ? QTimeZone::LongName : QTimeZone::ShortName, locale);
        return name.isEmpty() ? localizedGMT(dt.offsetFromUtc(), true) : name;
    }
    case 'V':
        return QString::fromUtf8(zone.id());
    case 'X':
        // The two cases differ at offset zero alone: "X" writes "Z", "x" writes the digits, such
        // as "+00".
        return isoOffset(dt.offsetFromUtc(), n, true);
    case 'x':
        return isoOffset(dt.offsetFromUtc(), n, false);
    default:
        return QString(n, token.letter);
    }
}

QString formatPattern(const QDateTime &date, const QString &pattern, const std::optional<QTimeZone> &zone)
{
    if (!date.isValid())
        return {};
    const QLocale locale = fixedLocale();
    // Without a zone, names and fields both come from the system zone; with one, both come from
    // it. Mixing them would print one zone's name beside another zone's time.
    const QTimeZone tz = zone ? *zone : QTimeZone::systemTimeZone();
    const QDateTime dt = zone ? date.toTimeZone(*zone) : date.toLocalTime();
    QString out;
    for (const Token &token : tokenize(pattern))
        out += token.isField() ? formatField(token, dt, tz, locale) : token.literal;
    return out;
}

// --- parsing -------------------------------------------------------------------------

bool isNumericField(const Token &token)
{
    // Covers fields that may be digits in the input, including week-based ones that parseField
    // later rejects. parsePattern asks this about a field and its neighbours, to learn where
    // digits run into each other.
    switch (token.letter.unicode()) {
    case 'y':
    case 'Y':
    case 'u':
    case 'w':
    case 'W':
    case 'd':
    case 'D':
    case 'F':
    case 'g':
    case 'h':
    case 'H':
    case 'K':
    case 'k':
    case 'm':
    case 's':
    case 'S':
    case 'A':
        return true;
    case 'M':
    case 'L':
    case 'Q':
    case 'q':
    case 'e':
    case 'c':
        // One or two letters mean a number and more mean a name, so "MM" is read as digits and
        // "MMM" as text.
        return token.count <= 2;
    default:
        return false;
    }
}

// The most digits a field takes when no other number touches it; fewer are accepted too.
// parseField raises the limit to the letter count where that is larger.
int naturalWidth(const Token &token)
{
    switch (token.letter.unicode()) {
    case 'y':
        return token.count == 2 ? 2 : std::max(token.count, 4);
    case 'u':
        return std::max(token.count, 4);
    case 'D':
        return 3;
    case 'S':
        return 9;
    case 'A':
        return 8;
    case 'F':
    case 'Q':
    case 'q':
    case 'e':
    case 'c':
        return 1;
    default:
        return 2;
    }
}

// Collects the values while the pattern is read; parsePattern combines them once everything has
// matched. The order of fields therefore does not matter: an AM/PM mark may stand before or after
// its hour.
struct Fields
{
    // The number as written: "21" stays 21 until parsePattern applies the century and the era.
    std::optional<int> year;
    bool twoDigitYear = false;
    bool beforeChrist = false;
    std::optional<int> month;
    std::optional<int> day;
    // Used for the date only when the pattern gave neither a month nor a day.
    std::optional<int> dayOfYear;
    std::optional<int> hour24; // from H or k
    std::optional<int> hour12; // 0–11, from h or K
    std::optional<bool> pm;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> msec;
    std::optional<int> msecInDay;
    std::optional<int> offsetSeconds;
};

// A cursor over the input that moves forward as pieces match. After a failed read it may stop
// partway through, so the caller must give up rather than try another reading; zoneOffset steps
// back only when it finds no zone at all.
class Parser final
{
public:
    Parser(const QString &text, const QLocale &locale) : m_text(text), m_locale(locale)
    {
        const QString zero = locale.zeroDigit();
        // Remembers the locale's own zero so that native digits can be read. ASCII digits need no
        // entry, and a zero longer than one QChar is not supported.
        if (zero.size() == 1 && zero.at(0) != QLatin1Char('0'))
            m_localZero = zero.at(0);
    }

    bool atEnd() const { return m_pos == m_text.size(); }

    bool literal(const QString &literal)
    {
        for (QChar c : literal) {
            if (c.isSpace()) {
                // One blank of the pattern matches a run of white space.
                if (m_pos >= m_text.size() || !m_text.at(m_pos).isSpace())
                    return false;
                // Swallowing the whole run lets the same pattern read "Mar 7" and "Mar  7". At
                // least one blank is still required, and other literal characters must match
                // exactly, case included.
                while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
                    ++m_pos;
                continue;
            }
            if (m_pos >= m_text.size() || m_text.at(m_pos) != c)
                return false;
            ++m_pos;
        }
        return true;
    }

    // Exactly `exact` digits when it is positive, else one up to `maxDigits`.
    std::optional<qint64> number(int exact, int maxDigits, int *digitsRead = nullptr)
    {
        const int wanted = exact > 0 ? exact : maxDigits;
        qint64 value = 0;
        int digits = 0;
        while (digits < wanted && m_pos < m_text.size()) {
            const int d = digitValue(m_text.at(m_pos));
            if (d < 0)
                break;
            value = value * 10 + d;
            ++digits;
            ++m_pos;
        }
        // An exact width is all or nothing: "5" does not satisfy a width of 2. Without one, a
        // single digit is enough.
        if (digits == 0 || (exact > 0 && digits != exact))
            return std::nullopt;
        if (digitsRead)
            *digitsRead = digits;
        return value;
    }

    // The longest of the names that the text continues with, compared without case.
    std::optional<int> name(const QList<std::pair<QString, int>> &names)
    {
        qsizetype best = 0;
        std::optional<int> value;
        const QStringView rest = QStringView(m_text).mid(m_pos);
        for (const auto &[text, v] : names) {
            // Names no longer than the best so far are skipped, so "March" beats "Mar" in any list
            // order, and the first of two equally long names stays. Empty names from a locale
            // never match.
            if (text.isEmpty() || text.size() <= best || text.size() > rest.size())
                continue;
            if (rest.left(text.size()).compare(text, Qt::CaseInsensitive) == 0) {
                best = text.size();
                value = v;
            }
        }
        // With no match best is still 0, so the cursor stays where it was.
        m_pos += best;
        return value;
    }

    // +HHMM, +HH:MM, +H, Z, GMT, GMT+1, GMT+01:00, UT, UTC and the North American names.
    std::optional<int> zoneOffset()
    {
        static const QList<std::pair<QString, int>> named = {
            {QStringLiteral("UTC"), 0},         {QStringLiteral("GMT"), 0},         {QStringLiteral("UT"), 0},
            {QStringLiteral("EST"), -5 * 3600}, {QStringLiteral("EDT"), -4 * 3600}, {QStringLiteral("CST"), -6 * 3600},
            {QStringLiteral("CDT"), -5 * 3600}, {QStringLiteral("MST"), -7 * 3600}, {QStringLiteral("MDT"), -6 * 3600},
            {QStringLiteral("PST"), -8 * 3600}, {QStringLiteral("PDT"), -7 * 3600},
        };
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('Z')) {
            ++m_pos;
            return 0;
        }
        const qsizetype start = m_pos;
        const std::optional<int> base = name(named);
        // A named zone such as EST is complete in itself. The names with offset zero go on,
        // because "GMT" may be followed by a signed offset.
        if (base && *base != 0)
            return base;
        if (m_pos >= m_text.size() || (m_text.at(m_pos) != QLatin1Char('+') && m_text.at(m_pos) != QLatin1Char('-'))) {
            if (base)
                return base; // GMT, UT, UTC alone
            // Nothing was recognised, so the position is put back to where it was on entry.
            m_pos = start;
            return std::nullopt;
        }
        const int sign = m_text.at(m_pos) == QLatin1Char('-') ? -1 : 1;
        ++m_pos;
        int hourDigits = 0;
        const std::optional<qint64> hours = number(0, 2, &hourDigits);
        if (!hours)
            return std::nullopt;
        qint64 minutes = 0;
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(':')) {
            ++m_pos;
            const auto m = number(2, 2);
            if (!m)
                return std::nullopt;
            minutes = *m;
        } else if (hourDigits == 2 && m_pos < m_text.size() && digitValue(m_text.at(m_pos)) >= 0) {
            const auto m = number(2, 2);
            if (!m)
                return std::nullopt;
            minutes = *m;
        }
        if (*hours > 23 || minutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes alike: "-03:30" gives -12600 seconds.
        return sign * int(*hours * 3600 + minutes * 60);
    }

    const QLocale &locale() const { return m_locale; }

private:
    int digitValue(QChar c) const
    {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return c.unicode() - '0';
        // Relies on a script's ten digits being consecutive code points, so the distance from its
        // zero is the value. ASCII digits are accepted beside them.
        if (!m_localZero.isNull() && c.unicode() >= m_localZero.unicode() && c.unicode() <= m_localZero.unicode() + 9)
            return c.unicode() - m_localZero.unicode();
        return -1;
    }

    // A reference, not a copy: the string passed to the constructor must outlive the parser.
    const QString &m_text;
    QLocale m_locale;
    QChar m_localZero;
    qsizetype m_pos = 0;
};

QList<std::pair<QString, int>> monthNames(const QLocale &locale)
{
    QList<std::pair<QString, int>> names;
    for (int m = 1; m <= 12; ++m)
        for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
            // Long, short and standalone spellings are listed together because the parser accepts
            // any of them, whatever the letter count. Repeats such as "May" do no harm, since they
            // carry the same number.
            names.append({locale.monthName(m, type), m});
            names.append({locale.standaloneMonthName(m, type), m});
        }
    return names;
}

QList<std::pair<QString, int>> dayNames(const QLocale &locale)
{
    QList<std::pair<QString, int>> names;
    for (int d = 1; d <= 7; ++d)
        for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
            names.append({locale.dayName(d, type), d});
            names.append({locale.standaloneDayName(d, type), d});
        }
    return names;
}

// Reads one field and stores its value. False ends the whole parse, so a value stored before its
// range check fails is never used.
bool parseField(Parser &parser, const Token &token, bool abutsNumber, Fields &f)
{
    const int n = token.count;
    if (isNumericField(token)) {
        const int width = naturalWidth(token);
        // Where two numeric fields touch, each takes exactly its pattern width.
        const int exact = abutsNumber ? (token.letter == QLatin1Char('y') && n == 1 ? 4 : n) : 0;
        int digits = 0;
        const std::optional<qint64> value = parser.number(exact, std::max(width, n), &digits);
        if (!value)
            return false;
        const qint64 v = *value;
        auto inRange = [v](qint64 low, qint64 high) { return v >= low && v <= high; };
        switch (token.letter.unicode()) {
        case 'y':
            f.year = int(v);
            // With "y" the text decides: "21" is a short year to be expanded, "2021" is not. With
            // "yyyy", "21" means the year 21.
            f.twoDigitYear = (n == 2 || (n == 1 && digits == 2));
            return n != 2 || digits == 2;
        case 'u':
            f.year = int(v);
            f.twoDigitYear = false;
            return true;
        case 'M':
        case 'L':
            f.month = int(v);
            return inRange(1, 12);
        case 'd':
            f.day = int(v);
            return inRange(1, 31);
        case 'D':
            f.dayOfYear = int(v);
            return inRange(1, 366);
        case 'H':
            f.hour24 = int(v);
            return inRange(0, 23);
        case 'k':
            // Hour 24 of the 1–24 clock is midnight at the start of the day, so it is stored as 0;
            // the "h" case likewise stores 12 as 0.
            f.hour24 = int(v % 24);
            return inRange(1, 24);
        case 'h':
            f.hour12 = int(v % 12);
            return inRange(1, 12);
        case 'K':
            f.hour12 = int(v);
            return inRange(0, 11);
        case 'm':
            f.minute = int(v);
            return inRange(0, 59);
        case 's':
            f.second = int(v);
            return inRange(0, 59);
        case 'S': {
            qint64 millis = v;
            // Scales the digits read to milliseconds: "5" becomes 500, "25" becomes 250 and
            // "123456" is cut to 123. Counting digits keeps leading zeros meaningful, so "05" is
            // 50.
            for (int i = digits; i < 3; ++i)
                millis *= 10;
            for (int i = digits; i > 3; --i)
                millis /= 10;
            f.msec = int(millis);
            return true;
        }
        case 'A':
            f.msecInDay = int(v);
            return inRange(0, 86399999);
        case 'Q':
        case 'q':
            // A quarter or weekday number has to be in range but is not stored, so it neither sets
            // the date nor is compared with it.
            return inRange(1, 4);
        case 'e':
        case 'c':
            return inRange(1, 7);
        default:
            return false; // week-based fields cannot name a date by themselves
        }
    }
    switch (token.letter.unicode()) {
    case 'M':
    case 'L': {
        const std::optional<int> month = parser.name(monthNames(parser.locale()));
        f.month = month;
        return month.has_value();
    }
    case 'E':
    case 'e':
    case 'c':
        // A weekday name must be present, but the date is not checked against it.
        return parser.name(dayNames(parser.locale())).has_value();
    case 'a': {
        // English AM and PM are accepted beside the locale's own marks.
        const std::optional<int> half = parser.name({{parser.locale().amText(), 0},
                                                     {parser.locale().pmText(), 1},
                                                     {QStringLiteral("AM"), 0},
                                                     {QStringLiteral("PM"), 1}});
        if (half)
            f.pm = *half == 1;
        return half.has_value();
    }
    case 'G': {
        const std::optional<int> era = parser.name({{QStringLiteral("AD"), 1},
                                                    {QStringLiteral("BC"), 0},
                                                    {QStringLiteral("Anno Domini"), 1},
                                                    {QStringLiteral("Before Christ"), 0}});
        if (era)
            f.beforeChrist = *era == 0;
        return era.has_value();
    }
    case 'Q':
    case 'q':
        return parser
            .name({{QStringLiteral("Q1"), 1},
                   {QStringLiteral("Q2"), 2},
                   {QStringLiteral("Q3"), 3},
                   {QStringLiteral("Q4"), 4},
                   {QStringLiteral("1st quarter"), 1},
                   {QStringLiteral("2nd quarter"), 2},
                   {QStringLiteral("3rd quarter"), 3},
                   {QStringLiteral("4th quarter"), 4}})
            .has_value();
    case 'z':
    case 'Z':
    case 'O':
    case 'v':
    case 'V':
    case 'X':
    case 'x': {
        const std::optional<int> offset = parser.zoneOffset();
        f.offsetSeconds = offset;
        return offset.has_value();
    }
    default:
        return false;
    }
}

// Matches the whole text against the pattern, then builds the date from the collected fields. Any
// mismatch gives an invalid QDateTime. The result is in local time, whatever zone the text or the
// caller named.
QDateTime parsePattern(const QString &text, const QString &pattern, const QLocale &locale,
                       const std::optional<QTimeZone> &zone = std::nullopt)
{
    if (text.isNull() || pattern.isEmpty())
        return {};
    const QList<Token> tokens = tokenize(pattern);
    Parser parser(text, locale);
    Fields f;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens.at(i);
        if (!token.isField()) {
            if (!parser.literal(token.literal))
                return {};
            continue;
        }
        auto numericAt = [&tokens](qsizetype j) {
            return j >= 0 && j < tokens.size() && tokens.at(j).isField() && isNumericField(tokens.at(j));
        };
        // A touching number on either side counts, so in "HHmm" both fields get a fixed width. In
        // "HH:mm" the literal separates them and "9:05" is accepted.
        const bool abuts = isNumericField(token) && (numericAt(i - 1) || numericAt(i + 1));
        if (!parseField(parser, token, abuts, f))
            return {};
    }
    // Text left over after the last token makes the parse fail; a match at the start is not
    // enough.
    if (!parser.atEnd())
        return {};

    // Missing parts default to 1 January 1970 at midnight, so "HH:mm" alone gives that time on
    // that day.
    int year = f.year.value_or(1970);
    // The expansion runs before the era is applied, because it works on the positive two digits.
    if (f.year && f.twoDigitYear)
        year = expandTwoDigitYear(year);
    if (f.beforeChrist)
        year = -year; // Qt counts 1 BC as -1
    QDate date;
    if (f.dayOfYear && !f.month && !f.day) {
        date = QDate(year, 1, 1).addDays(*f.dayOfYear - 1);
        // Day 366 passes the range check in parseField, but in a common year it runs over into the
        // next one: day 366 of 2021 would be 1 January 2022 and is refused.
        if (date.year() != year)
            return {};
    } else {
        date = QDate(year, f.month.value_or(1), f.day.value_or(1));
    }
    if (!date.isValid())
        return {};

    QTime time;
    // The milliseconds of the day describe a complete time, so they are used only when no hour,
    // minute, second or fraction was read.
    if (f.msecInDay && !f.hour24 && !f.hour12 && !f.minute && !f.second && !f.msec) {
        time = QTime::fromMSecsSinceStartOfDay(*f.msecInDay);
    } else {
        int hour = 0;
        // A 24-hour value takes precedence and ignores AM/PM. A 12-hour value was stored as 0–11,
        // so PM adds 12: "12" PM is 0 + 12 = 12. Without a mark it counts as morning.
        if (f.hour24)
            hour = *f.hour24;
        else if (f.hour12)
            hour = *f.hour12 + (f.pm.value_or(false) ? 12 : 0);
        time = QTime(hour, f.minute.value_or(0), f.second.value_or(0), f.msec.value_or(0));
    }
    if (!time.isValid())
        return {};

    // An offset in the text outranks the zone passed in, which outranks local time. Subtracting it
    // gives UTC: 09:05 at +0100 is 08:05 UTC.
    if (f.offsetSeconds)
        return QDateTime(date, time, Qt::UTC).addSecs(-*f.offsetSeconds).toLocalTime();
    if (zone)
        return QDateTime(date, time, *zone).toLocalTime();
    return localDateTime(date, time);
}

// Drops the fraction towards zero and clamps to the int range, since converting a double outside
// that range is undefined in C++. NaN becomes 0.
qint32 truncatedToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return qint32(value);
}

QString styleFormat(const QLocale &locale, DateStyle style, bool forDate)
{
    if (style == DateStyle::None)
        return {};
    // Every style other than None and Short uses the long format, as QLocale is asked for just
    // these two here.
    const QLocale::FormatType type = style == DateStyle::Short ? QLocale::ShortFormat : QLocale::LongFormat;
    return forDate ? locale.dateFormat(type) : locale.timeFormat(type);
}

} // namespace

// --- formatting --------------------------------------------------------------------

QString stringUsingFormat(const QDateTime &date, const QString &pattern)
{
    return formatPattern(date, pattern, std::nullopt);
}

QString stringUsingFormat(const QDateTime &date, const QString &pattern, const QTimeZone &timeZone)
{
    // An invalid zone is treated as no zone, so the text is written in local time.
    return formatPattern(date, pattern, timeZone.isValid() ? std::optional<QTimeZone>(timeZone) : std::nullopt);
}

QString stringUsingDateStyle(const QDateTime &date, DateStyle dateStyle, DateStyle timeStyle)
{
    if (!date.isValid())
        return {};
    // The user's default locale, unlike stringUsingFormat, whose names stay English whatever the
    // settings.
    const QLocale locale;
    const QString dateFormat = styleFormat(locale, dateStyle, true);
    const QString timeFormat = styleFormat(locale, timeStyle, false);
    QString format = dateFormat;
    // The separating blank is added only when both parts exist, so a date or a time alone has no
    // stray space.
    if (!dateFormat.isEmpty() && !timeFormat.isEmpty())
        format += QLatin1Char(' ');
    format += timeFormat;
    if (format.isEmpty())
        return QStringLiteral("");
    return locale.toString(date.toLocalTime(), format);
}

QString shortDateString(const QDateTime &date) { return stringUsingDateStyle(date, DateStyle::Short, DateStyle::None); }

QString shortTimeString(const QDateTime &date) { return stringUsingDateStyle(date, DateStyle::None, DateStyle::Short); }

QString shortDateAndTimeString(const QDateTime &date)
{
    return stringUsingDateStyle(date, DateStyle::Short, DateStyle::Short);
}

QString formattedTimeFromTimeInterval(double seconds)
{
    if (std::isnan(seconds))
        seconds = 0;
    const qint32 minutes = truncatedToInt32(seconds / 60);
    // For 125.7 the minutes are 2 and the rest is 5.7, giving "2m 5s". Negative intervals carry
    // the sign in both parts: -90 gives "-1m -30s". Below one minute the minutes are left out.
    if (minutes != 0)
        return QStringLiteral("%1m %2s").arg(minutes).arg(truncatedToInt32(seconds - 60.0 * minutes));
    return QStringLiteral("%1s").arg(truncatedToInt32(seconds));
}

// --- parsing -------------------------------------------------------------------------

QDateTime dateWithString(const QString &text, const QString &pattern, const QString &localeIdentifier)
{
    return parsePattern(text, pattern, localeFromIdentifier(localeIdentifier));
}

QDateTime dateWithString(const QString &text, const QString &pattern)
{
    return parsePattern(text, pattern, fixedLocale());
}

QDateTime dateWithRFC822Date(const QString &text)
{
    // The weekday and the seconds must be present. The zone field takes names as well as digits,
    // so both "GMT" and "+0000" end the text correctly.
    return parsePattern(text, QStringLiteral("EEE, dd MMM yyyy HH:mm:ss ZZZ"), fixedLocale());
}

QDateTime dateWithISO8601Date(const QString &text)
{
    // The quoted Z is plain text and yields no offset, so UTC has to be passed in. Numeric offsets
    // and fractional seconds do not match.
    return parsePattern(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"), fixedLocale(), QTimeZone::utc());
}

QDateTime dateWithPreprocessorDate(const char *text)
{
    if (!text)
        return {};
    // The compiler's __DATE__ pads a one-digit day with a second blank, as in "Mar  7 2021"; a
    // pattern blank matches the whole run. The result is local midnight.
    return parsePattern(QString::fromUtf8(text), QStringLiteral("MMM d yyyy"), fixedLocale());
}

QDateTime dateWithUnformattedDate(const QString &text)
{
    if (text.isNull())
        return {};
    QDateTime result;
    for (const DetectedItem &item : findDataItems(text))
        result = item.kind == DetectedItem::Kind::Date ? item.date : QDateTime();
    return result;
}

// --- calendar days -------------------------------------------------------------------

QDateTime localDateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    // Skipped by a daylight-saving change: read the wall-clock time with the offset in
    // force before the gap, which lands the same distance past the change.
    const QDateTime asUtc(date, time, Qt::UTC);
    // The offset is taken a day earlier, before the change. In New York 02:30 on 14 March 2021
    // does not exist; with the earlier -5 hours it is 07:30 UTC, which reads as 03:30 local time.
    const int offsetBefore = asUtc.addDays(-1).toLocalTime().offsetFromUtc();
    return asUtc.addSecs(-offsetBefore).toLocalTime();
}

int expandTwoDigitYear(int twoDigitYear)
{
    const int start = QDate::currentDate().year() - 80;
    // Puts the two digits in the century of the window's first year. In 2026 the window starts at
    // 1946: 50 gives 1950, while 21 gives 1921, which is too early and moves to 2021. Results run
    // from 80 years back to 19 years ahead.
    int year = start - start % 100 + twoDigitYear % 100;
    if (year < start)
        year += 100;
    return year;
}

QDateTime nextDay(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    // Steps by calendar day and not by 24 hours, so the clock time stays the same across a
    // daylight-saving change. If that time is skipped on the new day, localDateTime moves it past
    // the gap.
    return localDateTime(local.date().addDays(1), local.time());
}

QDateTime previousDay(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    return localDateTime(local.date().addDays(-1), local.time());
}

QDateTime tomorrow() { return nextDay(QDateTime::currentDateTime()); }

QDateTime yesterday() { return previousDay(QDateTime::currentDateTime()); }

// --- comparison ----------------------------------------------------------------------

bool isLaterThan(const QDateTime &date, const QDateTime &other)
{
    // The same moment counts as well, so two equal dates satisfy both this and isEarlierThan. An
    // invalid date on either side gives false in both, which means one result is not the negation
    // of the other.
    return date.isValid() && other.isValid() && date >= other;
}

bool isEarlierThan(const QDateTime &date, const QDateTime &other)
{
    return date.isValid() && other.isValid() && date <= other;
}
