// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/foundation/hashing.h>

using namespace Qt::StringLiterals;

// Pins the digest, hexadecimal, Base64 and XOR helpers to fixed inputs and results. QtTest calls a
// slot whose name ends in _data first and then runs the slot of the same name once for every row,
// which QFETCH reads by column name. The decoders and the text digests return an optional, so the
// tests tell a refused input from one that yields empty bytes. The helpers are called with plain
// values, and the tests share no state.
class TestHashing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void digests_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sha1");
        QTest::addColumn<QString>("sha256");
        QTest::newRow("empty") << QByteArray() << u"da39a3ee5e6b4b0d3255bfef95601890afd80709"_s
                               << u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s;
        QTest::newRow("abc") << "abc"_ba << u"a9993e364706816aba3e25717850c26c9cd0d89d"_s
                             << u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
        // These 56 bytes fit one 64-byte block, but the padding does not: one marker byte and an
        // eight-byte length make 65, so the hash has to run over a second block.
        QTest::newRow("two blocks") << "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"_ba
                                    << u"84983e441c3bd26ebaae4aa1f95129e5e54670f1"_s
                                    << u"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"_s;
    }

    void digests()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sha1);
        QFETCH(QString, sha256);
        QCOMPARE(SHA1(bytes), sha1);
        QCOMPARE(SHA256(bytes), sha256);
    }

    void textDigests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("digested"); // the bytes whose digest the text's must be
        QTest::newRow("ascii") << u"abc"_s << "abc"_ba;
        QTest::newRow("accented") << u"Grüße 😀"_s << u"Grüße 😀"_s.toUtf8();
        // The text ends at its first NUL for the digest, so "ab", NUL, "cd" gives the digest of
        // "ab". Texts that differ only after a NUL therefore share one.
        QTest::newRow("embedded NUL") << u"ab"_s + QChar(0) + u"cd"_s << "ab"_ba;
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void textDigests()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, digested);
        // The overload for bytes returns a plain string and the one for text an optional, hence
        // the wrapping.
        QCOMPARE(SHA1(text), std::optional<QString>(SHA1(digested)));
        QCOMPARE(SHA256(text), std::optional<QString>(SHA256(digested)));
    }

    void textWithoutUTF8Form()
    {
        // 0xD83D is the first half of a surrogate pair. Without its second half the text cannot be
        // written as UTF-8, and the functions must return nothing rather than digest a substitute
        // character.
        const QString loneSurrogate = u"a"_s + QChar(0xD83D);
        QVERIFY(!SHA1(loneSurrogate));
        QVERIFY(!SHA256(loneSurrogate));
        QVERIFY(!::dataFromHexString(loneSurrogate));
    }

    void hexString_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("hex");
        QTest::newRow("empty") << QByteArray() << QString();
        // The length is given because the constructor would otherwise stop at the zero byte and
        // keep two bytes of the four.
        QTest::newRow("mixed") << QByteArray("\x0A\xFF\x00\x7F", 4) << u"0aff007f"_s;
    }

    void hexString()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, hex);
        // The leading colons are needed: inside this class the plain name means the test slot,
        // which hides the global function.
        QCOMPARE(::hexString(bytes), hex);
        QCOMPARE(::dataFromHexString(hex), std::optional<QByteArray>(bytes));
    }

    void dataFromHexString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("mixed case") << u"0aFf"_s << "\x0A\xFF"_ba;
        QTest::newRow("odd final digit ignored") << u"abc"_s << "\xAB"_ba;
        // Characters that are not digits do not make the decoding fail. A pair without a leading
        // digit becomes a zero byte, so a result is no proof that the text was hexadecimal.
        QTest::newRow("no digits") << u"zz"_s << QByteArray(1, '\0');
        // The digit before the stray character counts as the whole value: "1z" gives 0x01, not
        // 0x10.
        QTest::newRow("leading digit only") << u"1z"_s << "\x01"_ba;
        QTest::newRow("empty") << QString() << QByteArray();
        // Pairs are formed from UTF-8 bytes, not characters. This one letter is the two bytes C3
        // A9, hence one pair and one zero byte.
        QTest::newRow("pairs of utf-8 bytes") << u"é"_s << QByteArray(1, '\0');
    }

    void dataFromHexString()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(::dataFromHexString(text), std::optional<QByteArray>(bytes));
    }

    void base64RoundTrip()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        const QString encoded = base64String(all);
        // The 256 bytes encode to 344 characters, long enough for an encoder that wraps its lines
        // to show it.
        QVERIFY(!encoded.contains(u'\n'));
        QCOMPARE(dataFromBase64String(encoded), std::optional<QByteArray>(all));
        QCOMPARE(base64String("hello"_ba), u"aGVsbG8="_s);
    }

    void base64Decoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("padded") << u"aGVsbG8="_s << true << "hello"_ba;
        QTest::newRow("two pad characters") << u"Zg=="_s << true << "f"_ba;
        QTest::newRow("line breaks and spaces") << u" aGVs\r\nbG8=\n"_s << true << "hello"_ba;
        // Dropping the star, the full stop and the exclamation mark leaves "aGVsbG8=", the same
        // text as in the first row.
        QTest::newRow("other characters skipped") << u"aG*Vs.bG8=!"_s << true << "hello"_ba;
        QTest::newRow("empty") << QString() << true << QByteArray();
        // Seven characters are left where groups of four are needed. The missing pad is not
        // supplied, and the text is refused.
        QTest::newRow("unpadded") << u"aGVsbG8"_s << false << QByteArray();
        // Both groups are valid alone, but padding may only end the text.
        QTest::newRow("padding inside") << u"Zg==Zg=="_s << false << QByteArray();
        QTest::newRow("pad then data") << u"Z=g="_s << false << QByteArray();
        QTest::newRow("padding only") << u"===="_s << false << QByteArray();
    }

    void base64Decoding()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QByteArray, bytes);
        const std::optional<QByteArray> decoded = dataFromBase64String(text);
        QCOMPARE(bool(decoded), valid);
        // A mismatch above has already left the test, so decoded holds a value whenever this
        // branch runs.
        if (valid)
            QCOMPARE(*decoded, bytes);
    }

    void xorWithRepeatingKey()
    {
        // The explicit length carries the input past its zero byte: 7 + 1 + 1 + 6 = 15.
        const QByteArray input("secret \x00\xFF bytes", 15);
        const QByteArray key("\x01\x80\x7F", 3);
        const QByteArray once = xorWith(input, key);
        QCOMPARE(once.size(), input.size());
        QCOMPARE(once.at(0), char('s' ^ 0x01));
        QCOMPARE(once.at(3), char('r' ^ 0x01)); // the key starts over
        // Position 8 uses key byte 8 % 3 = 2, which is 0x7F, and the result is 0x80.
        QCOMPARE(once.at(8), char(0xFF ^ 0x7F));
        QCOMPARE(xorWith(once, key), input);
        // An empty key leaves the input as it is.
        QCOMPARE(xorWith(input, QByteArray()), input);
        QCOMPARE(xorWith(QByteArray(), key), QByteArray());
        // With a key longer than the input the rest of the key is unused: 0x61 ^ 0x01 and 0x62 ^
        // 0x02 are both 0x60.
        QCOMPARE(xorWith("ab"_ba, "\x01\x02\x03\x04"_ba), "\x60\x60"_ba);
    }
};

ASHVAULT_TEST_MAIN(TestHashing)
#include "tst_hashing.moc"
