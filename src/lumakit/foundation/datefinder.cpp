// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "datefinder.h"

#include "dates.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

using Kind = DetectedItem::Kind;

// Case-insensitive matching lets the lower-cased name lists match "MARCH" and "march" alike. The
// Unicode option makes \w and \d cover non-ASCII characters, so a boundary such as (?!\w) also
// holds next to an accented letter.
constexpr auto kOptions = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// Names of months and weekdays, English and the user's, as one alternation each.
struct Names
{
    // Doubles as the source of monthPattern and as the lookup from captured text back to 1–12, so
    // keys and captures must both be normalised by withoutFinalDot.
    QHash<QString, int> months; // lower case, without a final "."
    QString monthPattern;
    QString weekdayPattern;
    bool dayFirst = false; // the user's locale writes 7/3 for 7 March
};

QString alternation(QStringList names)
{
    names.removeDuplicates();
    // An empty name would become an empty branch, and an empty branch matches at every position.
    names.removeAll(QString());
    // Longest first, so "March" wins over "Mar".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // Escaping comes after the sort, so added backslashes cannot distort the lengths that decide
    // the order.
    for (QString &name : names)
        name = QRegularExpression::escape(name);
    return names.join(QLatin1Char('|'));
}

QString withoutFinalDot(QString name)
{
    // Abbreviations can carry a dot in the locale data. It is dropped here and allowed again as an
    // optional "\.?" in the patterns, so "Mar" and "Mar." share one key.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name.toLower();
}

Names buildNames()
{
    Names names;
    const QLocale user;
    QStringList weekdays;
    // The user's locale comes second because insert() replaces an existing key: where an English
    // name and a local one are spelled the same, the local meaning wins.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), user}) {
        for (int m = 1; m <= 12; ++m)
            for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                names.months.insert(withoutFinalDot(locale.monthName(m, type)), m);
                // Some languages inflect a month name beside a day number, so the standalone form
                // can differ from the one used in a date; both are accepted.
                names.months.insert(withoutFinalDot(locale.standaloneMonthName(m, type)), m);
            }
        for (int d = 1; d <= 7; ++d)
            for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat})
                weekdays << withoutFinalDot(locale.dayName(d, type))
                         << withoutFinalDot(locale.standaloneDayName(d, type));
    }
    names.months.insert(QStringLiteral("sept"), 9);
    names.monthPattern = alternation(names.months.keys());
    names.weekdayPattern = alternation(weekdays);
    const QString shortFormat = user.dateFormat(QLocale::ShortFormat);
    const qsizetype day = shortFormat.indexOf(QLatin1Char('d'));
    const qsizetype month = shortFormat.indexOf(QLatin1Char('M'));
    // The order of the letters in the short format decides: "d.M.yy" has d at 0 and M at 2, so the
    // day comes first; "M/d/yy" gives the opposite.
    names.dayFirst = day >= 0 && (month < 0 || day < month);
    return names;
}

// A time: "9:05", "09:05:02.250", "9:05 PM", "9 p.m.", then an optional zone.
const QString kTime = QStringLiteral(
    "(?:(?<th>\\d{1,2}):(?<tm>\\d{2})(?::(?<ts>\\d{2})(?:[.,](?<tf>\\d{1,9}))?)?(?![\\d:])"
    "(?:\\s*(?<tap>[ap])\\.?m(?!\\w)\\.?)?"
    "|(?<th2>\\d{1,2})\\s*(?<tap2>[ap])\\.?m(?!\\w)\\.?)"
    "(?:\\s*(?<tz>z(?!\\w)|[+-]\\d{2}(?::?\\d{2})?(?!\\d)|(?:gmt|utc|ut)(?:[+-]\\d{1,2}(?::?\\d{2})?)?(?!\\w)"
    "|[ecmp][sd]t(?!\\w)))?");

// How a time follows a date written in words or numbers: ", 9:05", " at 9:05".
QString timeAfterDate() { return QStringLiteral("(?:,?\\s+(?:at\\s+)?") + kTime + QStringLiteral(")?"); }

