// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filenames.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace {

// Turns raw file-name bytes into record text and back, and cuts, joins, splits and displays byte
// paths. Encoding escapes whatever decodeUtf8 or isXmlCharacter rejects; decoding ends by encoding
// its result again and comparing, so those two tests also decide which texts are accepted.
// Changing either changes which existing record names can still be read. The display functions go
// one way only: their output cannot be turned back into a name.
constexpr char16_t kReplacementCharacter = 0xFFFD;

bool isXmlCharacter(char32_t c)
{
    // NUL decodes as an ordinary one-byte character, so it is this test that gets it escaped as
    // "/00".
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence at p (shortest form, no surrogates,
// at most U+10FFFF) with its code point; 0 when the bytes there are not one.
int decodeUtf8(const unsigned char *p, qsizetype available, char32_t &codePoint)
{
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    int length;
    char32_t minimum;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of characters below
    // 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a name cut off inside
    // a character.
    if (available < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    // E0 80 AF, for example, adds up to 0x2F, below the minimum of 0x800 for three bytes, so an
    // overlong "/" is refused.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// Lower-case digits give -1 too, so "/ff" is not an escape.
int upperHexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Checks nothing itself: the caller must pass no lone surrogate. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

QString nameFromBytes(const QByteArray &bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString text;
    text.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        char32_t c;
        const int length = decodeUtf8(data + i, size - i, c);
        if (length > 0 && isXmlCharacter(c)) {
            if (c > 0xFFFF) {
                text += QChar(QChar::highSurrogate(c));
                text += QChar(QChar::lowSurrogate(c));
            } else {
                text += QChar(char16_t(c));
            }
            i += length;
        } else {
            // Escape one byte and resynchronise at the next: continuation bytes are
            // never valid leads, so every byte of a bad sequence ends up escaped.
            text += QLatin1Char('/');
            text += QLatin1Char(kHex[data[i] >> 4]);
            text += QLatin1Char(kHex[data[i] & 0xF]);
            ++i;
        }
    }
    return text;
}

// Decodes each escape first and judges afterwards: "/C3/A9" gives the two bytes of "é", which
// encode as "é" and not as the escapes, so the text is refused.
std::optional<QByteArray> bytesFromName(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('/')) {
            if (i + 2 >= size)
                return std::nullopt;
            const int high = upperHexValue(text.at(i + 1));
            const int low = upperHexValue(text.at(i + 2));
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes += char(high << 4 | low);
            i += 3;
        } else if (c.isHighSurrogate()) {
            if (i + 1 >= size || !text.at(i + 1).isLowSurrogate())
                return std::nullopt;
            appendUtf8(bytes, QChar::surrogateToUcs4(c, text.at(i + 1)));
            i += 2;
        } else if (c.isLowSurrogate()) {
            return std::nullopt;
        } else {
            appendUtf8(bytes, c.unicode());
            ++i;
        }
    }
    // Only the canonical image is accepted, so a name has exactly one record text.
    if (nameFromBytes(bytes) != text)
        return std::nullopt;
    return bytes;
}

bool isSinglePathComponent(const QByteArray &name)
{
    // ".." would lead out of the folder, and a NUL would end the name early in a system call.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

// Both tests are needed: an empty text and "/00" are canonical, and only the component test
// refuses them.
std::optional<QByteArray> recordNameToComponent(const QString &recordText)
{
    std::optional<QByteArray> name = bytesFromName(recordText);
    if (!name || !isSinglePathComponent(*name))
        return std::nullopt;
    return name;
}

QString displayName(const QString &recordText)
{
    QString shown;
    shown.reserve(recordText.size());
    const qsizetype size = recordText.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (recordText.at(i) == QLatin1Char('/') && i + 2 < size && upperHexValue(recordText.at(i + 1)) >= 0 &&
            upperHexValue(recordText.at(i + 2)) >= 0) {
            shown += QChar(kReplacementCharacter);
            // Skips the two digits; the loop's own step passes the slash.
            i += 2;
        } else {
            shown += recordText.at(i);
        }
    }
    return shown;
}

QByteArray utf8Prefix(const QByteArray &name, qsizetype maxBytes)
{
    // A negative limit gives an empty result, a limit beyond the end the whole name.
    const qsizetype cut = std::clamp<qsizetype>(maxBytes, 0, name.size());
    // Only a well-formed character that starts before the cut and ends after it is left
    // out; stray continuation bytes are no character and are cut like any other byte.
    const auto *data = reinterpret_cast<const unsigned char *>(name.constData());
    // A character has at most four bytes, so one that crosses the cut starts at most three bytes
    // before it.
    for (qsizetype start = cut - 1; start >= 0 && start >= cut - 3; --start) {
        if ((data[start] & 0xC0) == 0x80)
            continue;
        char32_t ignored;
        const int length = decodeUtf8(data + start, name.size() - start, ignored);
        // "aé" is 61 C3 A9: with a limit of 2, the lead at 1 has length 2 and ends at 3, past the
        // cut, so only "a" is kept.
        return name.left(length > 0 && start + length > cut ? start : cut);
    }
    return name.left(cut);
}

QByteArray joinedPath(const QByteArray &folder, const QByteArray &name)
{
    // An empty folder gives "/name", an absolute path.
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// With no slash, lastIndexOf gives -1 and the copy starts at 0; a trailing slash gives an empty
// name.
QByteArray nameOfPath(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray folderOfPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // Covers a slash at 0 and also no slash at all, so a bare name gives "/" too.
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// "/a/./b//c/" becomes "/a/b/c". The result starts with "/" even when the path given was relative.
QByteArray withoutDotComponents(const QByteArray &path)
{
    QByteArray kept;
    for (const QByteArray &component : path.split('/'))
        if (!component.isEmpty() && component != ".")
            kept += '/' + component;
    return kept.isEmpty() ? QByteArray("/") : kept;
}

QString displayPath(const QByteArray &path)
{
    // Split before encoding, while each "/" is still a separator: taken whole, the folder in
    // "/AB/x" would look like an escape and show as U+FFFD.
    const QList<QByteArray> components = path.split('/');
    QStringList shown;
    shown.reserve(components.size());
    for (const QByteArray &component : components)
        shown += displayName(nameFromBytes(component));
    return shown.join(QLatin1Char('/'));
}
