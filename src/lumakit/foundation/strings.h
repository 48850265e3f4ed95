// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The framework's vocabulary for texts. Texts are values: every operation returns a
// new text and leaves its argument alone. Indices and lengths are UTF-16 units unless
// a name says otherwise. A result that can be nil is a null QString.

// A set of characters (Unicode scalar values), kept as a test so that the large sets
// (white space, line breaks) cost nothing to hold. Sets are immutable values.
class CharacterSet final
{
public:
    CharacterSet(); // empty
    static CharacterSet fromTest(std::function<bool(char32_t)> test);
    // The characters of the text.
    static CharacterSet fromString(const QString &characters);
    // Spaces (category Zs) and the tab.
    static CharacterSet whitespace();
    // U+000A–U+000D, U+0085, U+2028 and U+2029.
    static CharacterSet newlines();
    static CharacterSet whitespaceAndNewlines();
    static CharacterSet decimalDigits();

    bool contains(char32_t c) const { return m_test(c); }
    bool contains(QChar c) const { return m_test(c.unicode()); }
    CharacterSet united(const CharacterSet &other) const;
    CharacterSet subtracted(const CharacterSet &other) const;
    CharacterSet inverted() const;

private:
    std::function<bool(char32_t)> m_test;
};

// Every member among the UTF-16 units 0 to 65534, ascending, as one text.
QString stringRepresentation(const CharacterSet &set);
// One line "unichar <n>: <character>\n" per member among the units 1 to 65534.
QString stringRepresentationLong(const CharacterSet &set);
// The set of the text's characters.
inline CharacterSet characterSet(const QString &text) { return CharacterSet::fromString(text); }

// ---- Searching and testing

