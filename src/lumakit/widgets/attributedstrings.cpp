// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "attributedstrings.h"

#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Covers the whole text with a single range starting at 0, counted in UTF-16 units as QString
// counts them; an empty text still gets one range, of length 0.
AttributedString withFormat(const QString &text, const QTextCharFormat &format)
{
    return {text, {QTextLayout::FormatRange{0, int(text.size()), format}}};
}
} // namespace

QString AttributedString::toHtml() const
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(text);
    // The first call drops the old selection and the second stretches a new one, so start 2 with
    // length 3 selects positions 2 to 5. Formats merge in list order: where ranges overlap, the
    // later one wins for properties both set.
    for (const QTextLayout::FormatRange &range : formats) {
        cursor.setPosition(range.start);
        cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(range.format);
    }
    return document.toHtml();
}

AttributedString attributedStringWithColor(const QString &text, const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(color);
    return withFormat(text, format);
}

AttributedString attributedStringWithFont(const QString &text, const QFont &font)
{
    QTextCharFormat format;
    format.setFont(font);
    return withFormat(text, format);
}

AttributedString attributedStringWithHyperlink(const QString &text, const QUrl &url)
{
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(url.toString(QUrl::FullyEncoded));
    format.setForeground(QColor::fromRgbF(0, 0, 1, 1));
    format.setFontUnderline(true);
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    return withFormat(text, format);
}

QSizeF sizeUsingFont(const QString &text, const QFont &font, qreal maxWidth)
{
    const QFontMetricsF metrics(font);
    // The height of 1e9 stands in for no limit. Wrapping happens only between words, so a single
    // word wider than maxWidth makes the result wider than maxWidth.
    return metrics.boundingRect(QRectF(0, 0, maxWidth, 1e9), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text)
        .size();
}
