// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hashing.h"

#include "textcodec.h"

#include <QCryptographicHash>

#include <cstdlib>

namespace {

QString digest(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// The text's UTF-8 form as a C string would carry it: up to the first NUL.
std::optional<QByteArray> utf8UpToNul(const QString &text)
{
    std::optional<QByteArray> bytes = dataWithEncoding(text, TextEncoding::UTF8);
    if (bytes) {
        // "ab", NUL, "cd" is cut to "ab", so both texts get the same digest; the byte overloads
        // hash past a NUL.
        const qsizetype nul = bytes->indexOf('\0');
        if (nul >= 0)
            bytes->truncate(nul);
    }
    return bytes;
}

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

} // namespace

QString SHA1(const QByteArray &bytes) { return digest(bytes, QCryptographicHash::Sha1); }

QString SHA256(const QByteArray &bytes) { return digest(bytes, QCryptographicHash::Sha256); }

std::optional<QString> SHA1(const QString &text)
{
    const std::optional<QByteArray> bytes = utf8UpToNul(text);
    // *bytes is a QByteArray, so this picks the byte overload and does not recurse.
    return bytes ? std::optional<QString>(SHA1(*bytes)) : std::nullopt;
}

std::optional<QString> SHA256(const QString &text)
{
    const std::optional<QByteArray> bytes = utf8UpToNul(text);
    return bytes ? std::optional<QString>(SHA256(*bytes)) : std::nullopt;
}

QString hexString(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()); }

std::optional<QByteArray> dataFromHexString(const QString &text)
{
    const std::optional<QByteArray> utf8 = dataWithEncoding(text, TextEncoding::UTF8);
    if (!utf8)
        return std::nullopt;
    // Rounds down: "abc" gives one byte, 0xAB, and the last digit is dropped.
    QByteArray bytes(utf8->size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char pair[3] = {utf8->at(2 * i), utf8->at(2 * i + 1), '\0'};
        // strtol stops at the first non-hex character, so "1g" gives 1 and "zz" gives 0 instead of
        // a failure.
        bytes[i] = char(std::strtol(pair, nullptr, 16) & 0xFF);
    }
    return bytes;
}

QString base64String(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

std::optional<QByteArray> dataFromBase64String(const QString &text)
{
    // Characters outside the alphabet, such as line breaks, are dropped before the length is
    // checked.
    QByteArray kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() < 0x80 && isBase64Character(char(c.unicode())))
            kept.append(char(c.unicode()));

    // Whole groups of four, padding only at the very end.
    const qsizetype n = kept.size();
    if (n % 4 != 0)
        return std::nullopt;
    // With n = 4, "QQ==" (first pad at 2, next at 3) and "QUI=" (first at 3, no next) pass; "QQ=A"
    // and "Q===" are refused.
    const qsizetype firstPad = kept.indexOf('=');
    if (firstPad >= 0 && (firstPad < n - 2 || kept.indexOf('=', firstPad + 1) != (firstPad == n - 2 ? n - 1 : -1)))
        return std::nullopt;

    QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(kept, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

QByteArray xorWith(const QByteArray &bytes, const QByteArray &key)
{
    if (key.isEmpty())
        return bytes;
    // The key repeats: with three key bytes, byte 4 uses key byte 1. Applying the same key again
    // restores the input.
    QByteArray out(bytes.size(), Qt::Uninitialized);
    const qsizetype keySize = key.size();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = char(bytes.at(i) ^ key.at(i % keySize));
    return out;
}
