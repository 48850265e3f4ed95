// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Linux file names are bytes; the backup records are text stored in an XML property
// list. One reversible mapping joins the two, and every place that turns a name into
// record text or back uses it:
//
// - Bytes that form a valid UTF-8 character which XML 1.0 can carry (tab, line feed,
//   carriage return, and everything from U+0020 up except surrogates, U+FFFE and
//   U+FFFF) map to that character. So every ordinary name maps to itself.
// - Every other byte (bytes of invalid or overlong UTF-8, the bytes of an encoded
//   U+FFFE or U+FFFF, C0 control bytes other than \t \n \r, NUL) maps to "/" and two
//   upper-case hexadecimal digits: 0xFF becomes "/FF", 0x01 becomes "/01".
//
// "/" can never occur in a file name, so no name's text contains a literal "/" and
// the mapping is injective. The reverse accepts only canonical texts, those that
// nameFromBytes would produce, so each name has exactly one record text.

// The record text of a name.
QString nameFromBytes(const QByteArray &bytes);

// The name whose record text this is; nullopt when the text is not such an image: a
// "/" not followed by two upper-case hexadecimal digits, an escape of a byte that
// would not have been escaped ("/41" for "A"), a character that would have been
// escaped (a control character, U+FFFF), an unpaired surrogate.
std::optional<QByteArray> bytesFromName(const QString &text);

// True for a name that is exactly one path component: not empty, not "." or "..",
// no "/" and no NUL.
bool isSinglePathComponent(const QByteArray &name);

// Record names are outside input: this is the only way from a record name to a name
// that may be joined to a folder. nullopt when the text is no canonical image or the
// name is not a single path component.
std::optional<QByteArray> recordNameToComponent(const QString &recordText);

// The record text for people to read: each escape shows as U+FFFD.
QString displayName(const QString &recordText);

// The longest start of `name` of at most `maxBytes` bytes that does not end inside a
// UTF-8 character: a shortened name shows no broken character.
QByteArray utf8Prefix(const QByteArray &name, qsizetype maxBytes);

// `name` inside `folder`, byte-exact, with one "/" between them.
QByteArray joinedPath(const QByteArray &folder, const QByteArray &name);

// The folder part of an absolute path ("/" for an item of the root).
QByteArray folderOfPath(const QByteArray &path);
// The last component of a path: what follows its last "/" (the whole path when it has none).
QByteArray nameOfPath(const QByteArray &path);

// An absolute path without its "." components and doubled slashes, byte-exact. ".." stays:
// through a link it need not lead to the folder the text suggests.
QByteArray withoutDotComponents(const QByteArray &path);

// A byte path for messages and logs: each component as displayName would show it.
QString displayPath(const QByteArray &path);
