// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "strings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringView>

namespace {
// Tab is named on its own because its Unicode category is control, not space separator. Line
// breaks are not in this set, so it shares no member with isNewlineCharacter;
// parsedDSVWithDelimiter relies on that.
bool isWhitespaceCharacter(char32_t c)
{
    return c == U'\t' || (c <= 0x10FFFF && QChar::category(c) == QChar::Separator_Space);
}

// The range covers line feed, vertical tab, form feed and carriage return; the others are next
// line, line separator and paragraph separator.
bool isNewlineCharacter(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// The text without the units the test picks.
template <typename Test> QString withoutUnits(const QString &text, Test test)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!test(c.unicode()))
            out += c;
    }
    return out;
}

// An empty result is the empty text, never the null text that means "absent".
QString nonNull(const QString &text) { return text.isNull() ? QStringLiteral("") : text; }

// Lower-cases everything after the first character, spaces or not: "hELLO wORLD" becomes "Hello
// world". The regular expressions below use it to predict how capitalizedString has written a
// single word.
QString capitalizedWord(const QString &word)
{
    if (word.isEmpty())
        return word;
    // The first character whole: one outside the basic plane (Deseret, say) is two units.
    const qsizetype first = word.size() >= 2 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate() ? 2 : 1;
    return word.left(first).toUpper() + word.mid(first).toLower();
}
} // namespace

// ---- CharacterSet

CharacterSet::CharacterSet() : m_test([](char32_t) { return false; }) {}

// Starts from the default set, which has no members, and swaps in the test. The other factories
// and the set operations all build their result through here.
CharacterSet CharacterSet::fromTest(std::function<bool(char32_t)> test)
{
    CharacterSet set;
    set.m_test = std::move(test);
    return set;
}

// Works on code points, so a surrogate pair in the text is one member. An empty text gives a set
// without members. Each lookup scans the list, so long member lists make every test slower.
CharacterSet CharacterSet::fromString(const QString &characters)
{
    const QList<uint> members = characters.toUcs4();
    return fromTest([members](char32_t c) { return members.contains(uint(c)); });
}

CharacterSet CharacterSet::whitespace() { return fromTest(isWhitespaceCharacter); }
CharacterSet CharacterSet::newlines() { return fromTest(isNewlineCharacter); }

CharacterSet CharacterSet::whitespaceAndNewlines()
{
    return fromTest([](char32_t c) { return isWhitespaceCharacter(c) || isNewlineCharacter(c); });
}

CharacterSet CharacterSet::decimalDigits()
{
    return fromTest([](char32_t c) { return c <= 0x10FFFF && QChar::isDigit(c); });
}

// The operands' tests are copied into the new one, so the result does not depend on the operands
// staying alive. The same holds for subtracted and inverted.
CharacterSet CharacterSet::united(const CharacterSet &other) const
{
    return fromTest([a = m_test, b = other.m_test](char32_t c) { return a(c) || b(c); });
}

CharacterSet CharacterSet::subtracted(const CharacterSet &other) const
{
    return fromTest([a = m_test, b = other.m_test](char32_t c) { return a(c) && !b(c); });
}

CharacterSet CharacterSet::inverted() const
{
    return fromTest([a = m_test](char32_t c) { return !a(c); });
}

// Tries each value from 0 to 65534, so every call costs 65535 tests whatever the size of the set.
// Members beyond the basic plane do not appear.
QString stringRepresentation(const CharacterSet &set)
{
    QString out;
    for (char32_t c = 0; c <= 65534; ++c) {
        if (set.contains(c))
            out += QChar(char16_t(c));
    }
    return out;
}

// One line per member, such as "unichar 65: A". Starts at 1, so unlike stringRepresentation it
// leaves out the null character.
QString stringRepresentationLong(const CharacterSet &set)
{
    QString out;
    for (char32_t c = 1; c <= 65534; ++c) {
        if (set.contains(c))
            out += QStringLiteral("unichar %1: %2\n").arg(uint(c)).arg(QChar(char16_t(c)));
    }
    return out;
}

// ---- Searching and testing

bool containsAny(const QString &text, const QStringList &parts, bool insensitive)
{
    return std::any_of(parts.begin(), parts.end(),
                       [&](const QString &part) { return contains(text, part, insensitive); });
}

// An empty list of parts gives true here, whereas containsAny gives false for it.
bool containsAll(const QString &text, const QStringList &parts)
{
    return std::all_of(parts.begin(), parts.end(), [&](const QString &part) { return text.contains(part); });
}