std::optional<int> zoneOffset(QString zone)
{
    // The patterns ignore case, so the zone may arrive as "z" or "gmt+1"; the table and the
    // expression below expect capitals.
    zone = zone.toUpper();
    static const QHash<QString, int> named = {
        {QStringLiteral("Z"), 0},           {QStringLiteral("UT"), 0},          {QStringLiteral("UTC"), 0},
        {QStringLiteral("GMT"), 0},         {QStringLiteral("EST"), -5 * 3600}, {QStringLiteral("EDT"), -4 * 3600},
        {QStringLiteral("CST"), -6 * 3600}, {QStringLiteral("CDT"), -5 * 3600}, {QStringLiteral("MST"), -7 * 3600},
        {QStringLiteral("MDT"), -6 * 3600}, {QStringLiteral("PST"), -8 * 3600}, {QStringLiteral("PDT"), -7 * 3600},
    };
    if (named.contains(zone))
        return named.value(zone);
    // The prefix is optional, and one or two hour digits may be followed by two minute digits:
    // "GMT+1" gives 1 and 0, "+0530" gives 5 and 30.
    const QRegularExpression offset(QStringLiteral("^(?:GMT|UTC|UT)?([+-])(\\d{1,2})(?::?(\\d{2}))?$"));
    const QRegularExpressionMatch m = offset.match(zone);
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(2).toInt();
    const int minutes = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    // kTime checks only the shape of an offset, so "+9900" reaches this point. Returning nothing
    // makes capturedTime treat the whole time as impossible.
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    // Seconds east of UTC, with the sign applied to hours and minutes together: "-0330" is -(3 *
    // 3600 + 30 * 60) = -12600.
    return (m.captured(1) == QLatin1String("-") ? -1 : 1) * (hours * 3600 + minutes * 60);
}

struct TimeOfDay
{
    QTime time;
    // Seconds east of UTC; empty when the text named no zone and the time is local wall-clock
    // time.
    std::optional<int> offset;
};

// The time captured by kTime; nullopt when there is none, an invalid time when it is impossible.
std::optional<TimeOfDay> capturedTime(const QRegularExpressionMatch &m)
{
    // Group names must be unique within an expression, so the two branches of kTime use separate
    // names: th and tap for times with a colon, th2 and tap2 for a bare hour such as "9pm".
    QString hourText = m.captured(QStringLiteral("th"));
    QString half = m.captured(QStringLiteral("tap"));
    int minute = 0, second = 0, msec = 0;
    if (!hourText.isEmpty()) {
        minute = m.captured(QStringLiteral("tm")).toInt();
        second = m.captured(QStringLiteral("ts")).toInt();
        const QString fraction = m.captured(QStringLiteral("tf"));
        // Pads or cuts the fraction to three digits: "5" becomes "500", "25" becomes "250" and
        // "123456" becomes "123". Further digits are dropped without rounding.
        msec = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    } else {
        hourText = m.captured(QStringLiteral("th2"));
        half = m.captured(QStringLiteral("tap2"));
        if (hourText.isEmpty())
            return std::nullopt;
    }
    int hour = hourText.toInt();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return TimeOfDay{};
        // The remainder turns 12 into 0 before the half day is added, so 12 AM is hour 0, 12 PM is
        // 12 and 9 PM is 21.
        hour = hour % 12 + (half.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0 ? 12 : 0);
    }
    // Values such as 25:00 or 9:75 fit the pattern but yield an invalid QTime, which dateOf turns
    // into an invalid date.
    TimeOfDay result{QTime(hour, minute, second, msec), std::nullopt};
    const QString zone = m.captured(QStringLiteral("tz"));
    if (!zone.isEmpty()) {
        result.offset = zoneOffset(zone);
        if (!result.offset)
            return TimeOfDay{};
    }
    return result;
}

