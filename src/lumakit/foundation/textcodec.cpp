// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textcodec.h"

#include "foundationlog.h"

#include <QStringDecoder>

#include <cstring>

namespace {

// Stands for each malformed piece in a lossy decode. It is a single UTF-16 unit, so
// decodeSingleByte can write it into a buffer sized at one unit per byte.
constexpr char16_t kReplacement = 0xFFFD;

bool startsWith(const QByteArray &bytes, std::initializer_list<unsigned char> prefix)
{
    // The length test comes first so that at() below stays in range; data shorter than the mark
    // just doesn't match.
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : prefix)
        if (static_cast<unsigned char>(bytes.at(i++)) != c)
            return false;
    return true;
}

// The UTF-32 little-endian mark begins with the UTF-16 one: FF FE 00 00 satisfies both tests.
// Where a caller lists both encodings, their order decides.
bool hasUTF32LEMark(const QByteArray &bytes) { return startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}); }
bool hasUTF32BEMark(const QByteArray &bytes) { return startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}); }
bool hasUTF16LEMark(const QByteArray &bytes) { return startsWith(bytes, {0xFF, 0xFE}); }
bool hasUTF16BEMark(const QByteArray &bytes) { return startsWith(bytes, {0xFE, 0xFF}); }

bool hasByteOrderMark(const QByteArray &bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::UTF8:
        return startsWith(bytes, {0xEF, 0xBB, 0xBF});
    case TextEncoding::UTF16:
        return hasUTF16LEMark(bytes) || hasUTF16BEMark(bytes);
    case TextEncoding::UTF32:
        return hasUTF32LEMark(bytes) || hasUTF32BEMark(bytes);
    // ASCII and Latin-1 have no mark, so they can't win the first pass of detectString.
    default:
        return false;
    }
}

// Text whose lone surrogates are replaced; *found says whether there were any.
QString withPairedSurrogates(const QString &text, bool *found)
{
    *found = false;
    // Stays empty until the first lone surrogate turns up, so well-formed text is returned as it
    // came, without being rebuilt.
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            if (*found)
                out.append(c).append(text.at(i + 1));
            // Steps over the low half; otherwise the next round would take it for a lone
            // surrogate.
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            if (!*found) {
                *found = true;
                // Catches up with everything before the fault, and from here on each unit is
                // appended. For "a", D800, "b" the fault is at i = 1: out becomes "a", then gains
                // U+FFFD, then "b".
                out = text.left(i);
            }
            out.append(QChar(kReplacement));
            continue;
        }
        if (*found)
            out.append(c);
    }
    return *found ? out : text;
}

std::optional<QString> decodeUTF8(const QByteArray &bytes, bool allowLossy, bool *lossy)
{
    // Stateless makes a sequence cut off at the end of the data count as an error, rather than
    // being held back for a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and the conversion to QString does the work. Keep the
    // explicit type: hasError() below means something only once the conversion has run.
    QString text = decoder.decode(bytes);
    if (decoder.hasError() && !allowLossy)
        return std::nullopt;
    *lossy = decoder.hasError();
    return text;
}

// One byte gives one unit of the same value. With limit 0x7F a byte such as E9 is refused or
// replaced; with 0xFF no byte can exceed the limit, so Latin-1 accepts any data. The flag is set
// here but not cleared, which is left to stringWithEncoding.
std::optional<QString> decodeSingleByte(const QByteArray &bytes, unsigned limit, bool allowLossy, bool *lossy)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(i));
        if (c > limit) {
            if (!allowLossy)
                return std::nullopt;
            *lossy = true;
            out[i] = kReplacement;
        } else {
            out[i] = c;
        }
    }
    return text;
}

std::optional<QString> decodeUTF16(const QByteArray &bytes, bool allowLossy, bool *lossy)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const bool little = hasUTF16LEMark(bytes);
    // The mark is skipped, not decoded. Without one, start is 0 and the units are read big-endian:
    // 00 41 gives "A", as does FF FE 41 00 through the little-endian branch.
    const qsizetype start = little || hasUTF16BEMark(bytes) ? 2 : 0;
    const qsizetype units = (bytes.size() - start) / 2;
    QString raw(units, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(raw.data());
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char first = b[start + 2 * i], second = b[start + 2 * i + 1];
        out[i] = little ? char16_t(first | (second << 8)) : char16_t((first << 8) | second);
    }
    bool bad = false;
    QString text = withPairedSurrogates(raw, &bad);
    // The division above drops an odd last byte, so it is accounted for here: one replacement
    // character, and a failure in strict mode.
    if ((bytes.size() - start) % 2 != 0) {
        bad = true;
        text.append(QChar(kReplacement));
    }
    if (bad && !allowLossy)
        return std::nullopt;
    *lossy = bad;
    return text;
}

