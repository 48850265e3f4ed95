// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>

#include <QDateTime>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <limits>

namespace {

// A stored value as a warning names it.
QString describe(const QVariant &value)
{
    // The answer is both the wording of the warning and part of what unusable() remembers, so long
    // values are cut: texts after 100 characters, lists and dictionaries after five entries.
    switch (value.typeId()) {
    case QMetaType::QString:
        return QLatin1Char('"') + value.toString().left(100) + QLatin1Char('"');
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        // 17 significant digits tell any two doubles apart, so 0.1 is shown as
        // 0.10000000000000001.
        return QStringLiteral("the real %1").arg(value.toDouble(), 0, 'g', 17);
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return value.toString();
    case QMetaType::QDateTime:
        return QStringLiteral("the date ") + value.toDateTime().toString(Qt::ISODate);
    case QMetaType::QByteArray:
        return QStringLiteral("data of %1 bytes").arg(value.toByteArray().size());
    case QMetaType::QVariantList: {
        QStringList elements;
        // Elements are described by the same function, so nested lists work too. A stored list of
        // 1 to 6 reads "an array (1, 2, 3, 4, 5, …)".
        for (const QVariant &element : value.toList().mid(0, 5))
            elements << describe(element);
        return QStringLiteral("an array (%1%2)")
            .arg(elements.join(QStringLiteral(", ")), value.toList().size() > 5 ? QStringLiteral(", …") : QString());
    }
    case QMetaType::QVariantMap:
        return QStringLiteral("a dictionary (keys %1)").arg(value.toMap().keys().mid(0, 5).join(QStringLiteral(", ")));
    default:
        return QString::fromLatin1(value.metaType().name());
    }
}

// Says once per key and value that the stored value is not used, and answers the fallback.
template <typename T>
T unusable(const QString &key, const QVariant &stored, const T &fallback, const QString &fallbackText)
{
    // An invalid variant means that there is no value to complain about: the fallback is answered
    // without a warning.
    if (!stored.isValid())
        return fallback;
    // Being static in a template, the lock and the set exist once for each type T; the key within
    // the remembered text keeps settings of the same type apart.
    static QMutex lock;
    static QSet<QString> reported;
    const QString shown = describe(stored);
    {
        // The lock covers the lookup and the insertion together, so two threads reading the same
        // bad value warn once. It is released before the log call.
        QMutexLocker locker(&lock);
        if (reported.contains(key + QLatin1Char('=') + shown))
            return fallback;
        reported.insert(key + QLatin1Char('=') + shown);
    }
    lw_log_level(LogWarning,
                 QStringLiteral("Warning: the setting %@ holds %@, which is not a usable value; %@ is used instead"),
                 key, shown, fallbackText);
    return fallback;
}

// An integer, or a real without a fraction; nullopt for anything else (a boolean, a text,
// NaN, 0.5). Reals beyond the 64-bit range are clamped to it.
std::optional<qint64> integerOf(const QVariant &stored)
{
    // Switching on the stored type, rather than asking QVariant to convert, is what keeps a
    // boolean or a text such as "12" from passing as a number.
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt: {
        bool ok = false;
        const qint64 number = stored.toLongLong(&ok);
        if (ok)
            return number;
        if (stored.typeId() == QMetaType::ULongLong)
            return std::numeric_limits<qint64>::max();
        return std::nullopt;
    }
    case QMetaType::Double: {
        const double real = stored.toDouble();
        // Infinity is refused here along with NaN; the clamping below is for finite reals only.
        if (!std::isfinite(real) || std::trunc(real) != real)
            return std::nullopt;
        // 2^63 is exact as a double, while the largest qint64, 2^63 - 1, is not. Hence the test
        // with >=: 1e19 becomes 9223372036854775807. Converting a real outside the range would be
        // undefined behaviour.
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (real >= limit)
            return std::numeric_limits<qint64>::max();
        // -2^63 itself fits a qint64, so only reals below it are clamped.
        if (real < -limit)
            return std::numeric_limits<qint64>::min();
        return qint64(real);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// The boolean is tested first because integerOf() refuses booleans. A stored 2.0 is on and 0 is
// off, while 0.5 or a text falls through to the registered default.
bool FlagSetting::isOn() const
{
    const QVariant stored = defaultObject(key);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (const std::optional<qint64> number = integerOf(stored))
        return *number != 0;
    const bool fallback = registered.value_or(false);
    return unusable(key, stored, fallback, fallback ? QStringLiteral("on") : QStringLiteral("off"));
}

// Written as an integer, which isOn() reads back through integerOf().
void FlagSetting::set(bool on) const { setDefaultInt(key, on ? 1 : 0); }

// A number below `minimum` is treated like one of the wrong type: with a minimum of 1 and a
// default of 3000, a stored 0 reads as 3000 and a stored 12.0 as 12.
qint64 CountSetting::value() const
{
    const QVariant stored = defaultObject(key);
    if (const std::optional<qint64> number = integerOf(stored); number && *number >= minimum)
        return *number;
    const qint64 fallback = registered.value_or(0);
    return unusable(key, stored, fallback, QString::number(fallback));
}

// The range is not checked on writing: a number below `minimum` is stored as given, and value()
// then answers the default.
void CountSetting::set(qint64 value) const { setDefaultInt(key, value); }

namespace {
// The elements of a stored list when each is a word; nullopt otherwise.
std::optional<QStringList> wordsOfList(const QVariant &stored)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    QStringList words;
    // One unsuitable element rejects the whole list, so a caller never gets part of it. An empty
    // list passes and gives an empty, but present, result.
    for (const QVariant &element : stored.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        const QString word = element.toString();
        if (word.isEmpty() || word.contains(blank))
            return std::nullopt;
        words << word;
    }
    return words;
}
} // namespace

// A text is answered as stored, even when empty. The list "iso", "img" becomes "iso img"; a list
// holding "a b" or a number is unusable as a whole and gives the default.
QString TextSetting::value() const
{
    const QVariant stored = defaultObject(key);
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    if (stored.typeId() == QMetaType::QVariantList)
        if (const std::optional<QStringList> words = wordsOfList(stored))
            return words->join(QLatin1Char(' '));
    const QString fallback = registered.value_or(QString());
    return unusable(key, stored, fallback, QLatin1Char('"') + fallback + QLatin1Char('"'));
}

QStringList TextSetting::words() const
{
    // The list is looked at before value() is asked, since joining and splitting again would turn
    // an empty list into one empty word.
    const QVariant stored = defaultObject(key);
    if (stored.typeId() == QMetaType::QVariantList)
        if (std::optional<QStringList> words = wordsOfList(stored))
            return *words; // an empty list has no words, not one empty word
    // Every single white-space character separates.
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    // Reached for a text, and for anything unusable, where value() warns and its default is split
    // instead: "iso img mkv mov mp4" gives five words.
    return value().split(whitespace);
}

void TextSetting::set(const QString &value) const { setDefaultString(key, value); }
