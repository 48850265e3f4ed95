// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// XML property lists. Values: QString, qint64 (<integer>), double (<real>), bool,
// QDateTime (<date>, UTC, second precision), QByteArray (<data>), QVariantList
// (<array>), QVariantMap (<dict>). Other integer types are written as <integer>.
//
// Text that XML 1.0 cannot carry (control characters other than tab, line feed and
// carriage return; lone surrogates; U+FFFE, U+FFFF) is written as U+FFFD, so the
// writer never produces a file its own reader rejects.
//
// Containers nest at most kPropertyListMaxDepth deep; deeper values are refused by
// the writer and the reader alike.
inline constexpr int kPropertyListMaxDepth = 512;

// An empty result when the value (or something inside it) has no property-list form.
QByteArray propertyListXMLData(const QVariant &value);
// A document whose top level is a dictionary, assembled from separately serialised
// entries, so that a change of one key costs the serialisation of that key only.
// entryXML gives one entry's bytes (empty when the value has no property-list form);
// header + the entries of a non-empty dictionary in key order + footer are byte for
// byte what propertyListXMLData writes for it.
namespace PropertyListDictionary {
QByteArray entryXML(const QString &key, const QVariant &value);
QByteArray header();
QByteArray footer();
// A large array or dictionary entry written in parts: containerHead + the parts'
// elements (containerElementsXML of each, in order) + containerTail are byte for byte
// entryXML of the whole, when the whole is not empty.
QByteArray containerHead(const QString &key, bool dictionary);
QByteArray containerTail(bool dictionary);
// The elements of a QVariantList, or the entries of a QVariantMap, as they stand in such
// an entry; nullopt when one has no property-list form, or the value is neither.
std::optional<QByteArray> containerElementsXML(const QVariant &container);
} // namespace PropertyListDictionary

// nullopt on malformed input; *error (if given) receives a description.
std::optional<QVariant> propertyListFromData(const QByteArray &data, QString *error = nullptr);

// The value in the types the reader produces (qint64 for every integer that fits,
// double, QVariantList for QStringList, QVariantMap for QVariantHash, …), so a value
// held in memory compares equal to itself read back; nullopt when it has no
// property-list form (unsupported type, invalid date, too deep).
std::optional<QVariant> propertyListValue(const QVariant &value);