std::optional<QString> decodeUTF32(const QByteArray &bytes, bool allowLossy, bool *lossy)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const bool little = hasUTF32LEMark(bytes);
    const qsizetype start = little || hasUTF32BEMark(bytes) ? 4 : 0;
    QString text;
    // Room for one unit per code; characters above U+FFFF take two, and the text then grows as
    // needed.
    text.reserve((bytes.size() - start) / 4);
    bool bad = false;
    qsizetype i = start;
    for (; i + 4 <= bytes.size(); i += 4) {
        // Each byte is widened before its shift, so that a top byte of 80 or more isn't shifted
        // into the sign bit of an int.
        const char32_t code =
            little ? char32_t(b[i]) | char32_t(b[i + 1]) << 8 | char32_t(b[i + 2]) << 16 | char32_t(b[i + 3]) << 24
                   : char32_t(b[i]) << 24 | char32_t(b[i + 1]) << 16 | char32_t(b[i + 2]) << 8 | char32_t(b[i + 3]);
        // Values past the end of Unicode and surrogate codes are not characters in UTF-32, even
        // when two surrogates follow each other as a pair.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            bad = true;
            text.append(QChar(kReplacement));
        } else {
            const char32_t one[1] = {code};
            text.append(QString::fromUcs4(one, 1));
        }
    }
    // One to three bytes left over make a single replacement character.
    if (i != bytes.size()) {
        bad = true;
        text.append(QChar(kReplacement));
    }
    if (bad && !allowLossy)
        return std::nullopt;
    *lossy = bad;
    return text;
}

// Characters above `limit` become "?" (a surrogate pair is one character).
std::optional<QByteArray> encodeSingleByte(const QString &text, char16_t limit, bool allowLossy)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c <= limit) {
            bytes.append(char(c));
            continue;
        }
        if (!allowLossy)
            return std::nullopt;
        bytes.append('?');
        // Skips the low half so that a pair yields one "?" and not two. A lone surrogate also
        // yields one.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return bytes;
}

// Writes the unit in the machine's own byte order. The byte-order mark goes through here too, so
// it always matches the units after it: on a little-endian machine "A" in UTF-16 becomes FF FE 41
// 00.
template <typename Unit> void appendNative(QByteArray &bytes, Unit unit)
{
    char raw[sizeof(Unit)];
    std::memcpy(raw, &unit, sizeof(Unit));
    bytes.append(raw, qsizetype(sizeof(Unit)));
}

void logDecoded(const char *format, TextEncoding encoding, const QByteArray &bytes, const QString &text)
{
    // The arguments follow the placeholders in detectString's formats: encoding number, data,
    // length in units, and the first 20 units of the text.
    foundationLog(LogError, QString::fromLatin1(format), qint64(encoding), QVariant(bytes), quint64(text.size()),
                  text.left(20));
}

} // namespace

// Null means the bytes were refused; an empty text is a valid result. The caller may pass no lossy
// pointer, and the flag is cleared before any decoder runs, so a value from an earlier call can't
// linger.
std::optional<QString> stringWithEncoding(const QByteArray &bytes, TextEncoding encoding, bool allowLossy, bool *lossy)
{
    bool ignored = false;
    bool *flag = lossy ? lossy : &ignored;
    *flag = false;
    switch (encoding) {
    case TextEncoding::ASCII:
        return decodeSingleByte(bytes, 0x7F, allowLossy, flag);
    case TextEncoding::UTF8:
        return decodeUTF8(bytes, allowLossy, flag);
    case TextEncoding::Latin1:
        return decodeSingleByte(bytes, 0xFF, allowLossy, flag);
    case TextEncoding::UTF16:
        return decodeUTF16(bytes, allowLossy, flag);
    case TextEncoding::UTF32:
        return decodeUTF32(bytes, allowLossy, flag);
    }
    return std::nullopt;
}

std::optional<QByteArray> dataWithEncoding(const QString &text, TextEncoding encoding, bool allowLossy)
{
    bool lone = false;
    const QString paired = withPairedSurrogates(text, &lone);
    switch (encoding) {
    case TextEncoding::ASCII:
        // The single-byte encodings take the original text: a lone surrogate is above either
        // limit, so encodeSingleByte refuses it or writes "?" by itself.
        return encodeSingleByte(text, 0x7F, allowLossy);
    case TextEncoding::Latin1:
        return encodeSingleByte(text, 0xFF, allowLossy);
    case TextEncoding::UTF8:
        if (lone && !allowLossy)
            return std::nullopt;
        return paired.toUtf8();
    case TextEncoding::UTF16: {
        if (lone && !allowLossy)
            return std::nullopt;
        QByteArray bytes;
        // Two bytes per unit, plus one unit for the mark.
        bytes.reserve(2 * (paired.size() + 1));
        appendNative(bytes, char16_t(0xFEFF));
        for (QChar c : paired)
            appendNative(bytes, c.unicode());
        return bytes;
    }
    case TextEncoding::UTF32: {
        if (lone && !allowLossy)
            return std::nullopt;
        QByteArray bytes;
        appendNative(bytes, char32_t(0xFEFF));
        for (char32_t code : paired.toUcs4())
            appendNative(bytes, code);
        return bytes;
    }
    }
    return std::nullopt;
}

