// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "predicate.h" // makePredicate belongs to the same family of builders

#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <type_traits>

// ---- Descriptions

// For each name, in order, "\n<name>: <description of the value>"; the pieces joined
// without separator, so the text begins with a line break; empty for no names. The
// values are the object's Qt properties (dynamic ones included); a name the object
// has no property for, and a null object, show "(null)".
QString makeDescription(const QObject *object, const QStringList &propertyNames);
// The same for the values of a dictionary.
QString makeDescription(const QVariantMap &values, const QStringList &propertyNames);

// ---- Dictionaries of variables

namespace utilities_detail {
inline QVariant variableValue(const QVariant &value) { return value; }
inline QVariant variableValue(const QString &text) { return text.isNull() ? QVariant() : QVariant(text); }
inline QVariant variableValue(const char *text) { return text ? QVariant(QString::fromUtf8(text)) : QVariant(); }
inline QVariant variableValue(std::nullptr_t) { return QVariant(); }
template <typename T> QVariant variableValue(T *pointer) { return pointer ? QVariant::fromValue(pointer) : QVariant(); }
template <typename T>
requires(!std::is_pointer_v<T>) QVariant variableValue(const T &value) { return QVariant::fromValue(value); }

std::optional<QVariantMap> dictionaryOfVariables(const char *names, const QVariantList &values);
} // namespace utilities_detail

// `names` is the comma-separated source text of the variables: each name, trimmed of
// white space, maps to the value in the same position. A nil value (null text,
// invalid QVariant, null pointer) is stored as the text "(null)"; a repeated name keeps
// its last value. nullopt when the text holds no names. When the counts differ, the
// pairs that exist are kept and a warning is logged.
template <typename... Values>
std::optional<QVariantMap> _makeDictionaryOfVariables(const char *names, const Values &...values)
{
    return utilities_detail::dictionaryOfVariables(names, QVariantList{utilities_detail::variableValue(values)...});
}

// makeDictionaryOfVariables(width, height) gives {"width": width, "height": height}.
#define makeDictionaryOfVariables(...) _makeDictionaryOfVariables(#__VA_ARGS__ __VA_OPT__(, ) __VA_ARGS__)

// ---- Temporary items

// A new, empty, uniquely named folder (mode 0700) on the volume of the home folder,
// so that items can be moved into place from it by renaming: under
// $XDG_CACHE_HOME/<application>/TemporaryItems/, or under ~/.cache/… when the cache
// folder lives on another volume. Null when neither can be made; the error is logged.
QString makeTempDirectory();
// "<new temporary folder>/1.<extension>" (or a free variant of it); nothing is created
// at the path itself. Null when there is no temporary folder.
QString makeTempFilepath(const QString &extension);

// ---- Colours, rectangles

// A rectangle boxed for storing in lists and dictionaries.
QVariant makeRectValue(double x, double y, double width, double height);

// ---- Pseudo-random numbers, from the system's random(), which the core object seeds

// low + (high − low) · random() / 2147483647.
double generateRandomFloatBetween(double low, double high);
// An integer from a to b, both included, in either order (b may be below a). The
// span is computed in 64 bits, so the full 32-bit range works.
qint32 generateRandomIntBetween(qint32 a, qint32 b);
