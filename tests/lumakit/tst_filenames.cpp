// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include "lumakit/foundation/filenames.h"

#include <QHash>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// Checks the two-way mapping between raw file-name bytes and text that XML can carry, and the
// helpers built on it. Data rows pair bytes with the expected text; the tests convert with
// nameFromBytes, go back with bytesFromName and demand the same bytes again. Characters XML can
// hold stand for themselves, while other bytes are written as a slash and two upper-case hex
// digits. Further tests cover texts the way back must refuse, the step from a recorded name to one
// path component, forms for display, path shortening and cutting at a byte limit.
QString fromUcs4(char32_t c) { return QString::fromUcs4(&c, 1); }

// Whether XML 1.0 can carry every character of the text.
bool onlyXmlCharacters(const QString &text)
{
    // Code points are tested rather than UTF-16 units, so an emoji stored as a surrogate pair
    // counts as one character above 0xFFFF and passes.
    const QList<uint> characters = text.toUcs4();
    for (uint c : characters) {
        const bool ok = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                        (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

class TestFileNames final : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void randomBytesRoundTrip();
    void rejectsNonCanonicalText_data();
    void rejectsNonCanonicalText();
    void recordNameToComponent_data();
    void recordNameToComponent();
    void singlePathComponent_data();
    void singlePathComponent();
    void withoutDotComponents_data();
    void withoutDotComponents();
    void displayForms();
    void utf8Prefix_data();
    void utf8Prefix();
};

void TestFileNames::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << "Report.pdf"_ba << u"Report.pdf"_s;
    QTest::newRow("double underscore") << "2021-03-07_09.05.02__a__b.txt"_ba << u"2021-03-07_09.05.02__a__b.txt"_s;
    QTest::newRow("spaces") << " lead and trail "_ba << u" lead and trail "_s;
    QTest::newRow("newline tab return") << "line\nbreak\tand\rreturn"_ba << u"line\nbreak\tand\rreturn"_s;
    QTest::newRow("accented") << "caf\xC3\xA9"_ba << u"café"_s;
    QTest::newRow("emoji") << "\xF0\x9F\x98\x80 smile.txt"_ba << fromUcs4(0x1F600) + u" smile.txt"_s;
    // XML 1.0 allows 0x7F and the characters from 0x80 up, so these controls stay as they are,
    // unlike those below 0x20 other than tab, newline and return.
    QTest::newRow("DEL and C1 control") << "\x7F\xC2\x85"_ba << u"\x7F\x85"_s;
    // A genuine replacement character keeps its own form and cannot be confused with an
    // undecodable byte, which gets a slash escape.
    QTest::newRow("U+FFFD itself") << "\xEF\xBF\xBD"_ba << u"\uFFFD"_s;
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("lone 0xFF") << "a\xFF"_ba << u"a/FF"_s;
    QTest::newRow("lone 0xC3") << "\xC3"_ba << u"/C3"_s;
    QTest::newRow("0xC3 before ASCII") << "\xC3(x"_ba << u"/C3(x"_s;
    QTest::newRow("latin-1 name") << "caf\xE9"_ba << u"caf/E9"_s;
    // A lenient decoder would turn these two bytes into a slash. They are not valid UTF-8, so both
    // are escaped one by one.
    QTest::newRow("overlong slash") << "\xC0\xAF"_ba << u"/C0/AF"_s;
    QTest::newRow("overlong three bytes") << "\xE0\x80\xAF"_ba << u"/E0/80/AF"_s;
    QTest::newRow("encoded surrogate") << "\xED\xA0\x80"_ba << u"/ED/A0/80"_s;
    QTest::newRow("beyond U+10FFFF") << "\xF4\x90\x80\x80"_ba << u"/F4/90/80/80"_s;
    // The sequence lacks its third byte: 0xE2 and 0x82 are escaped, and the x that interrupts it
    // is kept as an ordinary character.
    QTest::newRow("truncated sequence") << "\xE2\x82x"_ba << u"/E2/82x"_s;
    QTest::newRow("stray continuation") << "\x80\xBF"_ba << u"/80/BF"_s;
    // The literal is split because a hex escape takes in as many hex digits as follow, and the
    // letter a is one.
    QTest::newRow("control bytes") << "\x01"
                                      "a\x1B\x1F"_ba
                                   << u"/01a/1B/1F"_s;
    QTest::newRow("NUL") << QByteArray("\0", 1) << u"/00"_s;
    // Valid UTF-8, yet XML excludes U+FFFF, so its three bytes are escaped although they decode.
    QTest::newRow("U+FFFF") << "x\xEF\xBF\xBF"_ba << u"x/EF/BF/BF"_s;
    QTest::newRow("U+FFFE") << "\xEF\xBF\xBE"_ba << u"/EF/BF/BE"_s;
    QTest::newRow("mixed") << "\xFF\xC3\xA9\x01\n"_ba << u"/FFé/01\n"_s;
}

void TestFileNames::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    QCOMPARE(nameFromBytes(bytes), text);
    QVERIFY(onlyXmlCharacters(text));
    const std::optional<QByteArray> back = bytesFromName(text);
    QVERIFY(back.has_value());
    QCOMPARE(*back, bytes);
}