std::optional<QString> detectString(const QByteArray &bytes, const QList<TextEncoding> &suggested,
                                    const QList<TextEncoding> &fallback)
{
    if (bytes.isEmpty())
        return std::nullopt;

    // The detector: a byte-order mark of a suggested encoding wins, then the first
    // suggested encoding that takes the bytes as they are, then the first that
    // takes them lossily.
    std::optional<QString> detected;
    TextEncoding detectedEncoding = TextEncoding::UTF8;
    bool lossy = false;
    for (TextEncoding encoding : suggested) {
        // A mark alone is not enough, as the bytes must also decode strictly. If they don't,
        // detected is null again and the search goes on.
        if (hasByteOrderMark(bytes, encoding) && (detected = stringWithEncoding(bytes, encoding))) {
            detectedEncoding = encoding;
            break;
        }
    }
    // Order matters here: Latin-1 accepts any bytes, so encodings listed after it are not reached
    // in this pass.
    for (qsizetype i = 0; !detected && i < suggested.size(); ++i)
        if ((detected = stringWithEncoding(bytes, suggested.at(i))))
            detectedEncoding = suggested.at(i);
    // With replacement allowed the decoders no longer refuse malformed data, so the first
    // suggested encoding settles it.
    for (qsizetype i = 0; !detected && i < suggested.size(); ++i)
        if ((detected = stringWithEncoding(bytes, suggested.at(i), true, &lossy)))
            detectedEncoding = suggested.at(i);

    if (detected) {
        if (lossy)
            logDecoded("Error: used lossy conversion %li data %@ => %lu / %@", detectedEncoding, bytes, *detected);
        return detected;
    }

    for (TextEncoding encoding : fallback) {
        if (std::optional<QString> text = stringWithEncoding(bytes, encoding)) {
            logDecoded("Error: used fallback conversion %li data %@ => %lu / %@", encoding, bytes, *text);
            return text;
        }
    }

    // Long data is shortened for the log: 199 bytes appear whole, 200 bytes as their first 150.
    foundationLog(LogError, QStringLiteral("Error: could not create string from data %@"),
                  QVariant(bytes.size() > 199 ? bytes.left(150) : bytes));
    return std::nullopt;
}

std::optional<QString> string(const QByteArray &bytes)
{
    // A UTF-16 XML file: the little-endian byte-order mark, then "<?x".
    static const QByteArray utf16XMLSignature("\xFF\xFE<\0?\0x\0", 8);
    // With the XML signature, UTF-16 is the sole suggestion, so a damaged file is still read as
    // UTF-16 with replacements. Otherwise bytes that are not valid UTF-8 and have no usable mark
    // become Latin-1: a single E9 gives "é".
    const QList<TextEncoding> suggested =
        bytes.startsWith(utf16XMLSignature)
            ? QList<TextEncoding>{TextEncoding::UTF16}
            : QList<TextEncoding>{TextEncoding::UTF8, TextEncoding::Latin1, TextEncoding::ASCII, TextEncoding::UTF16};
    return detectString(
        bytes, suggested,
        {TextEncoding::UTF32, TextEncoding::UTF16, TextEncoding::UTF8, TextEncoding::Latin1, TextEncoding::ASCII});
}

std::optional<QString> stringUTF8(const QByteArray &bytes)
{
    // Strict: one malformed sequence makes the whole result null, and at most the first 100 bytes
    // are logged.
    std::optional<QString> text = stringWithEncoding(bytes, TextEncoding::UTF8);
    if (!text)
        foundationLog(LogError, QStringLiteral("Error: could not create UTF8 string from data %@"),
                      QVariant(bytes.size() > 100 ? bytes.left(100) : bytes));
    return text;
}

std::optional<QByteArray> dataWithEncodings(const QString &text, const QList<TextEncoding> &encodings)
{
    // Conversion is lossy, so the first encoding in the list normally supplies the result. An
    // empty list ends in the logged failure.
    for (TextEncoding encoding : encodings)
        if (std::optional<QByteArray> bytes = dataWithEncoding(text, encoding, true))
            return bytes;
    foundationLog(LogError, QStringLiteral("Error: can not convert string to data!"));
    return std::nullopt;
}

// UTF-8 comes first, so the result has no byte-order mark and a lone surrogate is written as
// U+FFFD, the bytes EF BF BD.
std::optional<QByteArray> data(const QString &text)
{
    return dataWithEncodings(text,
                             {TextEncoding::UTF8, TextEncoding::Latin1, TextEncoding::ASCII, TextEncoding::UTF16});
}