bool hasAnyPrefix(const QString &text, const QStringList &prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString &p) { return text.startsWith(p); });
}

bool hasAnySuffix(const QString &text, const QStringList &suffixes)
{
    return std::any_of(suffixes.begin(), suffixes.end(), [&](const QString &s) { return text.endsWith(s); });
}

// Counts occurrences that do not overlap, as each search resumes after the previous match: "aa" is
// found twice in "aaaa", not three times.
qsizetype count(const QString &text, const QString &part)
{
    // An empty part matches at every position and would not move the search forward, so the loop
    // below would never end.
    if (part.isEmpty())
        return 0;
    qsizetype found = 0;
    for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + part.size()))
        ++found;
    return found;
}

// One digit anywhere is enough, so "v2" passes; isIntegerNumberOnly is the strict test.
// QChar::isDigit accepts the decimal digits of every script, not just 0 to 9.
bool isIntegerNumber(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// True for the empty text, as no character fails the test; isNumber checks for emptiness itself
// for this reason.
bool isIntegerNumberOnly(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Asks for a digit and a separator somewhere in the text, not for a well-formed number. The
// separators are read from the default locale on the first call and kept, so a later change of
// locale has no effect here.
bool isFloatNumber(const QString &text)
{
    static const QString separators = [] {
        const QLocale locale;
        return QStringLiteral(",.") + locale.groupSeparator() + locale.decimalPoint();
    }();
    return isIntegerNumber(text) &&
           std::any_of(text.begin(), text.end(), [](QChar c) { return separators.contains(c); });
}

bool isNumber(const QString &text) { return !text.isEmpty() && (isIntegerNumberOnly(text) || isFloatNumber(text)); }

// Looks at the length, at the single "@", at a dot in the domain and at the characters on both
// sides. Letters outside ASCII make it fail.
bool isValidEmail(const QString &text)
{
    static const QString localCharacters = QStringLiteral("!#$%&'*+-/=?^_`{|}~.");
    const auto isAsciiAlphanumeric = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    };
    if (text.size() > 254)
        return false;
    const QStringList parts = text.split(QLatin1Char('@'));
    if (parts.size() != 2)
        return false;
    const QString &local = parts.at(0);
    const QString &domain = parts.at(1);
    if (!domain.contains(QLatin1Char('.')))
        return false;
    const bool localValid = std::all_of(local.begin(), local.end(),
                                        [&](QChar c) { return isAsciiAlphanumeric(c) || localCharacters.contains(c); });
    const bool domainValid = std::all_of(domain.begin(), domain.end(), [&](QChar c) {
        return isAsciiAlphanumeric(c) || c == QLatin1Char('-') || c == QLatin1Char('.');
    });
    return localValid && domainValid;
}

// Every line has to pass, and an empty line does not, since it has no "@". So an empty text fails,
// and so does a list that ends in a line break, because lines() then returns an empty last part.
bool isValidEmails(const QString &text)
{
    const QStringList all = lines(text);
    return std::all_of(all.begin(), all.end(), isValidEmail);
}

char16_t firstCharacter(const QString &text) { return safeCharacterAtIndex(text, 0); }
// For an empty text the index is -1, which safeCharacterAtIndex answers with 0.
char16_t lastCharacter(const QString &text) { return safeCharacterAtIndex(text, text.size() - 1); }

// Returns a UTF-16 unit, which may be half of a surrogate pair. The 0 for an index out of range
// cannot be told from a null character in the text.
char16_t safeCharacterAtIndex(const QString &text, qsizetype index)
{
    return index >= 0 && index < text.size() ? text.at(index).unicode() : char16_t(0);
}

// Counts a surrogate pair as one character: "a" followed by U+1F600 has size 3 and length 2. A
// surrogate without its partner counts as one.
qsizetype lengthFixed(const QString &text)
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++length;
    }
    return length;
}

// ---- Cutting and joining

namespace {
// Every separator cuts, so n of them give n + 1 parts, some perhaps empty: "a  b" with two spaces
// gives "a", "" and "b". Likewise a carriage return with line feed leaves an empty part between
// the two.
QStringList splitAtUnits(const QString &text, bool (*test)(char32_t))
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (test(text.at(i).unicode())) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << text.mid(start);
    return parts;
}
} // namespace