// The date of a match, or an invalid date when the match names an impossible one.
QDateTime dateOf(int year, int month, int day, const QRegularExpressionMatch &m)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    const std::optional<TimeOfDay> time = capturedTime(m);
    if (!time)
        return localDateTime(date, QTime(12, 0));
    if (!time->time.isValid())
        return {};
    // The offset is subtracted to reach UTC: 09:05 at +0100 is 08:05 UTC, which is then shown in
    // local time. Near midnight the local date may therefore differ from the one written.
    if (time->offset)
        return QDateTime(date, time->time, Qt::UTC).addSecs(-*time->offset).toLocalTime();
    return localDateTime(date, time->time);
}

int yearOf(const QString &text)
{
    if (text.isEmpty())
        return QDate::currentDate().year();
    const int year = text.toInt();
    return text.size() <= 2 ? expandTwoDigitYear(year) : year;
}

struct Candidate
{
    qsizetype start = 0;
    qsizetype end = 0;
    Kind kind = Kind::Date;
    QDateTime date;
};

// Runs one pattern over the text and appends what interpret accepts. Matches of the same pattern
// do not overlap, and a rejected match still uses up its text; overlaps between patterns are left
// to findDataItems.
template <typename Interpret>
void collect(const QString &text, const QString &pattern, QList<Candidate> &out, Interpret interpret)
{
    const QRegularExpression re(pattern, kOptions);
    Q_ASSERT_X(re.isValid(), "findDataItems", qPrintable(re.errorString()));
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (std::optional<Candidate> c = interpret(m))
            out.append(*c);
    }
}

std::optional<Candidate> dateCandidate(const QRegularExpressionMatch &m, const QDateTime &date)
{
    if (!date.isValid())
        return std::nullopt;
    return Candidate{m.capturedStart(), m.capturedEnd(), Kind::Date, date};
}

