// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// RTF read into a text document: text, paragraphs and character formats of small
// documents as word processors write them, and inputs built to break a reader.
#include "testmain.h"

#include <lumakit/views/rtfreader.h>

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// The format of the first character of the first occurrence of `probe`.
QTextCharFormat formatAt(QTextDocument &document, const QString &probe)
{
    const QTextCursor found = document.find(probe);
    if (found.isNull())
        return {};
    QTextCursor cursor(&document);
    // A cursor reports the format of the character before it, so it is put one past the start. In
    // "plain bold not", "not" starts at 11 and position 12 gives the format of its "n"; position
    // 11 would give that of the space before it.
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

QByteArray repeated(char c, int count) { return QByteArray(count, c); }
} // namespace

class TestRTFReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textAndFormats_data()
    {
        // The text is that of the whole document; the columns after the probe describe the probe's
        // first character only. 12 points, an empty family and an invalid colour are what a row
        // expects where its RTF sets nothing.
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<QString>("family"); // empty: the document's default
        QTest::addColumn<QColor>("color");   // invalid: no colour of its own

        const QColor none;
        // The space after a control word ends the word and is no text, so the result starts with
        // "Hello".
        QTest::newRow("plain text at 12 points") << QByteArray("{\\rtf1\\ansi Hello World}") << "Hello World"
                                                 << "Hello" << false << false << false << 12.0 << "" << none;
        // Only \par makes a paragraph. The line breaks in the source are dropped, even in the
        // middle of a word: "thr" and "ee" join to "three".
        QTest::newRow("paragraphs; source line ends are no text")
            << QByteArray("{\\rtf1 one\\par two\\par\r\nthr\nee}") << "one\ntwo\nthree"
            << "two" << false << false << false << 12.0 << "" << none;
        // Of the two spaces after \b0 the first ends the control word and the second is text,
        // hence the single space before "not".
        QTest::newRow("bold on") << QByteArray("{\\rtf1 plain \\b bold\\b0  not}") << "plain bold not"
                                 << "bold" << true << false << false << 12.0 << "" << none;
        // The same input as in the row above, probed behind the bold word.
        QTest::newRow("bold off with its 0 form") << QByteArray("{\\rtf1 plain \\b bold\\b0  not}") << "plain bold not"
                                                  << "not" << false << false << false << 12.0 << "" << none;
        QTest::newRow("a group's end restores the format") << QByteArray("{\\rtf1 {\\i\\ul it} after}") << "it after"
                                                           << "after" << false << false << false << 12.0 << "" << none;
        QTest::newRow("italic and underline inside the group")
            << QByteArray("{\\rtf1 {\\i\\ul it} after}") << "it after"
            << "it" << false << true << true << 12.0 << "" << none;
        QTest::newRow("ulnone ends underline") << QByteArray("{\\rtf1 \\ul u\\ulnone  n}") << "u n"
                                               << "n" << false << false << false << 12.0 << "" << none;
        // 17 half points are 8.5 points; a whole-number division would give 8.
        QTest::newRow("font size in half points") << QByteArray("{\\rtf1 \\fs36 big\\fs17  small}") << "big small"
                                                  << "small" << false << false << false << 8.5 << "" << none;
        // The semicolon ends a font's name and does not belong to it. \f1 picks the font by its
        // declared number, and the words for its kind and character set stay out of the name.
        QTest::newRow("font table")
            << QByteArray("{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\froman\\fcharset0 Times New "
                          "Roman;}}\\f1 serif \\f0 sans}")
            << "serif sans"
            << "serif" << false << false << false << 12.0 << "Times New Roman" << none;
        // \deff1 stands before the table that defines font 1, so the number can be turned into a
        // name only later. The fonts here are also listed without a group for each.
        QTest::newRow("default font from deff")
            << QByteArray("{\\rtf1\\deff1{\\fonttbl\\f0 Courier;\\f1 Helvetica;}text}") << "text"
            << "text" << false << false << false << 12.0 << "Helvetica" << none;
        // Semicolons end the entries. The first entry is empty and is number 0, red is 1 and blue
        // is 2, so \cf2 gives (0, 0, 255).
        QTest::newRow("colour table; entry 0 is automatic")
            << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf2 blue "
                          "\\cf0 auto}")
            << "blue auto"
            << "blue" << false << false << false << 12.0 << "" << QColor(0, 0, 255);
        // The table has the entries 0 and 1 only; index 9 must leave the text without a colour and
        // not read past the end.
        QTest::newRow("colour index beyond the table")
            << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf9 x}") << "x"
            << "x" << false << false << false << 12.0 << "" << none;
        QTest::newRow("\\u with its one-character fallback") << QByteArray("{\\rtf1 caf\\u233?s}") << "caf\u00e9s"
                                                             << "caf" << false << false << false << 12.0 << "" << none;
        // The escape \'e9 takes four bytes in the source but counts as one character to skip.
        QTest::newRow("\\u fallback given as \\'hh") << QByteArray("{\\rtf1 caf\\u233\\'e9 ok}") << "caf\u00e9 ok"
                                                     << "ok" << false << false << false << 12.0 << "" << none;
        QTest::newRow("\\uc2 skips two") << QByteArray("{\\rtf1\\uc2 \\u8364\\'80\\'80x}") << "\u20acx"
                                         << "x" << false << false << false << 12.0 << "" << none;
        // The parameter is a signed 16-bit number: -10179 + 65536 = 0xD83D and -8704 + 65536 =
        // 0xDE00. Together they form the one character U+1F600, and each half has its own "?" to
        // skip.
        QTest::newRow("negative \\u: a surrogate pair")
            << QByteArray("{\\rtf1 \\u-10179?\\u-8704?!}") << QString::fromUtf8("\xf0\x9f\x98\x80!") << "!" << false
            << false << false << 12.0 << "" << none;
        // The bytes 0x93, 0x94 and 0x80 are quotes and the euro sign in Windows-1252 but control
        // codes in Latin-1, so the row tells the two apart.
        QTest::newRow("\\'hh in Windows-1252") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 \\'93quoted\\'94 \\'e9\\'80}")
                                               << "\u201cquoted\u201d \u00e9\u20ac"
                                               << "quoted" << false << false << false << 12.0 << "" << none;
        // The same six bytes would be accented Latin letters in Windows-1252; they give the
        // Cyrillic word only if \ansicpg is followed.
        QTest::newRow("\\'hh in the code page the document names")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
            << "\u041f\u0440\u0438\u0432\u0435\u0442"
            << "\u041f" << false << false << false << 12.0 << "" << none;
        // \line breaks the line without ending the paragraph, and the plain text shows it as a
        // newline too. Escaped symbols need no space to end them, so the space after the escaped
        // backslash is text.
        QTest::newRow("tab, line, escaped symbols")
            << QByteArray("{\\rtf1 a\\tab b\\line c \\\\ \\{x\\}}") << "a\tb\nc \\ {x}"
            << "x" << false << false << false << 12.0 << "" << none;
        // \* marks a group to be skipped whole if its word is unknown, including groups nested in
        // it; the info and stylesheet groups are skipped without that mark.
        QTest::newRow("ignorable and skipped destinations")
            << QByteArray("{\\rtf1{\\*\\generator Writer 1.0;}{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 "
                          "Normal;}}{\\*\\unknowndest hidden {\\b deeper}}visible}")
            << "visible"
            << "visible" << false << false << false << 12.0 << "" << none;
        // The three bytes after the space are "{", "}" and a backslash. They are skipped unread,
        // so the "b" behind them is a letter and does not turn on bold.
        QTest::newRow("binary data is not read as RTF") << QByteArray("{\\rtf1 a\\bin3 {}\\b c}") << "ab c"
                                                        << "b" << false << false << false << 12.0 << "" << none;
        // A backslash at the end of a source line counts as a paragraph break, here after
        // "Ashvault.". \fs20 gives 10 points and \cf2 the second colour after the empty entry;
        // layout words the reader has no use for leave no trace in the text.
        QTest::newRow("a word processor's document")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\writerversion2709\n"
                          "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fnil\\fcharset0 Menlo-Regular;}\n"
                          "{\\colortbl;\\red255\\green255\\blue255;\\red200\\green20\\blue20;}\n"
                          "{\\*\\expandedcolortbl;;}\n"
                          "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
                          "\\pard\\tx566\\tx1133\\pardirnatural\\partightenfactor0\n\n"
                          "\\f0\\fs24 \\cf0 Welcome to \\b Ashvault\\b0 .\\\n"
                          "\\f1\\fs20 \\cf2 code}")
            << "Welcome to Ashvault.\ncode"
            << "code" << false << false << false << 10.0 << "Menlo-Regular" << QColor(200, 20, 20);
    }

    void textAndFormats()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QFETCH(QString, probe);
        QTextDocument document;
        QVERIFY(readRTF(rtf, &document));
        QCOMPARE(document.toPlainText(), text);

        const QTextCharFormat format = formatAt(document, probe);
        QVERIFY2(format.isValid(), qPrintable(probe));
        QTEST(format.fontWeight() >= QFont::Bold, "bold");
        QTEST(format.fontItalic(), "italic");
        QTEST(format.fontUnderline(), "underline");
        QTEST(format.fontPointSize(), "points");
        QFETCH(QString, family);
        const QStringList families = format.fontFamilies().toStringList();
        // value(0) gives an empty string for an empty list, which matches the rows that expect no
        // family.
        QCOMPARE(families.value(0), family);
        QFETCH(QColor, color);
        // The property itself must be missing where no colour is expected; a black brush set
        // explicitly would fail, as it would not follow the view's palette.
        QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), color.isValid());
        if (color.isValid())
            QCOMPARE(format.foreground().color(), color);
    }

    void paragraphAlignment()
    {
        QTextDocument document;
        // \pard resets the paragraph to its defaults, so the second one is left-aligned and does
        // not inherit the centring; \qr then applies to the third.
        QVERIFY(readRTF("{\\rtf1\\qc centred\\par\\pard left\\par\\qr right}", &document));
        QCOMPARE(document.blockCount(), 3);
        QCOMPARE(document.findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
        QCOMPARE(document.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignLeft);
        QCOMPARE(document.findBlockByNumber(2).blockFormat().alignment(), Qt::AlignRight);
    }

    void replacesWhatTheDocumentHeld()
    {
        QTextDocument document(QStringLiteral("old text"));
        QVERIFY(readRTF("{\\rtf1 new}", &document));
        QCOMPARE(document.toPlainText(), QStringLiteral("new"));
        // Input without the RTF header is refused, and the document is cleared all the same: "new"
        // from the reading before is gone.
        QVERIFY(!readRTF("plain words, not RTF", &document));
        QVERIFY(document.isEmpty());
    }

    // Each input ends the reading with the text given (a null text: whatever it is);
    // none may crash, hang or read past the end.
    void hostileInput_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");

        // The brace that closes the first group ends the document; whatever follows it is ignored,
        // even a well-formed group.
        QTest::newRow("closing braces beyond the document") << QByteArray("{\\rtf1 a}}}}} b {c}") << "a";
        QTest::newRow("groups never closed") << QByteArray("{\\rtf1 {\\b {\\i a") << "a";
        QTest::newRow("ends after a backslash") << QByteArray("{\\rtf1 a\\") << "a";
        QTest::newRow("ends inside \\'") << QByteArray("{\\rtf1 a\\'") << "a";
        QTest::newRow("one hex digit, a control character") << QByteArray("{\\rtf1 a\\'4") << "a";
        // With no hex digits there is no byte to decode: the escape is dropped and "zz" remains as
        // text.
        QTest::newRow("\\' without hex digits") << QByteArray("{\\rtf1 a\\'zz}") << "azz";
        QTest::newRow("huge parameters")
            << QByteArray("{\\rtf1\\fs99999999999999999999999 a\\u99999999999999999 b\\uc99999999999 "
                          "cdefghijklmnopqrs\\f-99999999999999 t\\cf99999999999 u\\bin99999999999}")
            << QString();
        // The length reaches far beyond the input, so the rest is taken as binary data and the
        // reading ends there.
        QTest::newRow("binary length past the end") << QByteArray("{\\rtf1 a\\bin2147483647 xyz}") << "a";
        // A negative length skips nothing and must not move the reading position backwards.
        QTest::newRow("negative binary length") << QByteArray("{\\rtf1 a\\bin-5 xyz}") << "axyz";
        // A reader that called itself for each group would need 200000 nested calls here and could
        // exhaust the stack. The text after the braces shows that every level was closed again.
        QTest::newRow("deep nesting, balanced")
            << QByteArray("{\\rtf1 " + repeated('{', 200000) + "deep" + repeated('}', 200000) + " end}") << "deep end";
        QTest::newRow("deep nesting, never closed")
            << QByteArray("{\\rtf1 " + repeated('{', 200000) + "\\b deep") << "deep";
        QTest::newRow("a control word of 100000 letters")
            << QByteArray("{\\rtf1 \\" + repeated('a', 100000) + " x}") << "x";
        // The length is passed because the array would otherwise end at the NUL. None of the
        // control bytes reaches the text.
        QTest::newRow("NUL and control bytes") << QByteArray("{\\rtf1 a\0b\x01\x1f\x7f c}", 17) << "ab c";
        QTest::newRow("lone surrogate from \\u") << QByteArray("{\\rtf1 \\u-10179 x}") << QString();
        QTest::newRow("font table never ended") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Helv") << "";
        // Both starred groups vanish, but the spaces around them are text: " a " and " c" make " a
        // c".
        QTest::newRow("text after the star of an ignorable group")
            << QByteArray("{\\rtf1 {\\*} a {\\* b} c}") << " a  c";

        // The fixed seed gives the same noise on each run, so a row that fails can be run again by
        // its name.
        QRandomGenerator random(20261216);
        for (int round = 0; round < 8; ++round) {
            // Random bytes drawn mostly from the characters RTF gives meaning to.
            static const char alphabet[] = "{}\\\\\\'*0123456789abcdefuconbipar-; \r\n\x80\xff";
            // Starts with a proper header, so that the noise reaches the reader's body and is not
            // refused at once.
            QByteArray noise("{\\rtf1 ");
            // The size less 1 leaves out the NUL that ends the array, so only the listed
            // characters are drawn.
            for (int i = 0; i < 20000; ++i)
                noise += alphabet[random.bounded(int(sizeof alphabet - 1))];
            QTest::addRow("noise %d", round) << noise << QString();
        }
    }

    void hostileInput()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QTextDocument document;
        // Broken content still counts as read: the result is true as long as the header is there.
        QVERIFY(readRTF(rtf, &document));
        // Tests for null, not for empty: a row giving "" does demand an empty document, as the
        // unfinished font table does.
        if (!text.isNull())
            QCOMPARE(document.toPlainText(), text);
    }
};

ASHVAULT_TEST_MAIN(TestRTFReader)
#include "tst_rtfreader.moc"