QStringList words(const QString &text) { return splitAtUnits(text, isWhitespaceCharacter); }
QStringList lines(const QString &text) { return splitAtUnits(text, isNewlineCharacter); }

// The null text means that a marker is missing; markers with nothing between them give the empty
// text. The end is searched only after the start, so both may be the same: "a|b|c" with "|" twice
// gives "b".
QString between(const QString &text, const QString &start, const QString &end)
{
    const qsizetype at = text.indexOf(start);
    if (at < 0)
        return {};
    const qsizetype from = at + start.size();
    const qsizetype to = text.indexOf(end, from);
    if (to < 0)
        return {};
    return nonNull(text.mid(from, to - from));
}

// Cuts at the first occurrence: "k=v=w" at "=" has "k" before and "v=w" after. Null is kept for a
// missing marker, and the Full variants depend on this.
QString splitBeforeNull(const QString &text, const QString &marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? QString() : nonNull(text.left(at));
}

QString splitAfterNull(const QString &text, const QString &marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? QString() : nonNull(text.mid(at + marker.size()));
}

// Tests for null and not for empty: "=v" at "=" gives the empty text, while "v" comes back whole.
QString splitBeforeFull(const QString &text, const QString &marker)
{
    const QString part = splitBeforeNull(text, marker);
    return part.isNull() ? text : part;
}

QString splitAfterFull(const QString &text, const QString &marker)
{
    const QString part = splitAfterNull(text, marker);
    return part.isNull() ? text : part;
}

// The limit n is in UTF-8 bytes, and characters are never split. A negative n gives the empty
// text. Example: "aéb" with n = 2 is first cut to "aé", which takes 3 bytes, and then to "a".
QString clampByteLength(const QString &text, qsizetype n)
{
    // Each UTF-16 unit needs at least one byte in UTF-8, so no more than n units can fit. This
    // first cut loses nothing that could stay and spares the loop most of a long text.
    QString out = text.left(std::max<qsizetype>(n, 0));
    // A cut between the two units of a character would leave half a character.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    // Takes one character at a time from the end, two units for a surrogate pair, and encodes
    // again after each step.
    while (!out.isEmpty() && out.toUtf8().size() > n)
        out.chop(out.size() >= 2 && out.back().isLowSurrogate() && out.at(out.size() - 2).isHighSurrogate() ? 2 : 1);
    return out;
}

namespace {
// A negative index counts from the end, and the result is held within 0 and length, so the callers
// can cut without further checks. With length 5, -3 becomes 2, -10 becomes 0 and 9 becomes 5.
qsizetype slicingIndex(qsizetype index, qsizetype length)
{
    return std::clamp<qsizetype>(index < 0 ? length + index : index, 0, length);
}
} // namespace

// "hello" from -3 is "llo"; slicingSubstringToIndex with -3 gives the rest, "he". The same index
// therefore always cuts the text into two complementary pieces.
QString slicingSubstringFromIndex(const QString &text, qsizetype index)
{
    return text.mid(slicingIndex(index, text.size()));
}

QString slicingSubstringToIndex(const QString &text, qsizetype index)
{
    return text.left(slicingIndex(index, text.size()));
}

// The result is taken from the first text, which matters when case is ignored: "Running" and
// "SING" share "ing", spelled as in "Running".
QString commonSuffixWithString(const QString &text, const QString &other, Qt::CaseSensitivity sensitivity)
{
    // Character by character from the end, a pair of surrogates taken whole: a cut between
    // its two units would leave half a character, and its halves alone have no case.
    const auto lastCharacterLength = [](QStringView view) -> qsizetype {
        return view.size() >= 2 && view.back().isLowSurrogate() && view.at(view.size() - 2).isHighSurrogate() ? 2 : 1;
    };
    QStringView a(text);
    QStringView b(other);
    qsizetype common = 0;
    while (!a.isEmpty() && !b.isEmpty()) {
        const qsizetype length = lastCharacterLength(a);
        // The lengths are compared first, because b.last(length) needs at least that many units
        // left in b.
        if (length != lastCharacterLength(b) || a.last(length).compare(b.last(length), sensitivity) != 0)
            break;
        a.chop(length);
        b.chop(length);
        common += length;
    }
    return text.right(common);
}

