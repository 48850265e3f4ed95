// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <concepts>
#include <initializer_list>
#include <type_traits>
#include <vector>

// The textual description of a value, as "%@" shows it: texts as they are, numbers
// in decimal, lists as "(\n    a,\n    b\n)", dictionaries as "{\n    k = v;\n}",
// dates as "2021-03-07 09:05:02 +0000", URLs as their text, absent values as "(null)".
QString description(const QVariant &value);
inline QString description(const QString &text) { return text.isNull() ? QStringLiteral("(null)") : text; }
QString description(const QDateTime &date);
inline QString description(const QUrl &url) { return url.isEmpty() ? QStringLiteral("(null)") : url.toString(); }

// One argument of a printf-style format. Integers, reals and C strings feed the
// ordinary conversions; everything else is an object for "%@".
class FormatArg final
{
public:
    enum class Kind { Signed, Unsigned, Real, CString, Object };

    template <typename T>
    requires(std::is_integral_v<T> &&std::is_signed_v<T>) FormatArg(T v) : m_kind(Kind::Signed), m_signed(v) {}
    template <typename T>
    requires(std::is_integral_v<T> &&std::is_unsigned_v<T> && !std::is_same_v<T, bool>) FormatArg(T v)
        : m_kind(Kind::Unsigned), m_unsigned(v)
    {
    }
    FormatArg(bool v) : m_kind(Kind::Signed), m_signed(v ? 1 : 0) {}
    template <typename T>
    requires std::is_floating_point_v<T> FormatArg(T v) : m_kind(Kind::Real), m_real(double(v)) {}
    FormatArg(const char *s) : m_kind(Kind::CString), m_text(s ? QString::fromUtf8(s) : QString()) {}
    FormatArg(const QString &s) : m_kind(Kind::Object), m_text(description(s)) {}
    FormatArg(const QLatin1String &s) : m_kind(Kind::Object), m_text(s) {}
    FormatArg(const QUrl &u) : m_kind(Kind::Object), m_text(description(u)) {}
    FormatArg(const QDateTime &d) : m_kind(Kind::Object), m_text(description(d)) {}
    FormatArg(const QVariant &v) : m_kind(Kind::Object), m_text(description(v)) {}
    FormatArg(const QStringList &l) : m_kind(Kind::Object), m_text(description(QVariant(l))) {}
    FormatArg(const QVariantList &l) : m_kind(Kind::Object), m_text(description(QVariant(l))) {}
    FormatArg(const QVariantMap &m) : m_kind(Kind::Object), m_text(description(QVariant(m))) {}
    FormatArg(std::nullptr_t) : m_kind(Kind::Object), m_text(QStringLiteral("(null)")) {}

    Kind kind() const { return m_kind; }
    qint64 toSigned() const;
    quint64 toUnsigned() const;
    double toReal() const;
    QString text() const { return m_text; }

private:
    Kind m_kind;
    qint64 m_signed = 0;
    quint64 m_unsigned = 0;
    double m_real = 0;
    QString m_text;
};

// Formats like printf ("%i", "%li", "%lu", "%llu", "%.2f", "%s", "%x", "%%", widths,
// flags) where "%@" takes a value's description. A missing argument formats as empty.
QString formatString(const QString &format, const std::vector<FormatArg> &args);

template <typename... Args> QString makeString(const QString &format, const Args &...args)
{
    return formatString(format, std::vector<FormatArg>{FormatArg(args)...});
}

// The entry for the text in the application's main translation table, else the text.
QString localized(const QString &text);

template <typename... Args> QString makeLocalizedString(const QString &format, const Args &...args)
{
    return formatString(localized(format), std::vector<FormatArg>{FormatArg(args)...});
}
