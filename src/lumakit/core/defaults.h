// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// A text used as a defaults key answers for its own value in the standard store.
QVariant defaultObject(const QString &key);
void setDefaultObject(const QString &key, const QVariant &value);
QString defaultString(const QString &key); // null when absent or not text (numbers give their text)
void setDefaultString(const QString &key, const QString &value);
std::optional<QVariantList> defaultArray(const QString &key);
void setDefaultArray(const QString &key, const QVariantList &value);
std::optional<QVariantMap> defaultDict(const QString &key);
void setDefaultDict(const QString &key, const QVariantMap &value);
QUrl defaultURL(const QString &key);
void setDefaultURL(const QString &key, const QUrl &value);
qint64 defaultInt(const QString &key); // 0 when absent or not convertible
void setDefaultInt(const QString &key, qint64 value);
float defaultFloat(const QString &key); // 0 when absent or not convertible
void setDefaultFloat(const QString &key, float value);

// Appends the object to the array under the key (anything else counts as empty),
// keeping only the `maximum` most recent entries, oldest first.
void lw_defaults_addtoarray(const QString &key, const QVariant &object, qsizetype maximum);
