// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QUrl>

// A text with character formats over ranges of it, as Qt's text layout takes them.
struct AttributedString
{
    QString text;
    QList<QTextLayout::FormatRange> formats;

    // The text as rich text (HTML) for labels and text views.
    QString toHtml() const;
};

// The text with the colour / font over its whole length.
AttributedString attributedStringWithColor(const QString &text, const QColor &color);
AttributedString attributedStringWithFont(const QString &text, const QFont &font);
// The text linking to the URL (its full encoded form) over its whole length, pure blue
// and underlined with a single line.
AttributedString attributedStringWithHyperlink(const QString &text, const QUrl &url);

// The size the text takes in the font, wrapped at words in a column of the given width,
// with no limit to its height.
QSizeF sizeUsingFont(const QString &text, const QFont &font, qreal maxWidth);
