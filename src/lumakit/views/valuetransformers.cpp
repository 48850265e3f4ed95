// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "valuetransformers.h"

#include <lumakit/foundation/strings.h>

#include <QAssociativeIterable>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSequentialIterable>

#include <cmath>
#include <limits>

namespace {
// Wraps an int rather than a bool, to agree with the type transformedValueClass() announces.
QVariant number(bool on) { return QVariant(on ? 1 : 0); }

// Tests the stored type, not convertibility: a number could be converted to a string but is not a
// text here.
bool isText(const QVariant &value) { return value.metaType().id() == QMetaType::QString; }

// The element count of a collection; nullopt for values that have none (texts and
// byte arrays are values here, not collections).
std::optional<qsizetype> countOf(const QVariant &value)
{
    const int type = value.metaType().id();
    if (!value.isValid() || type == QMetaType::QString || type == QMetaType::QByteArray)
        return std::nullopt;
    if (value.canConvert<QSequentialIterable>())
        return value.value<QSequentialIterable>().size();
    if (value.canConvert<QAssociativeIterable>())
        return value.value<QAssociativeIterable>().size();
    return std::nullopt;
}

// The table of transformers shared by the whole process. The mutex guards byName; the shared
// pointers keep a transformer alive for its holders after its entry is replaced or removed.
struct Registry
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<const ValueTransformer>> byName;
};

Registry &registry()
{
    // Built on first use, so a lookup made during static initialisation still finds a constructed
    // registry.
    static Registry instance;
    return instance;
}

// A new transformer of the class the name gives; null for a name that is none.
std::shared_ptr<const ValueTransformer> make(const QString &name)
{
    if (name == QLatin1String("ValidEmailValueTransformer"))
        return std::make_shared<ValidEmailValueTransformer>();
    if (name == QLatin1String("InvalidEmailValueTransformer"))
        return std::make_shared<InvalidEmailValueTransformer>();
    if (name == QLatin1String("EmptyArrayValueTransformer"))
        return std::make_shared<EmptyArrayValueTransformer>();
    if (name == QLatin1String("NonemptyArrayValueTransformer"))
        return std::make_shared<NonemptyArrayValueTransformer>();
    if (name == QLatin1String("OddValueTransformer"))
        return std::make_shared<OddValueTransformer>();
    if (name == QLatin1String("EvenValueTransformer"))
        return std::make_shared<EvenValueTransformer>();
    // The number is optional, has at most two digits and no leading zero:
    // Largerthan42ValueTransformer matches, while Largerthan07ValueTransformer and
    // Largerthan100ValueTransformer do not and give null.
    static const QRegularExpression comparison(
        QStringLiteral("^(Smallerthan|Largerthan|Equalto|Differentto)(0|[1-9][0-9]?)?ValueTransformer$"));
    const QRegularExpressionMatch match = comparison.match(name);
    if (!match.hasMatch())
        return nullptr;
    const QString kind = match.captured(1);
    if (kind == QLatin1String("Smallerthan"))
        return std::make_shared<SmallerthanValueTransformer>(name);
    if (kind == QLatin1String("Largerthan"))
        return std::make_shared<LargerthanValueTransformer>(name);
    if (kind == QLatin1String("Equalto"))
        return std::make_shared<EqualtoValueTransformer>(name);
    // The pattern admits four kinds, so whatever reaches this line is Differentto.
    return std::make_shared<DifferenttoValueTransformer>(name);
}
} // namespace

std::shared_ptr<const ValueTransformer> ValueTransformer::named(const QString &name)
{
    Registry &r = registry();
    // Held across both the lookup and the creation, so two threads asking for a new name at once
    // get the same object.
    const QMutexLocker locker(&r.mutex);
    if (const auto found = r.byName.constFind(name); found != r.byName.constEnd())
        return found.value();
    std::shared_ptr<const ValueTransformer> made = make(name);
    // Unknown names are not remembered, so asking for them does not grow the table.
    if (made)
        r.byName.insert(name, made);
    return made;
}

// Removing a built-in name does not disable it: the next named() call makes and registers a fresh
// instance. The entry is keyed by the given name, which need not equal the transformer's own
// name().
void ValueTransformer::setValueTransformer(std::shared_ptr<const ValueTransformer> transformer, const QString &name)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.mutex);
    if (transformer)
        r.byName.insert(name, std::move(transformer));
    else
        r.byName.remove(name);
}

