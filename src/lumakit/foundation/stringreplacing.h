// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariantMap>

// Every occurrence of every key replaced by its value, a replacement never being
// matched again, so the order of the keys does not matter as long as no key contains
// another. Entries with an empty key or a null value are ignored.
QString stringByReplacingMultipleStrings(const QString &text, const QVariantMap &replacements);

// "&", "\"", "'", ">" and "<" as XML entities.
QString escapedForXML(const QString &text);