inline bool contains(const QString &text, const QString &part, bool insensitive = false)
{
    return text.contains(part, insensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}
// Any of the parts occurs; false for no parts.
bool containsAny(const QString &text, const QStringList &parts, bool insensitive = false);
// Every part occurs; true for no parts.
bool containsAll(const QString &text, const QStringList &parts);
inline bool equalsAny(const QString &text, const QStringList &texts) { return texts.contains(text); }
bool hasAnyPrefix(const QString &text, const QStringList &prefixes);
bool hasAnySuffix(const QString &text, const QStringList &suffixes);
// Non-overlapping occurrences, counted from the start; 0 for an empty part.
qsizetype count(const QString &text, const QString &part);

// At least one decimal digit.
bool isIntegerNumber(const QString &text);
// Nothing but decimal digits; the empty text qualifies.
bool isIntegerNumberOnly(const QString &text);
// At least one decimal digit and at least one separator (",", "." and the locale's
// grouping and decimal separators, as the locale was when first asked). Nothing else
// is checked: "1a.b" qualifies.
bool isFloatNumber(const QString &text);
// Not empty, and isIntegerNumberOnly or isFloatNumber.
bool isNumber(const QString &text);
// At most 254 units; exactly one "@"; a domain with a "." made of ASCII letters,
// digits, "-" and "."; a local part (possibly empty) of ASCII letters, digits and
// !#$%&'*+-/=?^_`{|}~. only.
bool isValidEmail(const QString &text);
// Every line (split at line breaks) a valid address: an empty line, a trailing line
// break and the empty text all fail.
bool isValidEmails(const QString &text);

// The UTF-16 unit, or 0 when the text is empty or the index out of range.
char16_t firstCharacter(const QString &text);
char16_t lastCharacter(const QString &text);
char16_t safeCharacterAtIndex(const QString &text, qsizetype index);
// Unicode scalar values rather than UTF-16 units.
qsizetype lengthFixed(const QString &text);

// ---- Cutting and joining

inline QStringList split(const QString &text, const QString &separator) { return text.split(separator); }
// Parts between white-space characters / line-break characters, empty parts kept.
QStringList words(const QString &text);
QStringList lines(const QString &text);
// After the first `start` and before the next `end`; null when either is missing.
QString between(const QString &text, const QString &start, const QString &end);
// Before / after the first occurrence of the marker: the whole text (Full) or null
// (Null) when it is absent.
QString splitBeforeFull(const QString &text, const QString &marker);
QString splitAfterFull(const QString &text, const QString &marker);
QString splitBeforeNull(const QString &text, const QString &marker);
QString splitAfterNull(const QString &text, const QString &marker);
// The first n units (none for a negative n).
inline QString clamp(const QString &text, qsizetype n) { return text.left(n); }
// The longest start of the text whose UTF-8 form has at most n bytes; a character of
// two units is kept or dropped whole.
QString clampByteLength(const QString &text, qsizetype n);
// The last n units.
inline QString tail(const QString &text, qsizetype n) { return text.right(n); }
// From / up to an index; a negative index counts from the end (−1 is the last unit).
QString slicingSubstringFromIndex(const QString &text, qsizetype index);
QString slicingSubstringToIndex(const QString &text, qsizetype index);
inline QString appended(const QString &text, const QString &other) { return text + other; }
inline QString removed(const QString &text, const QString &part) { return QString(text).remove(part); }
inline QString replaced(const QString &text, const QString &part, const QString &with)
{
    return QString(text).replace(part, with);
}
// The longest common ending, a piece of `text`.
QString commonSuffixWithString(const QString &text, const QString &other,
                               Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);
// The scalar values in reverse order (a pair of surrogates stays a pair).
QString reverseString(const QString &text);
// Letters rotated by 13 within their case; null for a text that is not pure ASCII.
QString rot13(const QString &text);

// ---- White space, case and forms

// Leading and trailing white space (spaces and tabs) / and line breaks removed.
QString trimmedOfWhitespace(const QString &text);
inline QString trimmedOfWhitespaceAndNewlines(const QString &text) { return text.trimmed(); }
// Every such character removed throughout.
QString strippedOfWhitespace(const QString &text);
QString strippedOfNewlines(const QString &text);
QString strippedOfWhitespaceAndNewlines(const QString &text);
// Characters of the set removed from one end only; "" when every character is in it.
QString stringByTrimmingLeadingCharactersInSet(const QString &text, const CharacterSet &set);
QString stringByTrimmingTrailingCharactersInSet(const QString &text, const CharacterSet &set);
QString stringByDeletingCharactersInSet(const QString &text, const CharacterSet &set);

// First unit upper case, the rest lower case.
QString propercaseString(const QString &text);
// Each word (a run between white space and line breaks) with its first character
// upper case and the rest lower case.
QString capitalizedString(const QString &text);
// Capitalised, then each of the words upper case where a non-word character precedes
// it and a non-word character or the end follows. The words are regular-expression
// patterns; a word at the very start stays capitalised.
QString capitalizedStringWithUppercaseWords(const QString &text, const QStringList &uppercaseWords);
// The same, then each lower-case word lower case where it stands between white space
// and the white space before it does not follow ":", ",", ";" or "-".
QString titlecaseStringWithLowercaseWords(const QString &text, const QStringList &lowercaseWords,
                                          const QStringList &uppercaseWords);
// Title case with the usual small English words in lower case.
QString titlecaseString(const QString &text);

inline QString stringValue(const QString &text) { return text; }
// @"text", without escaping.
QString literalString(const QString &text);
// A value as source text: @"text", @(number), @[a, b], @{k : v}; anything else
// "-unsupportedLiteralObject: <description>-".
QString literalString(const QVariant &value);
// A value's description: a text itself, a number its digits, a list its elements'
// descriptions separated by spaces; an empty text for a null value.
QString stringValue(const QVariant &value);

// Rows of fields from delimiter-separated text. Double quotes enclose a field that may
// hold the delimiter, line breaks and doubled quotes (one quote each); white space
// after a delimiter is skipped; an empty last field is dropped, empty fields in the
// middle are kept, and empty lines give no row.
QList<QStringList> parsedDSVWithDelimiter(const QString &text, const QString &delimiter);

// Compares as people sort file names: runs of digits by their value ("note-2" before
// "note-10", "007" equal in value to "7" but after it), everything else by code unit.
// Negative, zero or positive. Case is the caller's: fold both texts for a sort that
// ignores it.
int naturalCompare(QStringView a, QStringView b);