qint32 integerValue(const QVariant &value)
{
    constexpr qint64 kMin = std::numeric_limits<qint32>::min();
    constexpr qint64 kMax = std::numeric_limits<qint32>::max();
    const int type = value.metaType().id();
    if (!value.isValid())
        return 0;
    // Read by hand because the text may continue after the number: "  12abc" gives 12, "-7 days"
    // gives -7, and "abc" gives 0 since no digit follows.
    if (type == QMetaType::QString) {
        const QString text = value.toString();
        qsizetype at = 0;
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        bool negative = false;
        if (at < text.size() && (text.at(at) == QLatin1Char('-') || text.at(at) == QLatin1Char('+')))
            negative = text.at(at++) == QLatin1Char('-');
        qint64 magnitude = 0;
        while (at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9')) {
            // Stops growing at one past the largest 32-bit value, so a long run of digits cannot
            // overflow. The extra one lets a negative text reach the minimum: "-99999999999"
            // becomes -2147483648, and "99999999999" is clamped to 2147483647 below.
            magnitude = std::min<qint64>(magnitude * 10 + (text.at(at).unicode() - '0'), kMax + 1);
            ++at;
        }
        return qint32(std::clamp<qint64>(negative ? -magnitude : magnitude, kMin, kMax));
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        // NaN passes through a clamp unchanged, and converting it to an integer is undefined.
        if (std::isnan(d))
            return 0;
        // Truncates towards zero, so 2.7 gives 2 and -2.7 gives -2. The clamp comes before the
        // cast because casting an out-of-range double is undefined too.
        return qint32(std::clamp<double>(std::trunc(d), double(kMin), double(kMax)));
    }
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (ok)
        return qint32(std::clamp<qint64>(n, kMin, kMax));
    if (type == QMetaType::ULongLong)
        return qint32(kMax);
    return 0;
}

// For Largerthan42ValueTransformer, start stops at 10 and end at 12, which leaves "42". In a name
// of letters only, start runs to the end and the remaining empty text converts to 0.
qint64 NumericComparisonValueTransformer::comparisonValueOfName(const QString &name)
{
    qsizetype start = 0;
    while (start < name.size() && name.at(start).isLetter())
        ++start;
    qsizetype end = name.size();
    while (end > start && name.at(end - 1).isLetter())
        --end;
    return name.mid(start, end - start).toLongLong();
}

QVariant ValidEmailValueTransformer::transformedValue(const QVariant &value) const
{
    return number(isText(value) && isValidEmails(value.toString()));
}

QVariant InvalidEmailValueTransformer::transformedValue(const QVariant &value) const
{
    return number(!(isText(value) && isValidEmails(value.toString())));
}

// Not the negation of the nonempty transformer: a value without a count, such as nil or a text,
// answers 0 to both.
QVariant EmptyArrayValueTransformer::transformedValue(const QVariant &value) const
{
    const std::optional<qsizetype> count = countOf(value);
    return number(count && *count == 0);
}

QVariant NonemptyArrayValueTransformer::transformedValue(const QVariant &value) const
{
    const std::optional<qsizetype> count = countOf(value);
    return number(count && *count != 0);
}

QVariant OddValueTransformer::transformedValue(const QVariant &value) const
{
    // Compared with 0 rather than 1 because the remainder takes the sign of the value: -3 % 2 is
    // -1.
    return number(integerValue(value) % 2 != 0);
}

QVariant EvenValueTransformer::transformedValue(const QVariant &value) const
{
    // Whatever integerValue() reads as 0, nil included, counts as even.
    return number(integerValue(value) % 2 == 0);
}

// The four comparisons work on the truncated integer. Against 5, a value of 5.9 is read as 5: it
// is not larger, it is equal, and it is not different.
QVariant SmallerthanValueTransformer::transformedValue(const QVariant &value) const
{
    return number(integerValue(value) < comparisonValue());
}

QVariant LargerthanValueTransformer::transformedValue(const QVariant &value) const
{
    return number(integerValue(value) > comparisonValue());
}

QVariant EqualtoValueTransformer::transformedValue(const QVariant &value) const
{
    return number(integerValue(value) == comparisonValue());
}

QVariant DifferenttoValueTransformer::transformedValue(const QVariant &value) const
{
    return number(integerValue(value) != comparisonValue());
}
