// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

class QTextDocument;

// Reads a rich-text (RTF) document into a QTextDocument, replacing its content. Kept:
// paragraphs and their alignment, line breaks and tabs, bold, italic, underline, font
// size, font family (from the font table), text colour (from the colour table),
// Unicode characters (\u with its fallback skipped) and \'hh bytes in the document's
// ANSI code page (Windows-1252 unless it names another the system can decode).
// Everything else (pictures, fields' instructions, style sheets, document info,
// destinations marked \*) is left out.
//
// The input is treated as hostile: unbalanced braces, absurd numbers and deep nesting
// are tolerated (groups nested deeper than a fixed bound share the state of the
// deepest kept one), nothing is read past the end, and the time is linear in the size
// of the input. False, with the document emptied, when the bytes do not start like
// RTF ("{\rtf").
bool readRTF(const QByteArray &rtf, QTextDocument *document);
