// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QVariant>

#include <optional>

// Compact JSON. Texts, booleans, finite numbers, null (an invalid or null-pointer
// value), lists and dictionaries have a JSON form; anything else (dates, bytes, NaN)
// makes the write fail with a log line.
std::optional<QByteArray> JSONData(const QVariantList &list);
std::optional<QByteArray> JSONData(const QVariantMap &dictionary);

// An XML property list (version 1.0), written by the same writer as the user
// defaults file; nullopt and a log line when a value has no property-list form.
std::optional<QByteArray> XMLData(const QVariantList &list);
std::optional<QByteArray> XMLData(const QVariantMap &dictionary);

// JSON whose top level is a list or a dictionary (QVariantList / QVariantMap;
// integers come back as qint64, null as a null-pointer value). nullopt and a log
// line on malformed input.
std::optional<QVariant> JSONObject(const QByteArray &bytes);
// JSONObject, and nullopt with a log line naming the type found when it is not a
// list / not a dictionary.
std::optional<QVariantList> JSONArray(const QByteArray &bytes);
std::optional<QVariantMap> JSONDictionary(const QByteArray &bytes);
