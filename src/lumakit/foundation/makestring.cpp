// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "makestring.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <cstdio>
#include <locale.h>

namespace {
// Turns values into readable text and fills printf-like formats. description() renders a value,
// and for lists and maps it works recursively through describeElement(), while indentLines()
// shifts the nested lines by four spaces at each level. formatString() walks a format, rebuilds
// each numeric directive to suit the type FormatArg converts to, and leaves the number itself to
// formatNumber(), which works in the C locale. localized() stands apart and only looks up a
// translation.
QString indentLines(const QString &text)
{
    QString out = text;
    // Only lines after a newline are shifted; the caller writes the indent of the first line
    // itself.
    out.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    return out;
}

// Texts inside collections are quoted when they hold anything but plain word characters.
QString describeElement(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        // Empty text starts as not plain, so it appears as "" instead of vanishing from the list.
        bool plain = !s.isEmpty();
        for (QChar c : s)
            plain = plain && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'));
        if (plain)
            return s;
        QString escaped = s;
        // Backslashes must be doubled first; the other way round, the ones added before the quotes
        // would be doubled too. The text a"b becomes a\"b.
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    return description(value);
}

// The C locale's numbers ("1.50", never "1,50"), whatever LC_NUMERIC the process has:
// Qt sets the environment's locale at start, and machine-readable texts need one format.
locale_t numberLocale()
{
    // Created once and kept for the life of the process, because formatNumber() needs it for each
    // number.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// The spec must fit the types of the values exactly, since snprintf cannot check them;
// formatString() ensures this by adding the length itself and casting. Output beyond 511
// characters is cut off.
template <typename... Args> QString formatNumber(const QByteArray &spec, Args... values)
{
    char buffer[512];
    // uselocale() changes the locale of the calling thread only, so other threads are not
    // disturbed; the previous one is put back right after the call.
    const locale_t previous = uselocale(numberLocale());
    std::snprintf(buffer, sizeof buffer, spec.constData(), values...);
    uselocale(previous);
    return QString::fromLatin1(buffer);
}
} // namespace

QString description(const QDateTime &date)
{
    if (!date.isValid())
        return QStringLiteral("(null)");
    // The conversion to UTC is what makes the fixed " +0000" true: 14:00 at two hours ahead of UTC
    // is written as 12:00:00 +0000.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString description(const QVariant &value)
{
    // A null string is let through, so that the overload for strings decides how it is shown.
    if (!value.isValid() || (value.isNull() && value.typeId() != QMetaType::QString))
        return QStringLiteral("(null)");
    switch (value.typeId()) {
    case QMetaType::QString:
        return description(value.toString());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough to read back the same double, at the price of longer
        // texts: 0.1 gives 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        return description(value.toDateTime());
    case QMetaType::QUrl:
        return description(value.toUrl());
    case QMetaType::QByteArray:
        // The length is that of the whole array, but at most the first 32 bytes are shown, as 64
        // digits.
        return QLatin1Char('{') + QStringLiteral("length = %1, bytes = 0x").arg(value.toByteArray().size()) +
               QString::fromLatin1(value.toByteArray().left(32).toHex()) + QLatin1Char('}');
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // Without this case the join below would leave a blank line between the brackets.
        if (list.isEmpty())
            return QStringLiteral("(\n)");
        QStringList parts;
        for (const QVariant &element : list)
            parts << QStringLiteral("    ") + indentLines(describeElement(element));
        return QStringLiteral("(\n") + parts.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QString out = QStringLiteral("{\n");
        // QVariantMap iterates in key order, so equal maps give equal text.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out += QStringLiteral("    ") + indentLines(describeElement(it.key())) + QStringLiteral(" = ") +
                   indentLines(describeElement(it.value())) + QStringLiteral(";\n");
        return out + QLatin1Char('}');
    }
    default:
        return value.toString();
    }
}

qint64 FormatArg::toSigned() const
{
    switch (m_kind) {
    case Kind::Signed:
        return m_signed;
    case Kind::Unsigned:
        return qint64(m_unsigned);
    case Kind::Real:
        return qint64(m_real);
    default:
        return m_text.toLongLong();
    }
}

// A negative Signed value wraps around, so "%x" with -1 prints sixteen f digits.
quint64 FormatArg::toUnsigned() const
{
    switch (m_kind) {
    case Kind::Signed:
        return quint64(m_signed);
    case Kind::Unsigned:
        return m_unsigned;
    case Kind::Real:
        return quint64(m_real);
    default:
        return m_text.toULongLong();
    }
}

double FormatArg::toReal() const
{
    switch (m_kind) {
    case Kind::Signed:
        return double(m_signed);
    case Kind::Unsigned:
        return double(m_unsigned);
    case Kind::Real:
        return m_real;
    default:
        return m_text.toDouble();
    }
}

// Copies plain characters and replaces directives, taking the arguments in order. A directive
// whose argument is missing prints nothing, and surplus arguments are ignored. A literal percent
// sign should be written "%%", which uses no argument.
QString formatString(const QString &format, const std::vector<FormatArg> &args)
{
    QString out;
    out.reserve(format.size() + 16 * qsizetype(args.size()));
    size_t next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out += c;
            continue;
        }
        // Collect "%[flags][width][.precision][length]conversion".
        qsizetype j = i + 1;
        QByteArray spec("%");
        while (j < n && QByteArrayView("-+ #0").contains(char(format.at(j).unicode())))
            spec += char(format.at(j++).unicode());
        while (j < n && format.at(j).isDigit())
            spec += char(format.at(j++).unicode());
        if (j < n && format.at(j) == QLatin1Char('.')) {
            spec += '.';
            ++j;
            while (j < n && format.at(j).isDigit())
                spec += char(format.at(j++).unicode());
        }
        // Length letters are skipped, not copied: "%-5ld" leaves the spec "%-5", and "lld" is
        // added below to match the 64-bit value passed.
        while (j < n && QByteArrayView("hlqjztL").contains(char(format.at(j).unicode())))
            ++j; // the argument's own type decides the width
        // The format ended inside a directive; the rest is copied as it stands, so "abc %5" stays
        // unchanged.
        if (j >= n) {
            out += format.mid(i);
            break;
        }
        const QChar conv = format.at(j);
        // Moves to the conversion letter, so the loop's own step continues right after it.
        i = j;
        if (conv == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        const FormatArg *arg = next < args.size() ? &args[next] : nullptr;
        ++next;
        switch (conv.unicode()) {
        // Text, character and pointer directives do not use the collected spec, so a width or
        // precision has no effect on them.
        case '@':
            out += arg ? arg->text() : QString();
            break;
        case 'd':
        case 'i':
            if (arg)
                out += formatNumber(spec + "lld", static_cast<long long>(arg->toSigned()));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            if (arg)
                out += formatNumber(spec + "ll" + char(conv.unicode()),
                                    static_cast<unsigned long long>(arg->toUnsigned()));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            if (arg)
                out += formatNumber(spec + char(conv.unicode()), arg->toReal());
            break;
        case 's':
        case 'S':
            if (arg)
                out += arg->kind() == FormatArg::Kind::CString || arg->kind() == FormatArg::Kind::Object
                           ? arg->text()
                           : QString::number(arg->toSigned());
            break;
        case 'c':
        case 'C':
            if (arg)
                out += QChar(char16_t(arg->toUnsigned()));
            break;
        case 'p':
            if (arg)
                out += QStringLiteral("0x") + QString::number(arg->toUnsigned(), 16);
            break;
        default:
            out += QLatin1Char('%') + conv;
            // Gives the argument back, so the next directive receives it: "%y %d" with 7 prints
            // "%y 7".
            --next;
            break;
        }
    }
    return out;
}

// The text itself serves as the key, and translate() returns it unchanged when no translation is
// installed.
QString localized(const QString &text) { return QCoreApplication::translate("Localizable", text.toUtf8().constData()); }
