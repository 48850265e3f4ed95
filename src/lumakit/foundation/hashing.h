// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Digests as lowercase hexadecimal digits (SHA-1: 40, SHA-256: 64).
QString SHA1(const QByteArray &bytes);
QString SHA256(const QByteArray &bytes);
// The digest of the text's UTF-8 form up to its first NUL character; nullopt when
// the text has no UTF-8 form (an unpaired surrogate).
std::optional<QString> SHA1(const QString &text);
std::optional<QString> SHA256(const QString &text);

// Each byte as two lowercase hexadecimal digits, no separators.
QString hexString(const QByteArray &bytes);
// Each pair of characters of the text's UTF-8 form read as one byte the way strtol
// reads base 16 (so a pair that is no hexadecimal number gives the value of its
// leading digits, 0 if none); an odd final digit is ignored. nullopt when the text
// has no UTF-8 form.
std::optional<QByteArray> dataFromHexString(const QString &text);

// Standard Base64 with padding and no line breaks.
QString base64String(const QByteArray &bytes);
// Base64 decoding that skips characters outside the alphabet (line breaks, spaces);
// nullopt when what remains is not padded Base64.
std::optional<QByteArray> dataFromBase64String(const QString &text);

// Each byte XOR-ed with the key, the key repeated as often as needed; an empty key
// leaves the bytes as they are.
QByteArray xorWith(const QByteArray &bytes, const QByteArray &key);
