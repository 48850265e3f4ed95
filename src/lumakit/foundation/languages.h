// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

// ISO 639-1 language codes and their ISO 639-2/B (bibliographic) forms: all 184 codes,
// "de" → "ger", "fr" → "fre", "zh" → "chi".
const QList<std::pair<QString, QString>> &iso639Table();
// The three-letter form of a two-letter code; null when the code is none.
QString threeLetterLanguageCode(const QString &twoLetterCode);

// The language codes of the user's interface languages (QLocale::uiLanguages()), in
// order, each once; computed on the first call and kept.
QStringList preferredLanguages2Letter();
// Each of the user's interface language identifiers, in order: a two-letter code (or an
// identifier whose language part is one) as its three-letter code, anything else as
// it is. Computed on every call.
QStringList preferredLanguages3Letter();
// The same mapping over given identifiers.
QStringList languages3Letter(const QStringList &identifiers);

// The most likely language of the first 500 characters as a two-letter code, or null
// when nothing is recognised. A small detector: the script decides for the languages
// that have one of their own (Greek, Hebrew, Arabic, Thai, Korean, Japanese, Chinese,
// Hindi); Latin and Cyrillic texts are scored by their most common short words
// (English, German, French, Spanish, Italian, Portuguese, Dutch, Swedish, Danish,
// Norwegian, Polish, Finnish, Turkish, Russian, Ukrainian).
QString language(const QString &text);

// Another application's stored preferences, by its identifier (the name its settings
// file has): the value under the key, or a null value when it has none. A null
// identifier is a caller's error and logged.
QVariant objectForKey(const QString &key, const QString &ofForeignApp);
// The same, null unless the value is a text.
QString stringForKey(const QString &key, const QString &ofForeignApp);