// Arbitrary bytes (no "/", which no name holds) come back exactly, and their texts
// are all distinct and all carriable by XML.
void TestFileNames::randomBytesRoundTrip()
{
    // The fixed seed yields the same names in each run, so a failure can be repeated.
    QRandomGenerator random(20240607);
    // Rich in UTF-8 lead and continuation bytes, so that whole, broken and overlong sequences come
    // up far more often than with evenly spread bytes.
    const QByteArray alphabet = "aZ_.\n\r\t \x01\x1F\x7F\x80\xBF\xC2\xC3\xA9\xE0\xED\xEF\xF0\xF4\xF5\xFE\xFF"_ba;
    QHash<QString, QByteArray> seen;
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes;
        const int length = random.bounded(12);
        // About one byte in four is any value from 1 to 255, the upper bound being exclusive; the
        // others come from the alphabet. Length 0 occurs too, so the empty name is covered.
        for (int i = 0; i < length; ++i)
            bytes += random.bounded(4) == 0 ? char(random.bounded(1, 256))
                                            : alphabet.at(random.bounded(int(alphabet.size())));
        bytes.replace('/', 'x');
        const QString text = nameFromBytes(bytes);
        QVERIFY2(onlyXmlCharacters(text), bytes.toHex().constData());
        QCOMPARE(bytesFromName(text).value_or("<none>"_ba), bytes);
        // Short names can be drawn twice, so meeting a text again is fine as long as it came from
        // the same bytes. Two different names sharing a text would make the mapping ambiguous.
        const auto earlier = seen.constFind(text);
        QVERIFY2(earlier == seen.cend() || *earlier == bytes, qPrintable(text));
        seen.insert(text, bytes);
    }
}

// A name has exactly one accepted text, the one nameFromBytes writes. "/41" would decode to the
// letter A, but A is written plainly, so the escaped spelling is refused; the same goes for
// "/C3/A9", which is é, and for lower-case digits.
void TestFileNames::rejectsNonCanonicalText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("slash between names") << u"a/b"_s;
    QTest::newRow("escaped ASCII") << u"/41"_s;
    QTest::newRow("escaped valid UTF-8") << u"/C3/A9"_s;
    QTest::newRow("escaped slash") << u"a/2Fb"_s;
    QTest::newRow("slash alone") << u"/"_s;
    QTest::newRow("one hex digit") << u"/4"_s;
    QTest::newRow("lower-case hex") << u"/ff"_s;
    QTest::newRow("not hex") << u"/GG"_s;
    QTest::newRow("trailing slash") << u"name/"_s;
    QTest::newRow("raw control character") << u"a\x01"_s;
    QTest::newRow("raw U+FFFF") << u"a\uFFFF"_s;
    // Surrogates are built from QChar because a universal character name in a literal may not
    // denote one.
    QTest::newRow("unpaired high surrogate") << QString(QChar(0xD800)) + u"x"_s;
    QTest::newRow("unpaired low surrogate") << QString(QChar(0xDC00));
}

void TestFileNames::rejectsNonCanonicalText()
{
    QFETCH(QString, text);
    QVERIFY(!bytesFromName(text).has_value());
    // The leading colons reach the library function; inside the class the plain name would find
    // the test slot called the same.
    QVERIFY(!::recordNameToComponent(text).has_value());
}

void TestFileNames::recordNameToComponent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("backup name") << u"2021-03-07_09.05.02__Report.pdf"_s << true
                                 << "2021-03-07_09.05.02__Report.pdf"_ba;
    QTest::newRow("escaped byte") << u"caf/E9"_s << true << "caf\xE9"_ba;
    QTest::newRow("hidden") << u".hidden"_s << true << ".hidden"_ba;
    QTest::newRow("three dots") << u"..."_s << true << "..."_ba;
    QTest::newRow("empty") << QString() << false << QByteArray();
    QTest::newRow("dot") << u"."_s << false << QByteArray();
    QTest::newRow("dot dot") << u".."_s << false << QByteArray();
    // This text is canonical and decodes to a NUL byte, as the round trip shows, but a path
    // component cannot hold one, so the second step refuses it.
    QTest::newRow("NUL byte") << u"a/00"_s << false << QByteArray();
    QTest::newRow("path") << u"../etc/passwd"_s << false << QByteArray();
    QTest::newRow("absolute path") << u"/etc"_s << false << QByteArray();
}

void TestFileNames::recordNameToComponent()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, name);

    const std::optional<QByteArray> component = ::recordNameToComponent(text);
    QCOMPARE(component.has_value(), accepted);
    // The name column matters for accepted rows alone; for the others there is no value to
    // dereference.
    if (accepted)
        QCOMPARE(*component, name);
}