// Surrogate pairs keep their inner order, since swapped halves would no longer form a character.
// Other sequences, such as a letter and its combining accent, are reversed unit by unit.
QString reverseString(const QString &text)
{
    if (text.size() < 2)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) {
            out += text.at(i - 1);
            out += text.at(i);
            // The high half has been written along with the low one, so it is skipped here.
            --i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// Applied twice it gives the text back, as 13 + 13 is the length of the alphabet: "n" has position
// 13, (13 + 13) % 26 is 0, hence "a". A unit outside ASCII makes the whole result null, while an
// empty text stays empty and not null.
QString rot13(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0x7F)
            return {};
        if (u >= 'a' && u <= 'z')
            out += QChar(char16_t('a' + (u - 'a' + 13) % 26));
        else if (u >= 'A' && u <= 'Z')
            out += QChar(char16_t('A' + (u - 'A' + 13) % 26));
        else
            out += c;
    }
    return nonNull(out);
}

// ---- White space, case and forms

QString trimmedOfWhitespace(const QString &text)
{
    return stringByTrimmingTrailingCharactersInSet(
        stringByTrimmingLeadingCharactersInSet(text, CharacterSet::whitespace()), CharacterSet::whitespace());
}

QString strippedOfWhitespace(const QString &text) { return withoutUnits(text, isWhitespaceCharacter); }
QString strippedOfNewlines(const QString &text) { return withoutUnits(text, isNewlineCharacter); }

QString strippedOfWhitespaceAndNewlines(const QString &text)
{
    return withoutUnits(text, [](char32_t c) { return isWhitespaceCharacter(c) || isNewlineCharacter(c); });
}

// Tests UTF-16 units one by one, like the trailing variant, and stops at the first that is not in
// the set. If all are, the result is empty but not null.
QString stringByTrimmingLeadingCharactersInSet(const QString &text, const CharacterSet &set)
{
    qsizetype start = 0;
    while (start < text.size() && set.contains(text.at(start)))
        ++start;
    return nonNull(text.mid(start));
}

QString stringByTrimmingTrailingCharactersInSet(const QString &text, const CharacterSet &set)
{
    qsizetype end = text.size();
    while (end > 0 && set.contains(text.at(end - 1)))
        --end;
    return nonNull(text.left(end));
}

QString stringByDeletingCharactersInSet(const QString &text, const CharacterSet &set)
{
    return withoutUnits(text, [&set](char32_t c) { return set.contains(c); });
}

QString propercaseString(const QString &text) { return capitalizedWord(text); }

// Words start only after white space or a line break, so "well-known" becomes "Well-known". The
// case is changed unit by unit, which keeps the length and the separators as they were.
QString capitalizedString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool atWordStart = true;
    for (const QChar c : text) {
        const bool separator = isWhitespaceCharacter(c.unicode()) || isNewlineCharacter(c.unicode());
        out += separator ? c : (atWordStart ? c.toUpper() : c.toLower());
        atWordStart = separator;
    }
    return out;
}

// The words are looked up in the form capitalizedString gives them, so that step has to come
// first: "the usa news" becomes "The Usa News", then "The USA News". The first loop needs a
// non-word character on both sides, which is put back through \1 and \2; the second handles a word
// at the end of the text. A word at the very start is left capitalized.
QString capitalizedStringWithUppercaseWords(const QString &text, const QStringList &uppercaseWords)
{
    QString out = capitalizedString(text);
    for (const QString &word : uppercaseWords)
        out.replace(QRegularExpression(QStringLiteral("(\\W)%1(\\W)").arg(capitalizedWord(word))),
                    QStringLiteral("\\1%1\\2").arg(word.toUpper()));
    for (const QString &word : uppercaseWords)
        out.replace(QRegularExpression(QStringLiteral("(\\W)%1(\\Z)").arg(capitalizedWord(word))),
                    QStringLiteral("\\1%1").arg(word.toUpper()));
    return out;
}

// Lowers a word only between white space, and not after a colon, comma, semicolon or hyphen. The
// first and last words therefore keep their capital: "the lord of the rings" becomes "The Lord of
// the Rings". Words already put in upper case no longer match the capitalized form and stay.
QString titlecaseStringWithLowercaseWords(const QString &text, const QStringList &lowercaseWords,
                                          const QStringList &uppercaseWords)
{
    QString out = capitalizedStringWithUppercaseWords(text, uppercaseWords);
    for (const QString &word : lowercaseWords)
        out.replace(QRegularExpression(QStringLiteral("([^:,;,-]\\s)%1(\\s)").arg(capitalizedWord(word))),
                    QStringLiteral("\\1%1\\2").arg(word.toLower()));
    return out;
}

