// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Text encodings by the numbers that log lines show.
enum class TextEncoding : quint32 {
    ASCII = 1,
    UTF8 = 4,
    Latin1 = 5,
    UTF16 = 10,         // byte order from a byte-order mark, big-endian without one
    UTF32 = 0x8C000100, // likewise
};

// Bytes in one encoding as text. Strict unless allowLossy: then what cannot be
// decoded becomes U+FFFD and *lossy (if given) says whether that happened. A UTF-8,
// UTF-16 or UTF-32 byte-order mark at the start is not part of the text. Empty
// bytes give the empty text.
std::optional<QString> stringWithEncoding(const QByteArray &bytes, TextEncoding encoding, bool allowLossy = false,
                                          bool *lossy = nullptr);
// Text in one encoding. Strict unless allowLossy: then characters the encoding
// cannot hold become "?" (U+FFFD in the Unicode encodings). UTF-16 and UTF-32 get a
// byte-order mark and the machine's byte order.
std::optional<QByteArray> dataWithEncoding(const QString &text, TextEncoding encoding, bool allowLossy = false);

// The detecting decoder: some text from arbitrary bytes, with a log line whenever it
// had to convert lossily or fall back. nullopt (and no log line) for empty bytes;
// valid UTF-8 decodes as UTF-8 silently; bytes that begin with a UTF-16 byte-order
// mark and "<?x" decode as UTF-16; anything else still gives a text (Latin 1).
std::optional<QString> string(const QByteArray &bytes);
// The same decoder with the encodings it chooses among and falls back to.
std::optional<QString> detectString(const QByteArray &bytes, const QList<TextEncoding> &suggested,
                                    const QList<TextEncoding> &fallback);

// Strict UTF-8; nullopt and a log line when the bytes are not valid UTF-8.
std::optional<QString> stringUTF8(const QByteArray &bytes);

// The text as bytes: the first of UTF-8, Latin 1, ASCII and UTF-16 that converts it,
// lossily if need be (so in practice UTF-8). nullopt and a log line if none does.
std::optional<QByteArray> data(const QString &text);
// The same with the encodings to try, in order.
std::optional<QByteArray> dataWithEncodings(const QString &text, const QList<TextEncoding> &encodings);