void collectDates(const QString &text, QList<Candidate> &out)
{
    // Built anew on each call, so a change of the default locale takes effect at the next search.
    // The lambdas below hold references to it, which is fine because collect runs them before it
    // returns.
    const Names names = buildNames();
    // The weekday becomes part of the found range, but it is not compared with the date: a wrong
    // weekday before a valid date does not reject it.
    const QString weekday = QStringLiteral("(?:(?:") + names.weekdayPattern + QStringLiteral(")\\.?,?\\s+)?");
    // The lookahead stops a short name from matching inside a longer word, as "Mar" would in
    // "Marble".
    const QString month = QStringLiteral("(?<mn>") + names.monthPattern + QStringLiteral(")(?!\\w)\\.?");
    const QString ordinal = QStringLiteral("(?:st|nd|rd|th)?");
    auto monthNumber = [&names](const QRegularExpressionMatch &m) {
        // A name missing from the table gives month 0, which makes an invalid QDate, so the
        // candidate is dropped.
        return names.months.value(withoutFinalDot(m.captured(QStringLiteral("mn"))), 0);
    };

    // 2021-03-07, 2021-03-07T09:05:02Z, 2021-03-07 09:05
    collect(text,
            QStringLiteral("(?<![\\w-])(?<y>\\d{4})-(?<mo>\\d{2})-(?<d>\\d{2})(?!\\d)(?:(?:t|\\s+)") + kTime +
                QStringLiteral(")?"),
            out, [](const QRegularExpressionMatch &m) {
                return dateCandidate(m, dateOf(m.captured(QStringLiteral("y")).toInt(),
                                               m.captured(QStringLiteral("mo")).toInt(),
                                               m.captured(QStringLiteral("d")).toInt(), m));
            });

    // 7 March 2021, 7th of March, 07-Mar-2021, Sun, 07 Mar 2021 09:05:02 +0000
    collect(text,
            QStringLiteral("(?<!\\w)") + weekday + QStringLiteral("(?<d>\\d{1,2})") + ordinal +
                QStringLiteral("\\.?(?:\\s+of)?(?:\\s+|-)") + month +
                QStringLiteral("(?:(?:,?\\s+|-)(?<y>\\d{4})(?!\\d))?") + timeAfterDate(),
            out, [&](const QRegularExpressionMatch &m) {
                return dateCandidate(m, dateOf(yearOf(m.captured(QStringLiteral("y"))), monthNumber(m),
                                               m.captured(QStringLiteral("d")).toInt(), m));
            });

    // March 7, 2021; Sunday, March 7th 2021; Mar 7
    collect(text,
            QStringLiteral("(?<!\\w)") + weekday + month + QStringLiteral("\\s+(?<d>\\d{1,2})") + ordinal +
                QStringLiteral("(?!\\w)(?:,?\\s+(?<y>\\d{4})(?!\\d))?") + timeAfterDate(),
            out, [&](const QRegularExpressionMatch &m) {
                return dateCandidate(m, dateOf(yearOf(m.captured(QStringLiteral("y"))), monthNumber(m),
                                               m.captured(QStringLiteral("d")).toInt(), m));
            });

    // 07.03.2021, 7.3.2021, 07.03.21 (a two-digit year only after two-digit day and month)
    collect(text,
            QStringLiteral("(?<![\\w.])(?<d>\\d{1,2})\\.(?<mo>\\d{1,2})\\.(?<y>\\d{4}|\\d{2})(?!\\d|\\.\\d)") +
                timeAfterDate(),
            out, [](const QRegularExpressionMatch &m) -> std::optional<Candidate> {
                const QString d = m.captured(QStringLiteral("d")), mo = m.captured(QStringLiteral("mo")),
                              y = m.captured(QStringLiteral("y"));
                // With two-digit years "07.03.21" passes while "7.3.21" is rejected; "7.3.2021" is
                // fine because of its four-digit year.
                if (y.size() == 2 && (d.size() != 2 || mo.size() != 2))
                    return std::nullopt; // reads more like a version number
                return dateCandidate(m, dateOf(yearOf(y), mo.toInt(), d.toInt(), m));
            });

    // 3/7/2021, 3-7-21: month first unless the locale or the numbers say otherwise
    collect(text,
            QStringLiteral("(?<![\\w/.-])(?<a>\\d{1,2})(?<sep>[/-])(?<b>\\d{1,2})\\k<sep>(?<y>\\d{4}|\\d{2})"
                           "(?!\\d|[/-]\\d)") +
                timeAfterDate(),
            out, [&names](const QRegularExpressionMatch &m) {
                const int a = m.captured(QStringLiteral("a")).toInt(), b = m.captured(QStringLiteral("b")).toInt();
                // A number above 12 cannot be a month, so 25/3/2021 is 25 March and 3/25/2021 is
                // 25 March in any locale. When both fit, as in 3/7/2021, the locale decides. When
                // both exceed 12, dateOf gets an impossible month and the match is dropped.
                const bool dayFirst = a > 12 || (b <= 12 && names.dayFirst);
                const int year = yearOf(m.captured(QStringLiteral("y")));
                return dateCandidate(m, dayFirst ? dateOf(year, b, a, m) : dateOf(year, a, b, m));
            });

    // 2021/03/07, 2021.03.07
    collect(text,
            QStringLiteral("(?<![\\w/.-])(?<y>\\d{4})(?<sep>[/.])(?<mo>\\d{1,2})\\k<sep>(?<d>\\d{1,2})"
                           "(?!\\d|[/.]\\d)") +
                timeAfterDate(),
            out, [](const QRegularExpressionMatch &m) {
                return dateCandidate(m, dateOf(m.captured(QStringLiteral("y")).toInt(),
                                               m.captured(QStringLiteral("mo")).toInt(),
                                               m.captured(QStringLiteral("d")).toInt(), m));
            });

    // A time alone: today at that time.
    collect(text, QStringLiteral("(?<![\\w:.])") + kTime, out, [](const QRegularExpressionMatch &m) {
        // This also matches the time inside a longer date such as "7 March 2021 at 9:05". That
        // duplicate starts later than the full date and is discarded by findDataItems.
        const QDate today = QDate::currentDate();
        return dateCandidate(m, dateOf(today.year(), today.month(), today.day(), m));
    });
}

