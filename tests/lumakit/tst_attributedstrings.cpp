// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/widgets/attributedstrings.h>

#include <QTextDocument>

using namespace Qt::StringLiterals;

class TestAttributedStrings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hyperlinkCoversTheWholeText()
    {
        const AttributedString link = attributedStringWithHyperlink(u"the site"_s, QUrl(u"https://example.org/a b"_s));
        QCOMPARE(link.formats.size(), 1);
        const QTextLayout::FormatRange &range = link.formats.constFirst();
        QCOMPARE(range.start, 0);
        // "the site" has 8 characters, so a range from 0 with length 8 covers all of it.
        QCOMPARE(range.length, 8);
        // The address is kept in encoded form: the space in "a b" comes out as %20, here and in
        // the HTML.
        QCOMPARE(range.format.anchorHref(), u"https://example.org/a%20b"_s);
        QCOMPARE(range.format.foreground().color(), QColor(0, 0, 255));
        QCOMPARE(range.format.underlineStyle(), QTextCharFormat::SingleUnderline);

        // Reading the HTML back through QTextDocument shows that the markup parses and none of it
        // ends up in the visible text.
        QTextDocument document;
        document.setHtml(link.toHtml());
        QCOMPARE(document.toPlainText(), u"the site"_s);
        QVERIFY(link.toHtml().contains(u"href=\"https://example.org/a%20b\""_s));
    }

    void colourAndFont()
    {
        const AttributedString red = attributedStringWithColor(u"warm"_s, Qt::red);
        QCOMPARE(red.formats.constFirst().format.foreground().color(), QColor(Qt::red));
        QFont bold;
        bold.setBold(true);
        const AttributedString strong = attributedStringWithFont(u"bold"_s, bold);
        QVERIFY(strong.formats.constFirst().format.font().bold());
        QCOMPARE(strong.formats.constFirst().length, 4);
    }

    void sizeWrapsAtTheWidth()
    {
        const QString text = u"one two three four five six seven eight nine ten"_s;
        const QFont font;
        // 10000 is wide enough for a single line, so this height serves as the height of one line.
        // Measuring against it keeps the test free of sizes that depend on the installed font.
        const QSizeF wide = sizeUsingFont(text, font, 10000);
        const QSizeF narrow = sizeUsingFont(text, font, wide.width() / 3);
        // Lines break between words, so the result may be narrower than the limit; the extra 1
        // leaves room for rounding.
        QVERIFY(narrow.width() <= wide.width() / 3 + 1);
        QVERIFY(narrow.height() >= 2 * wide.height());
        QCOMPARE(sizeUsingFont(QString(), font, 100).width(), 0.0);
    }
};

ASHVAULT_TEST_MAIN(TestAttributedStrings)
#include "tst_attributedstrings.moc"