void TestFileNames::singlePathComponent_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("single");

    QTest::newRow("plain") << "a"_ba << true;
    QTest::newRow("invalid UTF-8 and newline") << "\xFF\n"_ba << true;
    QTest::newRow("dot prefix") << "..a"_ba << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("dot") << "."_ba << false;
    QTest::newRow("dot dot") << ".."_ba << false;
    QTest::newRow("slash") << "a/b"_ba << false;
    // The length is given explicitly, as the array would otherwise end at the NUL and hold just
    // the a.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
}

void TestFileNames::singlePathComponent()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, single);
    QCOMPARE(isSinglePathComponent(name), single);
}

void TestFileNames::withoutDotComponents_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("shortened");

    QTest::newRow("working folder and dot") << "/home/me/."_ba
                                            << "/home/me"_ba;
    QTest::newRow("dots and doubled slashes") << "//a/./b//./c/"_ba
                                              << "/a/b/c"_ba;
    // Dropping "a/.." would be wrong where a is a link to a folder elsewhere, so dot-dot is left
    // for the kernel to resolve.
    QTest::newRow("dot dot stays") << "/a/../b"_ba
                                   << "/a/../b"_ba;
    QTest::newRow("names beginning with dots") << "/a/.hidden/..x/.\xff"_ba
                                               << "/a/.hidden/..x/.\xff"_ba;
    // The root keeps its one slash, although a trailing slash is dropped from other paths.
    QTest::newRow("root") << "/./"_ba
                          << "/"_ba;
}

void TestFileNames::withoutDotComponents()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, shortened);
    QCOMPARE(::withoutDotComponents(path), shortened);
}

void TestFileNames::displayForms()
{
    QCOMPARE(displayName(u"plain name.txt"_s), u"plain name.txt"_s);
    QCOMPARE(displayName(u"caf/E9"_s), u"caf\uFFFD"_s);
    // One replacement character stands for each escape: /FF, /FE and /01 give three, with the x
    // kept between the second and third. The display form loses the byte values, so it cannot
    // serve as a name again.
    QCOMPARE(displayName(u"/FF/FEx/01"_s), u"\uFFFD\uFFFDx\uFFFD"_s);
    QCOMPARE(displayName(nameFromBytes("\xC3\xA9\xFF"_ba)), u"é\uFFFD"_s);
    // displayPath takes raw bytes of a whole path, so here slashes are separators and not the
    // start of an escape.
    QCOMPARE(displayPath("/home/u/caf\xE9/\xC3\xA9"_ba), u"/home/u/caf\uFFFD/é"_s);
    QCOMPARE(displayPath("relative/x"_ba), u"relative/x"_s);
}

void TestFileNames::utf8Prefix_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("prefix");

    QTest::newRow("ASCII") << "abcdef"_ba << 3 << "abc"_ba;
    QTest::newRow("longer than the name") << "abc"_ba << 10 << "abc"_ba;
    QTest::newRow("zero") << "abc"_ba << 0 << ""_ba;
    // A limit of 2 would fall between 0xC3 and 0xA9, so the cut moves back to 1 and the character
    // is dropped whole.
    QTest::newRow("inside a two-byte character") << "a\xC3\xA9"_ba << 2 << "a"_ba;
    QTest::newRow("after a two-byte character") << "a\xC3\xA9"
                                                   "b"_ba
                                                << 3 << "a\xC3\xA9"_ba;
    QTest::newRow("after the 1st byte of an emoji") << "a\xF0\x9F\x98\x80"_ba << 2 << "a"_ba;
    // Four bytes would hold the a and three quarters of the emoji; the cut goes back three bytes
    // to 1.
    QTest::newRow("after the 3rd byte of an emoji") << "a\xF0\x9F\x98\x80"_ba << 4 << "a"_ba;
    QTest::newRow("the whole emoji") << "a\xF0\x9F\x98\x80"
                                        "b"_ba
                                     << 5 << "a\xF0\x9F\x98\x80"_ba;
    // Bytes that form no character are cut where the limit says, not before.
    QTest::newRow("stray continuation bytes") << QByteArray(300, '\x80') << 200 << QByteArray(200, '\x80');
    QTest::newRow("Latin-1 name") << "caf\xE9 cr\xE8me"_ba << 5 << "caf\xE9 "_ba;
    QTest::newRow("incomplete sequence at the end, whole") << "half\xE2\x82"_ba << 6 << "half\xE2\x82"_ba;
    // The two last bytes never complete a character, so there is nothing to keep together and the
    // cut stays at 5.
    QTest::newRow("incomplete sequence, cut in it") << "half\xE2\x82"_ba << 5 << "half\xE2"_ba;
}

void TestFileNames::utf8Prefix()
{
    QFETCH(QByteArray, name);
    QFETCH(int, maxBytes);
    QFETCH(QByteArray, prefix);
    QCOMPARE(::utf8Prefix(name, maxBytes), prefix);
}

ASHVAULT_TEST_MAIN(TestFileNames)
#include "tst_filenames.moc"