QString titlecaseString(const QString &text)
{
    // "for" and "to" twice, as the list has always been; the second pass changes nothing.
    static const QStringList smallWords{
        QStringLiteral("a"),    QStringLiteral("an"),   QStringLiteral("the"),  QStringLiteral("and"),
        QStringLiteral("but"),  QStringLiteral("for"),  QStringLiteral("nor"),  QStringLiteral("or"),
        QStringLiteral("so"),   QStringLiteral("yet"),  QStringLiteral("at"),   QStringLiteral("by"),
        QStringLiteral("for"),  QStringLiteral("in"),   QStringLiteral("of"),   QStringLiteral("off"),
        QStringLiteral("on"),   QStringLiteral("out"),  QStringLiteral("to"),   QStringLiteral("up"),
        QStringLiteral("via"),  QStringLiteral("to"),   QStringLiteral("c"),    QStringLiteral("ca"),
        QStringLiteral("etc"),  QStringLiteral("e.g."), QStringLiteral("i.e."), QStringLiteral("vs."),
        QStringLiteral("vs"),   QStringLiteral("v"),    QStringLiteral("down"), QStringLiteral("from"),
        QStringLiteral("into"), QStringLiteral("like"), QStringLiteral("near"), QStringLiteral("onto"),
        QStringLiteral("over"), QStringLiteral("than"), QStringLiteral("with"), QStringLiteral("upon")};
    return titlecaseStringWithLowercaseWords(text, smallWords, {});
}

QString literalString(const QString &text) { return QStringLiteral("@\"%1\"").arg(text); }

namespace {
// Booleans count as numbers, so literalString writes true as "@(1)".
bool isNumberValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}
} // namespace

// Goes through containers recursively: a list becomes its elements joined by spaces, a dictionary
// reads "{a = 1; b = 2;}" in key order. An invalid value gives the empty text.
QString stringValue(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("");
    // Handled before the general conversion, because QVariant would turn a boolean into "true" or
    // "false".
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList) {
        QStringList parts;
        for (const QVariant &element : value.toList())
            parts << stringValue(element);
        return parts.join(QLatin1Char(' '));
    }
    if (value.metaType().id() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap map = value.toMap();
        // Both texts go into one arg() call, so a "%1" or "%2" inside a key or value is not taken
        // for a place to fill.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << QStringLiteral("%1 = %2;").arg(it.key(), stringValue(it.value()));
        return QStringLiteral("{%1}").arg(parts.join(QLatin1Char(' ')));
    }
    // The last resort for a type that has no text form is its type name.
    if (value.canConvert<QString>())
        return value.toString();
    return QString::fromLatin1(value.typeName());
}

// Nested values are written by the same function, so a list of 1 and "a" gives @[@(1), @"a"]. A
// type without a literal form yields a marker text in its place and does not stop the rest.
QString literalString(const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::QString)
        return literalString(value.toString());
    if (isNumberValue(value))
        return QStringLiteral("@(%1)").arg(stringValue(value));
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QString out = QStringLiteral("@[");
        for (const QVariant &element : value.toList())
            out += literalString(element) + QStringLiteral(", ");
        // Each element adds a trailing ", ", and the last one is taken off here. An empty list has
        // none, so the test keeps its opening "@[" whole.
        if (out.endsWith(QStringLiteral(", ")))
            out.chop(2);
        return out + QLatin1Char(']');
    }
    if (type == QMetaType::QVariantMap) {
        QString out = QStringLiteral("@{");
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out += QStringLiteral("%1 : %2, ").arg(literalString(it.key()), literalString(it.value()));
        if (out.endsWith(QStringLiteral(", ")))
            out.chop(2);
        return out + QLatin1Char('}');
    }
    return QStringLiteral("-unsupportedLiteralObject: %1-")
        .arg(value.isValid() ? stringValue(value) : QStringLiteral("<null>"));
}

