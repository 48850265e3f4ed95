// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logring.h"
#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/foundation/textcodec.h>

using namespace Qt::StringLiterals;

namespace {

// Writes the low byte of each UTF-16 unit first and adds no byte-order mark: < becomes 3C 00.
// Characters outside the basic plane are two units and so four bytes.
QByteArray utf16LE(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// The order decides. Latin 1 accepts every byte sequence, so it has to follow the stricter
// encodings, and ASCII behind it is never reached.
const QList<TextEncoding> kStandardFallback{TextEncoding::UTF32, TextEncoding::UTF16, TextEncoding::UTF8,
                                            TextEncoding::Latin1, TextEncoding::ASCII};

} // namespace

class TestTextCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { clearLoggedMessages(3); }

    void detectingDecoder_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("logLine"); // empty: nothing logged

        const QString xml = u"<?xml version=\"1.0\"?><a>é € 😀</a>"_s;
        QTest::newRow("ascii") << "plain text\n"_ba << u"plain text\n"_s << QString();
        QTest::newRow("utf-8 accented word") << u"élève"_s.toUtf8() << u"élève"_s << QString();
        QTest::newRow("utf-8 with byte-order mark") << "\xEF\xBB\xBFok"_ba << u"ok"_s << QString();
        QTest::newRow("latin 1") << "\xE9t\xE9"_ba << u"été"_s << QString();
        QTest::newRow("utf-16 xml signature") << "\xFF\xFE"_ba + utf16LE(xml) << xml << QString();
        QTest::newRow("utf-16 big-endian mark") << QByteArray("\xFE\xFF\x00\x41\x00\x42", 6) << u"AB"_s << QString();
        // The signature forces UTF-16; a stray final byte can only be decoded lossily.
        QTest::newRow("utf-16 xml signature, odd length")
            << "\xFF\xFE"_ba + utf16LE(u"<?x"_s) + "!"_ba << u"<?x\uFFFD"_s
            << u"Error: used lossy conversion 10 data {length = 9, bytes = 0xfffe3c003f007800"
               "21} => 4 / <?x\uFFFD"_s;
    }

    void detectingDecoder()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(QString, logLine);
        // In the odd-length row the mark, three units and one stray byte make 9 bytes. The text
        // has 4 characters, as the mark is dropped and the stray byte becomes U+FFFD.
        const std::optional<QString> text = string(bytes);
        QVERIFY(text);
        QCOMPARE(*text, expected);
        QCOMPARE(loggedMessages(3), logLine.isEmpty() ? QStringList() : QStringList{logLine});
    }

    void emptyBytes()
    {
        // Empty input differs between the two: the detecting string() gives no value, while the
        // strict decoder gives an empty text. Neither logs anything.
        QVERIFY(!string(QByteArray()));
        const std::optional<QString> strict = stringUTF8(QByteArray());
        QVERIFY(strict);
        QVERIFY(strict->isEmpty());
        QVERIFY(loggedMessages(3).isEmpty());
    }

    void everyByteSequenceGivesText()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        // The bytes from 80 on are no valid UTF-8 in this order, so each byte must come out as the
        // Latin 1 character of the same number: 256 bytes, 256 characters.
        const std::optional<QString> text = string(all);
        QVERIFY(text);
        QCOMPARE(text->size(), 256);
        QCOMPARE(text->at(0xE9), QChar(0xE9));
        QVERIFY(loggedMessages(3).isEmpty());
    }

    void fallbackConversion_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("utf-32") << QByteArray("\x00\x00\x00\x41\x00\x01\xF6\x00", 8) << u"A😀"_s
                                << u"Error: used fallback conversion 2348810496 data {length = 8, bytes = "
                                   "0x000000410001f600} => 3 / A😀"_s;
        QTest::newRow("latin 1 after the others refuse")
            << "\xFF\xFE\x41"_ba << u"ÿþA"_s
            << u"Error: used fallback conversion 5 data {length = 3, bytes = 0xfffe41} => 3 / ÿþA"_s;
        QTest::newRow("first 20 characters")
            << QByteArray(25, '\xE9') << QString(25, QChar(0xE9))
            << u"Error: used fallback conversion 5 data {length = 25, bytes = 0x"_s +
                   QString::fromLatin1(QByteArray(25, '\xE9').toHex()) + u"} => 25 / "_s + QString(20, QChar(0xE9));
    }

    // The detector is given nothing to suggest, so the fallback list decides.
    void fallbackConversion()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(QString, logLine);
        const std::optional<QString> text = detectString(bytes, {}, kStandardFallback);
        QVERIFY(text);
        QCOMPARE(*text, expected);
        QCOMPARE(loggedMessages(3), QStringList{logLine});
    }

    void undecodableBytes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("loggedSize");
        QTest::newRow("300 bytes") << 300 << 150;
        // Input of 200 bytes or more is logged with its first 150, shorter input whole. The length
        // in the message is the logged one, not that of the input.
        QTest::newRow("200 bytes") << 200 << 150;
        QTest::newRow("199 bytes") << 199 << 199;
        QTest::newRow("3 bytes") << 3 << 3;
    }

    // No real byte sequence is refused by Latin 1, so the lists here leave the decoder
    // only encodings that refuse these bytes.
    void undecodableBytes()
    {
        QFETCH(int, size);
        QFETCH(int, loggedSize);
        const QByteArray bytes(size, '\xFF');
        QVERIFY(!detectString(bytes, {}, {TextEncoding::ASCII, TextEncoding::UTF8}));
        const QStringList log = loggedMessages(3);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(
                     u"Error: could not create string from data {length = %1, bytes = 0xffff"_s.arg(loggedSize)),
                 qPrintable(log.first()));
    }

    void strictUTF8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("accented") << u"Grüße €"_s.toUtf8() << true;
        QTest::newRow("four-byte character") << u"😀"_s.toUtf8() << true;
        QTest::newRow("embedded NUL") << QByteArray("a\0b", 3) << true;
        QTest::newRow("truncated") << "abc\xC3"_ba << false;
        // C0 AF would decode to the slash, which has the shorter form 2F; UTF-8 allows the
        // shortest form only.
        QTest::newRow("overlong slash") << "\xC0\xAF"_ba << false;
        // These bytes would give D800, half of a surrogate pair, and those of the next row 110000,
        // one past the last code point.
        QTest::newRow("encoded surrogate") << "\xED\xA0\x80"_ba << false;
        QTest::newRow("beyond U+10FFFF") << "\xF4\x90\x80\x80"_ba << false;
        QTest::newRow("latin 1") << "\xE9t\xE9"_ba << false;
    }

    void strictUTF8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const std::optional<QString> text = stringUTF8(bytes);
        QCOMPARE(bool(text), valid);
        if (valid) {
            QCOMPARE(*text, QString::fromUtf8(bytes));
            QVERIFY(loggedMessages(3).isEmpty());
        } else {
            QCOMPARE(loggedMessages(3), QStringList{u"Error: could not create UTF8 string from data %1"_s.arg(
                                            makeString("%@", QVariant(bytes)))});
        }
    }

    void strictUTF8LogsFirstHundredBytes()
    {
        // Input above 100 bytes is cut to 100 and input of exactly 100 is logged whole, so both
        // messages show the same length and only the byte value tells them apart.
        QVERIFY(!stringUTF8(QByteArray(101, '\xFF')));
        QVERIFY(!stringUTF8(QByteArray(100, '\xFE')));
        const QStringList log = loggedMessages(3);
        QCOMPARE(log.size(), 2);
        QVERIFY(log.filter(u"{length = 100, bytes = 0xffff"_s).size() == 1);
        QVERIFY(log.filter(u"{length = 100, bytes = 0xfefe"_s).size() == 1);
    }

    void textToBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << u""_s << QByteArray();
        QTest::newRow("ascii") << u"abc"_s << "abc"_ba;
        QTest::newRow("outside latin 1") << u"€ 😀"_s << "\xE2\x82\xAC \xF0\x9F\x98\x80"_ba;
        QTest::newRow("lone surrogate, lossily") << u"a"_s + QChar(0xD800) + u"b"_s
                                                 << "a\xEF\xBF\xBD"
                                                    "b"_ba;
    }

    void textToBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const std::optional<QByteArray> bytes = data(text);
        QVERIFY(bytes);
        QCOMPARE(*bytes, expected);
        QVERIFY(loggedMessages(3).isEmpty());
    }

    void textToBytesWithoutEncodings()
    {
        QVERIFY(!dataWithEncodings(u"abc"_s, {}));
        QCOMPARE(loggedMessages(3), QStringList{u"Error: can not convert string to data!"_s});
    }

    void encodingsRoundTrip_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8") << TextEncoding::UTF8 << u"Grüße € 😀"_s;
        QTest::newRow("utf-16") << TextEncoding::UTF16 << u"Grüße € 😀"_s;
        QTest::newRow("utf-32") << TextEncoding::UTF32 << u"Grüße € 😀"_s;
        QTest::newRow("latin 1") << TextEncoding::Latin1 << u"Grüße ÿ"_s;
        QTest::newRow("ascii") << TextEncoding::ASCII << u"plain ~"_s;
    }

    void encodingsRoundTrip()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(QString, text);
        const std::optional<QByteArray> bytes = dataWithEncoding(text, encoding);
        QVERIFY(bytes);
        QCOMPARE(stringWithEncoding(*bytes, encoding), std::optional<QString>(text));
    }

    void strictEncodingsRefuse_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("lossy");
        // Lossy conversion writes one question mark for each character, not for each UTF-16 unit:
        // a, € and the emoji give three bytes.
        QTest::newRow("euro in latin 1") << TextEncoding::Latin1 << u"a€😀"_s << "a??"_ba;
        QTest::newRow("e acute in ascii") << TextEncoding::ASCII << u"é"_s << "?"_ba;
        QTest::newRow("lone surrogate in utf-8") << TextEncoding::UTF8 << QString(QChar(0xDC00)) << "\xEF\xBF\xBD"_ba;
    }

    void strictEncodingsRefuse()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(QString, text);
        QFETCH(QByteArray, lossy);
        QVERIFY(!dataWithEncoding(text, encoding));
        QCOMPARE(dataWithEncoding(text, encoding, true), std::optional<QByteArray>(lossy));
    }

    void strictDecodingsRefuse_data()
    {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        // Read as big-endian for lack of a mark: 00 41 is A, and the last byte is left over.
        QTest::newRow("utf-16 odd length") << TextEncoding::UTF16 << "\x00\x41\x00"_ba;
        QTest::newRow("utf-16 lone surrogate") << TextEncoding::UTF16 << "\xD8\x00\x00\x41"_ba;
        QTest::newRow("utf-32 beyond U+10FFFF") << TextEncoding::UTF32 << "\x00\x11\x00\x00"_ba;
        QTest::newRow("utf-32 partial unit") << TextEncoding::UTF32 << QByteArray("\x00\x00\x00\x41\x00", 5);
        QTest::newRow("ascii high byte") << TextEncoding::ASCII << "a\x80"_ba;
    }

    void strictDecodingsRefuse()
    {
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, bytes);
        QVERIFY(!stringWithEncoding(bytes, encoding));
        // Starts as false, so the check below proves that the decoder has set it. The exact text
        // is not pinned, only that it holds a replacement character.
        bool lossy = false;
        const std::optional<QString> text = stringWithEncoding(bytes, encoding, true, &lossy);
        QVERIFY(text);
        QVERIFY(lossy);
        QVERIFY(text->contains(QChar(0xFFFD)));
    }
};

ASHVAULT_TEST_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
