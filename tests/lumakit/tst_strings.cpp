// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/foundation/strings.h>

#include <QLocale>

using namespace Qt::StringLiterals;

using Rows = QList<QStringList>;

// Pins down the string helpers with tables of input and expected output: natural sorting,
// delimited text, case forms, byte limits, common endings, address and number checks, literals and
// cutting. Where several helpers share one table, an operation column names the one to call. Two
// concerns run through the rows: characters stored as two UTF-16 units must not be split, and a
// null string means something other than an empty one. The tests share no state, so their order
// does not matter.
class TestStrings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void naturalCompareSortsAsPeopleDo_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("2 before 10") << "note-2"
                                     << "note-10" << -1;
        QTest::newRow("10 after 9") << "note-10.txt"
                                    << "note-9.txt" << 1;
        QTest::newRow("equal") << "report.txt"
                               << "report.txt" << 0;
        // The letters differ before any number is reached, so 10 against 2 is never compared.
        QTest::newRow("text decides first") << "a10"
                                            << "b2" << -1;
        // 007 counts as 7, which is less than 8, although the text with zeros is longer.
        QTest::newRow("leading zeros: value first") << "file007"
                                                    << "file8" << -1;
        // Equal values still need an order, so that different texts do not compare as equal. The
        // shorter spelling comes first.
        QTest::newRow("same value, fewer zeros first") << "file7"
                                                       << "file007" << -1;
        // These numbers have 21 digits, more than a 64-bit integer holds, so the digit runs cannot
        // be compared by converting them to one.
        QTest::newRow("long numbers") << "x123456789012345678901"
                                      << "x123456789012345678902" << -1;
        QTest::newRow("prefix first") << "photo"
                                      << "photo 2" << -1;
        QTest::newRow("number before letter") << "2 cats"
                                              << "cats" << -1;
        // The first runs are equal and the second decides, 10 against 9. The last runs, 2 and 12,
        // would give the opposite result but are not reached.
        QTest::newRow("several runs") << "v1.10.2"
                                      << "v1.9.12" << 1;
        QTest::newRow("digits then text") << "10b"
                                          << "10a" << 1;
        QTest::newRow("empty") << ""
                               << "0" << -1;
        // Capital B has a lower code than small a. A caller who wants case ignored has to fold
        // both texts first.
        QTest::newRow("case is the caller's") << "B"
                                              << "a" << -1;
    }

    void naturalCompareSortsAsPeopleDo()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(naturalCompare(a, b), order);
        // Swapping the arguments must flip the sign, as a sort needs. The result has to be exactly
        // -1, 0 or 1, not just some negative or positive number.
        QCOMPARE(naturalCompare(b, a), -order);
    }

    void dsv_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("plain") << u"a,b\nc,d"_s << u","_s << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
        QTest::newRow("quoted delimiter") << u"a,\"b,c\""_s << u","_s << Rows{{u"a"_s, u"b,c"_s}};
        // Inside a quoted field two quotes stand for one, and the outer pair is removed.
        QTest::newRow("doubled quotes") << u"\"say \"\"hi\"\"\",x"_s << u","_s << Rows{{u"say \"hi\""_s, u"x"_s}};
        // A break inside quotes belongs to the field and keeps its \r\n; only the later \n ends
        // the row.
        QTest::newRow("line break in quotes")
            << u"\"one\r\ntwo\",3\n4"_s << u","_s << Rows{{u"one\r\ntwo"_s, u"3"_s}, {u"4"_s}};
        // The delimiter at the end of the line does not add a field: "a,b," gives two, not three.
        // The next row shows that an empty field between delimiters does count.
        QTest::newRow("empty last field dropped") << u"a,b,\nc"_s << u","_s << Rows{{u"a"_s, u"b"_s}, {u"c"_s}};
        QTest::newRow("empty middle field kept") << u"a,,b"_s << u","_s << Rows{{u"a"_s, u""_s, u"b"_s}};
        QTest::newRow("empty lines give no row") << u"a\n\n\nb\n"_s << u","_s << Rows{{u"a"_s}, {u"b"_s}};
        // Only blanks before a field are skipped. The one after b is part of the field, so "b "
        // keeps it.
        QTest::newRow("white space after delimiter skipped")
            << u"a,  b , c"_s << u","_s << Rows{{u"a"_s, u"b "_s, u"c"_s}};
        // With a tab as delimiter, the second tab ends an empty field instead of being skipped as
        // white space. The blank before b is still skipped.
        QTest::newRow("tab delimiter is no white space") << u"a\t\t b"_s << u"\t"_s << Rows{{u"a"_s, u""_s, u"b"_s}};
        QTest::newRow("two-character delimiter") << u"a::b:c"_s << u"::"_s << Rows{{u"a"_s, u"b:c"_s}};
        // Without a closing quote the delimiter and the line break lose their meaning, so the rest
        // of the text becomes one field.
        QTest::newRow("unclosed quote runs to the end") << u"\"a,b\nc"_s << u","_s << Rows{{u"a,b\nc"_s}};
        // Empty text gives no rows at all, not one row with an empty field.
        QTest::newRow("empty") << u""_s << u","_s << Rows{};
    }

    void dsv()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(Rows, rows);
        QCOMPARE(parsedDSVWithDelimiter(text, delimiter), rows);
    }

    void caseForms_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title case") << u"title"_s << u"the lord of the rings"_s << u"The Lord of the Rings"_s;
        // The colon starts a new title, so "the" after it gets its capital, while the "of a"
        // further on stays small.
        QTest::newRow("title case after a colon")
            << u"title"_s << u"war: the story of a war"_s << u"War: The Story of a War"_s;
        // The text is lowered as well as raised: OF becomes "of", and TALE keeps only its first
        // capital.
        QTest::newRow("title case of shouting") << u"title"_s << u"A TALE OF TWO CITIES"_s << u"A Tale of Two Cities"_s;
        QTest::newRow("small word at the end stays") << u"title"_s << u"what it is for"_s << u"What It Is For"_s;
        QTest::newRow("proper case") << u"proper"_s << u"hELLO"_s << u"Hello"_s;
        QTest::newRow("proper case of one unit") << u"proper"_s << u"x"_s << u"X"_s;
        QTest::newRow("proper case of nothing") << u"proper"_s << u""_s << u""_s;
        // U+10428 and U+10400 are the small and capital form of one letter, stored as two units
        // each. The whole pair must be raised and only the X after it lowered.
        QTest::newRow("proper case outside the basic plane") << u"proper"_s << u"\U00010428X"_s << u"\U00010400x"_s;
        // There is no exception for small words here, so "and" becomes "And", and the listed word
        // is raised at both places.
        QTest::newRow("upper-case word") << u"upper"_s << u"files via ftp and ftp"_s << u"Files Via FTP And FTP"_s;
        // At the start of the text the listed word gets only the usual capital, "Ftp".
        QTest::newRow("upper-case word at the start stays") << u"upper"_s << u"ftp files"_s << u"Ftp Files"_s;
    }

    void caseForms()
    {
        QFETCH(QString, operation);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Rows with the operation "upper" fall through to the last branch, which passes ftp as the
        // only word to raise.
        if (operation == u"title"_s)
            QCOMPARE(titlecaseString(text), expected);
        else if (operation == u"proper"_s)
            QCOMPARE(propercaseString(text), expected);
        else
            QCOMPARE(capitalizedStringWithUppercaseWords(text, {u"ftp"_s}), expected);
    }

    void clampByteLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("expected");
        // Each of these letters takes two bytes in UTF-8. A limit of 5 would cut the third in
        // half, so the result stops at 4 bytes.
        QTest::newRow("three two-byte characters, 5 bytes") << u"äöü"_s << 5 << u"äö"_s;
        QTest::newRow("exactly fits") << u"äöü"_s << 6 << u"äöü"_s;
        QTest::newRow("ASCII") << u"abcdef"_s << 3 << u"abc"_s;
        // The emoji takes four bytes, so with the a the text needs 5. At a limit of 4 the whole
        // pair goes, not just one of its units.
        QTest::newRow("never half a surrogate pair") << u"a😀"_s << 4 << u"a"_s;
        QTest::newRow("pair fits") << u"a😀"_s << 5 << u"a😀"_s;
        QTest::newRow("zero") << u"abc"_s << 0 << u""_s;
    }

    void clampByteLength()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(QString, expected);
        QCOMPARE(::clampByteLength(text, bytes), expected);
    }

    // Characters outside the basic plane are two units: a common ending never takes half of one.
    void commonSuffix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"walking"_s << u"sing"_s << false << u"ing"_s;
        QTest::newRow("none") << u"abc"_s << u"xyz"_s << false << u""_s;
        QTest::newRow("same emoji after different letters") << u"x😀"_s << u"y😀"_s << false << u"😀"_s;
        // Both emoji begin with the unit D83D and differ in the second, DE00 against DE01, so
        // nothing is shared at the end.
        QTest::newRow("emoji sharing their high surrogate") << u"x😀"_s << u"x😁"_s << false << u""_s;
        QTest::newRow("emoji pair, one shared") << u"a😁😀"_s << u"b😂😀"_s << false << u"😀"_s;
        QTest::newRow("whole text") << u"😀"_s << u"a😀"_s << false << u"😀"_s;
        QTest::newRow("musical symbol after text") << u"clef 𝄞"_s << u"key 𝄞"_s << false << u" 𝄞"_s;
        QTest::newRow("CJK extension B") << u"x𠀋"_s << u"y𠀋"_s << false << u"𠀋"_s;
        // The last units are equal, DE00 on both sides, but in the emoji that unit is only half a
        // character. It does not count as a common ending.
        QTest::newRow("a lone low surrogate against a pair") << u"a\xDE00"_s << u"😀"_s << false << u""_s;
        // The two letters are a case pair outside the basic plane. The result is taken from the
        // first text, so it comes back as the capital.
        QTest::newRow("Deseret letters of two cases") << u"a𐐀"_s << u"b𐐨"_s << true << u"𐐀"_s;
        QTest::newRow("Deseret, case counts") << u"a𐐀"_s << u"b𐐨"_s << false << u""_s;
        QTest::newRow("ASCII, case ignored") << u"FileING"_s << u"sing"_s << true << u"ING"_s;
    }

    void commonSuffix()
    {
        QFETCH(QString, text);
        QFETCH(QString, other);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, expected);
        const Qt::CaseSensitivity sensitivity = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        QCOMPARE(commonSuffixWithString(text, other, sensitivity), expected);
        // With case ignored, the swapped call returns the other text's spelling, for example "ing"
        // instead of "ING". Only the lengths can be compared.
        QCOMPARE(commonSuffixWithString(other, text, sensitivity).size(), expected.size());
    }

    void emails_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("one");
        QTest::addColumn<bool>("lines");
        QTest::newRow("plain") << u"someone@example.org"_s << true << true;
        QTest::newRow("specials in local part") << u"a.b+c!#$%&'*/=?^_`{|}~-@x.io"_s << true << true;
        QTest::newRow("domain without dot") << u"someone@localhost"_s << false << false;
        QTest::newRow("empty local part") << u"@example.org"_s << true << true;
        QTest::newRow("two at signs") << u"a@b@example.org"_s << false << false;
        QTest::newRow("space in local part") << u"some one@example.org"_s << false << false;
        QTest::newRow("underscore in domain") << u"a@ex_ample.org"_s << false << false;
        QTest::newRow("non-ASCII") << u"jörg@example.org"_s << false << false;
        QTest::newRow("too long") << u"a@"_s + QString(250, u'b') + u".org"_s << false << false;
        // 2 + 248 + 4 units make 254, which is still accepted; the row above has 2 + 250 + 4 = 256
        // and is refused.
        QTest::newRow("254 units") << u"a@"_s + QString(248, u'b') + u".org"_s << true << true;
        // Only the check for several addresses splits at line breaks. To the single check, the
        // break is just an invalid character.
        QTest::newRow("two lines") << u"a@x.org\nb@y.org"_s << false << true;
        QTest::newRow("second line invalid") << u"a@x.org\nnobody"_s << false << false;
        // The break at the end leaves an empty last line, which is no valid address, so the whole
        // text fails.
        QTest::newRow("trailing line break") << u"a@x.org\n"_s << false << false;
        QTest::newRow("empty") << u""_s << false << false;
    }

    void emails()
    {
        QFETCH(QString, text);
        QFETCH(bool, one);
        QFETCH(bool, lines);
        QCOMPARE(isValidEmail(text), one);
        QCOMPARE(isValidEmails(text), lines);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<bool>("integerOnly");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<bool>("number");
        // Empty text holds nothing but digits in the sense that nothing else is in it, so
        // integerOnly is true. It still has no digit, so it is not a number.
        QTest::newRow("empty") << u""_s << false << true << false << false;
        QTest::newRow("digits") << u"123"_s << true << true << false << true;
        QTest::newRow("decimal") << u"1.5"_s << true << false << true << true;
        QTest::newRow("comma") << u"1,5"_s << true << false << true << true;
        // The checks ask which characters occur, not whether the text can be parsed. A digit
        // together with a dot or comma is enough for floating.
        QTest::newRow("anything with a digit and a dot") << u"1a.b"_s << true << false << true << true;
        QTest::newRow("letters") << u"abc"_s << false << false << false << false;
        QTest::newRow("dot alone") << u"."_s << false << false << false << false;
        // The 3 makes it an integer, but the minus sign is not a digit and there is no separator.
        // Neither route to being a number is open.
        QTest::newRow("minus sign") << u"-3"_s << true << false << false << false;
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, integer);
        QFETCH(bool, integerOnly);
        QFETCH(bool, floating);
        QFETCH(bool, number);
        QCOMPARE(isIntegerNumber(text), integer);
        QCOMPARE(isIntegerNumberOnly(text), integerOnly);
        QCOMPARE(isFloatNumber(text), floating);
        QCOMPARE(isNumber(text), number);
    }

    void literals_data()
    {
        // The expected texts follow Objective-C literal syntax: @"..." for strings, @(...) for
        // numbers, @[...] for arrays and @{...} for dictionaries.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("text, not escaped") << QVariant(u"say \"hi\""_s) << u"@\"say \"hi\"\""_s;
        QTest::newRow("integer") << QVariant(42) << u"@(42)"_s;
        QTest::newRow("negative") << QVariant(qint64(-7)) << u"@(-7)"_s;
        QTest::newRow("double") << QVariant(2.5) << u"@(2.5)"_s;
        // A bool is written as a number, so true cannot be told from 1 in the output.
        QTest::newRow("bool") << QVariant(true) << u"@(1)"_s;
        QTest::newRow("list of texts") << QVariant(QVariantList{u"a"_s, u"b"_s}) << u"@[@\"a\", @\"b\"]"_s;
        QTest::newRow("empty list") << QVariant(QVariantList{}) << u"@[]"_s;
        // The entries appear in the map's sorted key order, which makes the text predictable.
        QTest::newRow("dictionary") << QVariant(QVariantMap{{u"k"_s, 1}, {u"l"_s, u"v"_s}})
                                    << u"@{@\"k\" : @(1), @\"l\" : @\"v\"}"_s;
        QTest::newRow("empty dictionary") << QVariant(QVariantMap{}) << u"@{}"_s;
        QTest::newRow("nested") << QVariant(QVariantList{QVariantList{1}, QVariantMap{{u"x"_s, QVariantList{}}}})
                                << u"@[@[@(1)], @{@\"x\" : @[]}]"_s;
        // A type without a literal form does not fail; its content is put inside a marker text.
        QTest::newRow("unsupported") << QVariant(QByteArray("raw")) << u"-unsupportedLiteralObject: raw-"_s;
    }

    void literals()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        QCOMPARE(literalString(value), literal);
    }

    void cutting_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // null: nil
        QTest::newRow("between") << u"between"_s << u"name=[value]"_s << u"value"_s;
        QTest::newRow("between, end missing") << u"between"_s << u"name=[value"_s << QString();
        QTest::newRow("between, start missing") << u"between"_s << u"value]"_s << QString();
        // Both brackets are found with nothing between them, so the result is empty. In the two
        // rows above a bracket is missing and the result is null.
        QTest::newRow("between, nothing between") << u"between"_s << u"[]"_s << u""_s;
        QTest::newRow("after, absent: nil") << u"afterNull"_s << u"abc"_s << QString();
        QTest::newRow("after, absent: whole") << u"afterFull"_s << u"abc"_s << u"abc"_s;
        // The cut is at the first delimiter, so the second = stays in the result.
        QTest::newRow("after") << u"afterNull"_s << u"a=b=c"_s << u"b=c"_s;
        QTest::newRow("after, at the end") << u"afterNull"_s << u"a="_s << u""_s;
        QTest::newRow("before, absent: nil") << u"beforeNull"_s << u"abc"_s << QString();
        QTest::newRow("before, absent: whole") << u"beforeFull"_s << u"abc"_s << u"abc"_s;
        QTest::newRow("before") << u"beforeFull"_s << u"a=b=c"_s << u"a"_s;
        // The emoji's two units keep their order while the characters around them change places;
        // reversing by unit would leave an invalid pair.
        QTest::newRow("reverse keeps pairs") << u"reverse"_s << u"a😀b"_s << u"b😀a"_s;
        QTest::newRow("reverse of one") << u"reverse"_s << u"x"_s << u"x"_s;
        QTest::newRow("rot13") << u"rot13"_s << u"Hello, World!"_s << u"Uryyb, Jbeyq!"_s;
        QTest::newRow("rot13 of non-ASCII: nil") << u"rot13"_s << u"Grüße"_s << QString();
        // A negative index counts from the end: 5 - 2 = 3, so the slice starts at d.
        QTest::newRow("slice from −2") << u"sliceFrom"_s << u"abcde"_s << u"de"_s;
        QTest::newRow("slice to −1") << u"sliceTo"_s << u"abcde"_s << u"abcd"_s;
        // Texts of three units are called with -9 instead of -2. That lies before the start, so
        // the whole text comes back.
        QTest::newRow("slice beyond the start") << u"sliceFrom"_s << u"abc"_s << u"abc"_s;
        // Line breaks are not in the white space set, so trimming stops at the first one from
        // either side. The blank after "ab" lies behind a break and stays.
        QTest::newRow("trim white space keeps line breaks") << u"trim"_s << u" \t\nab \n\t "_s << u"\nab \n"_s;
        QTest::newRow("strip line breaks") << u"stripNewlines"_s << u"a\r\nb\u2028c"_s << u"abc"_s;
        // Blanks are removed from the whole text, not just its ends. The no-break space counts as
        // one, the line break does not.
        QTest::newRow("strip white space") << u"stripWhitespace"_s << u" a\tb\u00a0c\n"_s << u"abc\n"_s;
        // Only the digits at the front go; the 4 at the end is left for the trailing variant.
        QTest::newRow("trim leading digits") << u"trimLeading"_s << u"123abc4"_s << u"abc4"_s;
        QTest::newRow("trim leading, all in set") << u"trimLeading"_s << u"123"_s << u""_s;
        QTest::newRow("trim trailing digits") << u"trimTrailing"_s << u"1abc234"_s << u"1abc"_s;
        QTest::newRow("common suffix") << u"suffix"_s << u"walking"_s << u"ing"_s;
    }

    void cutting()
    {
        QFETCH(QString, operation);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const CharacterSet digits = CharacterSet::decimalDigits();
        QString result;
        // The chain maps the operation column to a call with fixed delimiters, sets or indexes. A
        // name that no branch knows leaves the result null.
        if (operation == u"between"_s)
            result = between(text, u"["_s, u"]"_s);
        else if (operation == u"afterNull"_s)
            result = splitAfterNull(text, u"="_s);
        else if (operation == u"afterFull"_s)
            result = splitAfterFull(text, u"="_s);
        else if (operation == u"beforeNull"_s)
            result = splitBeforeNull(text, u"="_s);
        else if (operation == u"beforeFull"_s)
            result = splitBeforeFull(text, u"="_s);
        else if (operation == u"reverse"_s)
            result = reverseString(text);
        else if (operation == u"rot13"_s)
            result = rot13(text);
        else if (operation == u"sliceFrom"_s)
            result = slicingSubstringFromIndex(text, text.size() == 3 ? -9 : -2);
        else if (operation == u"sliceTo"_s)
            result = slicingSubstringToIndex(text, -1);
        else if (operation == u"trim"_s)
            result = trimmedOfWhitespace(text);
        else if (operation == u"stripNewlines"_s)
            result = strippedOfNewlines(text);
        else if (operation == u"stripWhitespace"_s)
            result = strippedOfWhitespace(text);
        else if (operation == u"trimLeading"_s)
            result = stringByTrimmingLeadingCharactersInSet(text, digits);
        else if (operation == u"trimTrailing"_s)
            result = stringByTrimmingTrailingCharactersInSet(text, digits);
        else if (operation == u"suffix"_s)
            result = commonSuffixWithString(text, u"sing"_s);
        // QString treats null and empty as equal, so the comparison below would not notice one in
        // place of the other.
        QCOMPARE(result.isNull(), expected.isNull());
        QCOMPARE(result, expected);
    }

    void searching()
    {
        QCOMPARE(count(u"aXaXa"_s, u"X"_s), 2);
        QCOMPARE(count(u"aaaa"_s, u"aa"_s), 2); // occurrences do not overlap
        QCOMPARE(count(u"abc"_s, u"X"_s), 0);
        // The third argument turns on matching without regard to case, which lets ELL match "ell".
        // The next line shows that case counts by default.
        QVERIFY(containsAny(u"Hello"_s, {u"x"_s, u"ELL"_s}, true));
        QVERIFY(!containsAny(u"Hello"_s, {u"x"_s, u"ELL"_s}));
        // With nothing to look for, "any" is false and "all" is true.
        QVERIFY(!containsAny(u"Hello"_s, {}));
        QVERIFY(containsAll(u"Hello"_s, {}));
        QVERIFY(!containsAll(u"Hello"_s, {u"He"_s, u"x"_s}));
        QVERIFY(hasAnyPrefix(u"file.txt"_s, {u"x"_s, u"fi"_s}));
        QVERIFY(hasAnySuffix(u"file.txt"_s, {u".txt"_s}));
        QVERIFY(equalsAny(u"b"_s, {u"a"_s, u"b"_s}));
        QCOMPARE(firstCharacter(u""_s), char16_t(0));
        QCOMPARE(lastCharacter(u"ab"_s), u'b');
        // Index 2 is one past the end. Indexes out of range on either side give the zero character
        // instead of reading outside the text.
        QCOMPARE(safeCharacterAtIndex(u"ab"_s, 2), char16_t(0));
        QCOMPARE(safeCharacterAtIndex(u"ab"_s, -1), char16_t(0));
        // The text has four UTF-16 units, but the emoji counts as one character.
        QCOMPARE(lengthFixed(u"a😀b"_s), 3);
        // Each white space character ends a word, so two in a row leave an empty word between
        // them.
        QCOMPARE(words(u"a  b\tc"_s), QStringList({u"a"_s, u""_s, u"b"_s, u"c"_s}));
        // A break at the end leaves an empty last line in the list; it is not dropped.
        QCOMPARE(lines(u"a\nb\n"_s), QStringList({u"a"_s, u"b"_s, u""_s}));
    }

    void characterSets()
    {
        const CharacterSet set = characterSet(u"cab"_s);
        // The set was made from "cab", and its characters come out in code order.
        QCOMPARE(stringRepresentation(set), u"abc"_s);
        // The long form gives one line per character, with its code in decimal: 65 for A.
        QCOMPARE(stringRepresentationLong(characterSet(u"A"_s)), u"unichar 65: A\n"_s);
        QCOMPARE(stringByDeletingCharactersInSet(u"abcabd"_s, set), u"d"_s);
        QVERIFY(CharacterSet::whitespace().contains(QChar(u'\u00a0')));
        QVERIFY(!CharacterSet::whitespace().contains(QChar(u'\n')));
        // The characters are listed by rising code, from \n to U+2029. A set with one line
        // separator more or less would fail here.
        QCOMPARE(stringRepresentation(CharacterSet::newlines()), u"\n\u000b\u000c\r\u0085\u2028\u2029"_s);
    }
};

ASHVAULT_TEST_MAIN(TestStrings)
#include "tst_strings.moc"
