// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Reading and writing whole files, and finding names for new ones. Paths follow the
// rules of filesystem.h ("~" is expanded). Only regular files (or links to them) are
// ever read: a FIFO, socket or device yields no data and is never opened in a way
// that could block.

// The whole file; nullopt when it cannot be read or is no regular file.
// (The URL form, which also downloads, belongs to the HTTP operations.)
std::optional<QByteArray> contents(const QString &path);

// Writes the data atomically (a temporary file in the same folder, synced, then
// renamed over the target). Nothing is returned: with no data, or when the write
// fails, a line is logged at level 5, and a caller that must know reads back.
void setContents(const QString &path, const std::optional<QByteArray> &data);
void setContents(const QUrl &url, const std::optional<QByteArray> &data);

// The path itself when nothing exists there (not even a dangling link), else the
// first free "<path without extension>-<n>.<extension>" for n = 0, 1, …: /x/a.txt
// gives /x/a-0.txt, and /x/notes gives /x/notes-0. (a dot with no extension). A
// leading dot of a name does not start an extension. The URL form is empty for a
// URL that is not a file URL.
QString uniqueFile(const QString &path);
QUrl uniqueFile(const QUrl &url);

// Whether a new file can be created at exactly this path: false when anything is
// there already (it is never touched). The test creates the file exclusively,
// writes "TEST" and removes it again.
bool isWriteablePath(const QString &path);
bool isWriteablePath(const QUrl &url);

// The file's first bytes, from a single read of at most `count` bytes; nullopt when
// it cannot be opened, is empty, or count is 0.
std::optional<QByteArray> readFileHeader(const QUrl &url, quint64 count);
std::optional<QByteArray> readFileHeader(const QString &path, quint64 count);

// 40 lowercase hexadecimal digits of the SHA-1 of the file's contents; "NoFile" when
// fileExists is false. An item that exists but cannot be read (a folder, a FIFO)
// gives the digest of empty input.
QString fileChecksumSHA(const QUrl &url);
QString fileChecksumSHA(const QString &path);