// Each round of the outer loop reads one row, the inner loop its fields. Quotes protect delimiters
// and line breaks: a,"b,c" gives the two fields a and b,c. With an empty delimiter every row is a
// single field.
QList<QStringList> parsedDSVWithDelimiter(const QString &text, const QString &delimiter)
{
    const CharacterSet delimiterCharacters = CharacterSet::fromString(delimiter);
    // Without the subtraction a tab as delimiter would also be skipped as white space after a
    // delimiter, and the empty field between two tabs would be lost.
    const CharacterSet whitespace = CharacterSet::whitespace().subtracted(delimiterCharacters);
    const CharacterSet newlines = CharacterSet::whitespaceAndNewlines().subtracted(CharacterSet::whitespace());
    // The characters that end a plain run of text. For a delimiter of several characters any one
    // of them stops the run, and the branches below decide whether the whole delimiter follows.
    const auto significant = [&](QChar c) {
        return delimiterCharacters.contains(c) || c == QLatin1Char('"') || newlines.contains(c);
    };

    QList<QStringList> rows;
    const qsizetype n = text.size();
    qsizetype at = 0;
    while (at < n) {
        QStringList fields;
        QString field = QStringLiteral("");
        bool inQuotes = false;
        for (;;) {
            const qsizetype start = at;
            while (at < n && !significant(text.at(at)))
                ++at;
            field += QStringView(text).mid(start, at - start);
            if (at >= n) {
                // An empty field at the end of a row is dropped: "a,b," gives two fields, whereas
                // "a,,b" gives three. The same is done at a line break.
                if (!field.isEmpty())
                    fields << field;
                break;
            }
            const QChar c = text.at(at);
            if (newlines.contains(c)) {
                const qsizetype breakStart = at;
                // Takes a whole run of breaks at once, so a carriage return with line feed ends
                // one row and blank lines produce none. Inside quotes the run belongs to the field
                // unchanged.
                while (at < n && newlines.contains(text.at(at)))
                    ++at;
                if (!inQuotes) {
                    if (!field.isEmpty())
                        fields << field;
                    break;
                }
                field += QStringView(text).mid(breakStart, at - breakStart);
            } else if (c == QLatin1Char('"')) {
                ++at;
                // Inside quotes a doubled quote stands for one quote character: "a""b" gives a"b.
                // Any other quote switches the quoted state and is not kept, even in the middle of
                // a field.
                if (inQuotes && at < n && text.at(at) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++at;
                } else {
                    inQuotes = !inQuotes;
                }
            } else if (QStringView(text).mid(at).startsWith(delimiter)) {
                at += delimiter.size();
                if (inQuotes) {
                    field += delimiter;
                } else {
                    fields << field;
                    field = QStringLiteral("");
                    inQuotes = false;
                    // White space right after a delimiter is skipped, so "a, b" gives "b" without
                    // the space. White space at the start of a row or before a delimiter is kept.
                    while (at < n && whitespace.contains(text.at(at)))
                        ++at;
                }
            } else {
                // One character of a longer delimiter that does not follow in full.
                field += c;
                ++at;
            }
        }
        if (!fields.isEmpty())
            rows << fields;
    }
    return rows;
}

// Returns -1, 0 or 1. Runs of ASCII digits compare by value, the rest by UTF-16 unit, so case
// counts: "file2" comes before "file10", as one digit is fewer than two. No run is converted to a
// number, so its length cannot cause an overflow.
int naturalCompare(QStringView a, QStringView b)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    int leadingZeros = 0; // the first difference in leading zeros, for numbers of equal value
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (!isDigit(a[i]) || !isDigit(b[j])) {
            if (a[i] != b[j])
                return a[i] < b[j] ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        // Two runs of digits: without their leading zeros, the longer is the larger, and
        // of two as long the first different digit decides.
        const qsizetype zerosA = i;
        const qsizetype zerosB = j;
        while (i < a.size() && a[i] == u'0')
            ++i;
        while (j < b.size() && b[j] == u'0')
            ++j;
        // Kept only as a tie-breaker, and only from the first run that differs: "a01" follows
        // "a1", but "a01b" precedes "a1c" because the letters decide first.
        if (leadingZeros == 0 && (i - zerosA) != (j - zerosB))
            leadingZeros = (i - zerosA) < (j - zerosB) ? -1 : 1;
        const qsizetype startA = i;
        const qsizetype startB = j;
        while (i < a.size() && isDigit(a[i]))
            ++i;
        while (j < b.size() && isDigit(b[j]))
            ++j;
        if (i - startA != j - startB)
            return i - startA < j - startB ? -1 : 1;
        for (qsizetype k = 0; k < i - startA; ++k)
            if (a[startA + k] != b[startB + k])
                return a[startA + k] < b[startB + k] ? -1 : 1;
    }
    // One text is used up and equal so far, so the one with something left is larger. This comes
    // before the leading zeros: "a01" precedes "a1b".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return leadingZeros;
}