void collectLinks(const QString &text, QList<Candidate> &out)
{
    auto link = [&text](const QRegularExpressionMatch &m) -> std::optional<Candidate> {
        qsizetype end = m.capturedEnd();
        // Sentence punctuation after an address is not part of it.
        static const QString trailing = QStringLiteral(".,;:!?'\")]}>");
        // Works backwards one character at a time, so a closing bracket followed by a full stop
        // loses both. A slash is not in the set and stays.
        while (end > m.capturedStart() && trailing.contains(text.at(end - 1)))
            --end;
        return Candidate{m.capturedStart(), end, Kind::Link, {}};
    };
    collect(text, QStringLiteral("(?<![\\w@.])(?:[a-z][a-z0-9+.-]*://|www\\.|mailto:)[^\\s<>\"]+"), out, link);
    collect(text, QStringLiteral("(?<![\\w.%+-])[\\w.%+-]+@(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\\.)+[a-z]{2,}(?!\\w)"),
            out, link);
    collect(text,
            QStringLiteral("(?<![\\w@./-])(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\\.)+"
                           "(?:com|org|net|edu|gov|mil|int|info|biz|io|co|app|dev|me|tv|"
                           "de|uk|fr|ch|at|nl|be|it|es|eu|us|ca|au|jp)(?![\\w-])(?:/[^\\s<>\"]*)?"),
            out, link);
}

void collectPhoneNumbers(const QString &text, QList<Candidate> &out)
{
    auto phone = [](const QRegularExpressionMatch &m) -> std::optional<Candidate> {
        const QString number = m.captured();
        const qsizetype digits = std::count_if(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
        // The international pattern alone allows from 3 to 23 digits, so the count is checked
        // here. The two other patterns have ten digits each and pass.
        if (digits < 7 || digits > 15)
            return std::nullopt;
        return Candidate{m.capturedStart(), m.capturedEnd(), Kind::PhoneNumber, {}};
    };
    collect(text, QStringLiteral("(?<![\\w+])\\+\\d{1,3}(?:[ .-]?\\(?\\d{1,4}\\)?){2,5}(?!\\w)"), out, phone);
    collect(text, QStringLiteral("(?<![\\w(])\\(\\d{3}\\) ?\\d{3}[-. ]\\d{4}(?!\\w)"), out, phone);
    // The back reference requires the same separator twice, so "555-123-4567" matches and
    // "555-123.4567" does not.
    collect(text, QStringLiteral("(?<![\\w.-])\\d{3}([-.])\\d{3}\\1\\d{4}(?![\\w.-]?\\d)"), out, phone);
}

} // namespace

QList<DetectedItem> findDataItems(const QString &text)
{
    QList<Candidate> candidates;
    if (text.isEmpty())
        return {};
    collectDates(text, candidates);
    collectLinks(text, candidates);
    collectPhoneNumbers(text, candidates);
    // The order carries the overlap rule: the loop below keeps the first candidate to reach a
    // stretch of text. Stability matters for full ties of one kind, where the pattern that was
    // collected earlier stays ahead.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.end != b.end)
            return a.end > b.end;
        return a.kind == Kind::Date && b.kind != Kind::Date;
    });
    QList<DetectedItem> items;
    qsizetype covered = 0;
    for (const Candidate &c : candidates) {
        // Ranges are half open, so an item may begin exactly where the last one ended. For "7
        // March 2021 at 9:05" the date covers 0 to 20, and the lone time starting at 16 is
        // skipped.
        if (c.start < covered || c.end <= c.start)
            continue;
        items.append(DetectedItem{c.kind, c.start, c.end - c.start, c.date});
        covered = c.end;
    }
    return items;
}
