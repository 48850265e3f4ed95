// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include "propertylistcompare.h"

#include "platform/propertylist.h"

#include <QDateTime>
#include <QObject>
#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>
#include <QUrl>
#include <QXmlStreamWriter>

#include <cmath>
#include <functional>
#include <limits>

// Checks the property list writer and reader against each other and against fixed input. Values
// are written, read back and compared; the writer's bytes are also held against a second writer
// built on QXmlStreamWriter, and dictionaries put together entry by entry against the same
// document written whole. The reject tests expect the reader to give an error text and the writer
// to give empty bytes. Both sides share one nesting limit, which is tested at the limit and beyond
// it.
class TestPropertyList final : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void documentLayout();
    void sameBytesAsTheStreamWriter_data();
    void sameBytesAsTheStreamWriter();
    void dictionaryFromEntries_data();
    void dictionaryFromEntries();
    void unwritableText_data();
    void unwritableText();
    void readerAccepts_data();
    void readerAccepts();
    void readerRejects_data();
    void readerRejects();
    void nestingIsBounded();
    void writerRefusesUnsupportedValues_data();
    void writerRefusesUnsupportedValues();
    void propertyListValueNormalises();
};

namespace {

// Wraps a body in a declaration and the plist element but leaves out the doctype, so the reader
// must do without one.
QByteArray document(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// Puts a string inside the given number of arrays: a depth of 0 gives the bare string, 2 gives an
// array in an array around it.
QVariant nestedArrays(int depth)
{
    QVariant value = QStringLiteral("core");
    for (int i = 0; i < depth; ++i)
        value = QVariantList{value};
    return value;
}

// Builds the text by repetition, with no recursion and no value tree, so it can go far deeper than
// nestedArrays could. The innermost array is empty.
QByteArray nestedArrayDocument(int depth)
{
    return document(QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth));
}

// Holds the values 0 to 255 once each, NUL included.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// The layout files have always had: QXmlStreamWriter's, auto-formatted with a tab per
// level. The writer makes it by hand, faster; these are its bytes to match.
QByteArray streamWriterDocument(const QVariant &value)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1);
    auto text = [&](const QString &name, const QString &content) {
        // As the store writes text: what XML cannot carry as U+FFFD, carriage returns as references.
        QString safe;
        for (qsizetype i = 0; i < content.size(); ++i) {
            const QChar c = content.at(i);
            // A proper surrogate pair is copied whole, and the index steps over its second half.
            // Otherwise that half would be seen alone and replaced.
            if (c.isHighSurrogate() && i + 1 < content.size() && content.at(i + 1).isLowSurrogate()) {
                safe += c;
                safe += content.at(++i);
            } else if (c.isSurrogate() || (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') ||
                       c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
                safe += QChar(QChar::ReplacementCharacter);
            } else {
                safe += c;
            }
        }
        // The stream writer escapes the markup characters itself, so text without a carriage
        // return can go out in one call.
        if (!safe.contains(u'\r')) {
            xml.writeTextElement(name, safe);
            return;
        }
        xml.writeStartElement(name);
        // Splits at the carriage returns and puts one reference between neighbouring pieces. The
        // text x, return, y gives two pieces and one reference; a lone return gives two empty
        // pieces and still one reference.
        const auto pieces = QStringView(safe).split(u'\r');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                xml.writeEntityReference(QStringLiteral("#13"));
            if (!pieces.at(i).isEmpty())
                xml.writeCharacters(pieces.at(i).toString());
        }
        xml.writeEndElement();
    };
    // A std::function, because the lambda calls itself for nested values and a plain auto lambda
    // could not name itself.
    std::function<void(const QVariant &)> write = [&](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::QString:
            text(QStringLiteral("string"), v.toString());
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
            xml.writeTextElement(QStringLiteral("integer"), QString::number(v.toLongLong()));
            break;
        case QMetaType::Double:
            // The shortest digits that read back as the same double, so 0.1 is written as 0.1 and
            // not with a tail of further digits.
            xml.writeTextElement(QStringLiteral("real"),
                                 QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
            break;
        case QMetaType::Bool:
            xml.writeEmptyElement(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        // The time is taken to UTC and cut to whole seconds: one millisecond before the epoch is
        // written as 23:59:59 on the last day of 1969.
        case QMetaType::QDateTime:
            xml.writeTextElement(QStringLiteral("date"),
                                 QDateTime::fromMSecsSinceEpoch(v.toDateTime().toMSecsSinceEpoch(), Qt::UTC)
                                     .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
            break;
        case QMetaType::QByteArray:
            xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(v.toByteArray().toBase64()));
            break;
        case QMetaType::QVariantList: {
            const QVariantList list = v.toList();
            // An empty container is a single self-closing tag, not a start and an end tag.
            if (list.isEmpty()) {
                xml.writeEmptyElement(QStringLiteral("array"));
                break;
            }
            xml.writeStartElement(QStringLiteral("array"));
            for (const QVariant &element : list)
                write(element);
            xml.writeEndElement();
            break;
        }
        // Takes every remaining type for a dictionary, so callers must pass just the kinds listed
        // above or a map. Another type would come out as an empty dict without any error.
        default: {
            const QVariantMap map = v.toMap();
            if (map.isEmpty()) {
                xml.writeEmptyElement(QStringLiteral("dict"));
                break;
            }
            xml.writeStartElement(QStringLiteral("dict"));
            // A QVariantMap iterates in key order, so the output depends on the contents and not
            // on the order of insertion. Keys pass through the same text function as strings and
            // get the same replacements.
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                text(QStringLiteral("key"), it.key());
                write(it.value());
            }
            xml.writeEndElement();
        }
        }
    };
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    write(value);
    xml.writeEndElement();
    // Also ends the document with a line break, which the writer under test must match.
    xml.writeEndDocument();
    return out;
}

// Random values of every kind the reader gives back, nested a few levels.
QVariant randomValue(QRandomGenerator &random, int depth)
{
    // Mixes plain letters with what needs care: markup characters, line ends, a control character,
    // U+FFFE and surrogate halves. The characters are drawn one at a time, so the halves turn up
    // as proper pairs, alone and in the wrong order.
    static const QString alphabet =
        QStringLiteral("ab <>&\"'\r\n\t\x01\x7f\u00e9\u6771\ufffe") + QChar(0xD83D) + QChar(0xDE42) + QChar(0xDC00);
    auto randomText = [&] {
        QString text;
        const int length = int(random.bounded(12));
        for (int i = 0; i < length; ++i)
            text += alphabet.at(int(random.bounded(int(alphabet.size()))));
        return text;
    };
    // Beyond depth 3 just the six plain kinds are drawn. Containers can therefore start at depths
    // 0 to 3, and the recursion ends at depth 4.
    switch (random.bounded(depth > 3 ? 6 : 8)) {
    case 0:
        return randomText();
    case 1:
        // Takes all 64 bits as they fall, so about half of the numbers are negative.
        return qint64(random.generate64());
    case 2:
        // A fraction from -0.5 up to 0.5, scaled by a power of two between -100 and 99, gives very
        // small and very large reals of both signs.
        return std::ldexp(random.generateDouble() - 0.5, int(random.bounded(200)) - 100);
    case 3:
        return random.bounded(2) == 1;
    case 4:
        // The shift reaches below the epoch, so dates before 1970 are drawn too.
        return QDateTime::fromMSecsSinceEpoch(qint64(random.bounded(253402300799.0) * 1000.0) - 62135596800000,
                                              Qt::UTC);
    case 5: {
        // The bytes need no initial value because the loop below sets each one.
        QByteArray bytes(int(random.bounded(20)), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        return bytes;
    }
    case 6: {
        QVariantList list;
        for (int i = int(random.bounded(5)); i > 0; --i)
            list << randomValue(random, depth + 1);
        return list;
    }
    default: {
        QVariantMap map;
        // Draws up to four entries. A key drawn twice replaces its earlier value, so the map may
        // hold fewer.
        for (int i = int(random.bounded(5)); i > 0; --i)
            map.insert(randomText(), randomValue(random, depth + 1));
        return map;
    }
    }
}

} // namespace

void TestPropertyList::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected"); // what a reader gets back

    const QDateTime date(QDate(2021, 3, 7), QTime(9, 5, 2), Qt::UTC);
    // The letter e with a separate accent must come back as two characters, so neither side may
    // compose it. The no-break space must not be trimmed.
    const QString unicode = QStringLiteral("Grüße, 東京, \U0001F642, e\u0301, \u00a0");
    // Contains an entity already spelled out, so the ampersand itself must be escaped and must not
    // come back as a bare ampersand, and the end mark of a CDATA section.
    const QString markup = QStringLiteral("<a href=\"x\">&amp; 'q' ]]> </a>");
    // An XML parser turns raw carriage returns into line feeds, so these survive only because the
    // writer puts them out as references.
    const QString whitespace = QStringLiteral("  lead\ttab\nline\r\ncrlf\rcr  ");

    QTest::newRow("string") << QVariant(QStringLiteral("hello")) << QVariant(QStringLiteral("hello"));
    // A null string comes back as an empty one.
    QTest::newRow("empty string") << QVariant(QString()) << QVariant(QString(""));
    QTest::newRow("unicode") << QVariant(unicode) << QVariant(unicode);
    QTest::newRow("markup characters") << QVariant(markup) << QVariant(markup);
    QTest::newRow("whitespace and carriage returns") << QVariant(whitespace) << QVariant(whitespace);
    QTest::newRow("integer zero") << QVariant(qint64(0)) << QVariant(qint64(0));
    QTest::newRow("negative integer") << QVariant(qint64(-42)) << QVariant(qint64(-42));
    QTest::newRow("largest integer") << QVariant(std::numeric_limits<qint64>::max())
                                     << QVariant(std::numeric_limits<qint64>::max());
    QTest::newRow("smallest integer") << QVariant(std::numeric_limits<qint64>::min())
                                      << QVariant(std::numeric_limits<qint64>::min());
    QTest::newRow("int") << QVariant(int(7)) << QVariant(qint64(7));
    // Too large for a signed 32-bit integer. It must be widened to 64 bits and not wrapped to a
    // negative number.
    QTest::newRow("unsigned int") << QVariant(uint(4000000000u)) << QVariant(qint64(4000000000));
    QTest::newRow("small quint64") << QVariant(quint64(12)) << QVariant(qint64(12));
    // One element type for integers, read as qint64, cannot hold this. The value goes out as a
    // real, and as a double it is rounded up by one to 2 to the power of 64.
    QTest::newRow("quint64 beyond qint64 becomes real")
        << QVariant(std::numeric_limits<quint64>::max()) << QVariant(18446744073709551615.0);
    QTest::newRow("real") << QVariant(3.25) << QVariant(3.25);
    // The element follows the value's type, not its look, so 3.0 does not turn into an integer.
    QTest::newRow("whole real stays real") << QVariant(3.0) << QVariant(3.0);
    QTest::newRow("shortest real") << QVariant(0.1) << QVariant(0.1);
    // The smallest and the largest finite double show that the shortest form loses nothing at
    // either end of the range.
    QTest::newRow("tiny real") << QVariant(5e-324) << QVariant(5e-324);
    QTest::newRow("huge real") << QVariant(1.7976931348623157e308) << QVariant(1.7976931348623157e308);
    QTest::newRow("float") << QVariant(0.5f) << QVariant(0.5);
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity())
                              << QVariant(std::numeric_limits<double>::infinity());
    QTest::newRow("minus infinity") << QVariant(-std::numeric_limits<double>::infinity())
                                    << QVariant(-std::numeric_limits<double>::infinity());
    // Not a number is unequal to itself, so a plain comparison could not pass this row;
    // propertyListDifference does the comparing.
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN())
                                  << QVariant(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("true") << QVariant(true) << QVariant(true);
    QTest::newRow("false") << QVariant(false) << QVariant(false);
    QTest::newRow("date") << QVariant(date) << QVariant(date);
    // 10:05:02.999 at one hour east is 09:05:02.999 in UTC. The milliseconds are dropped, which
    // leaves exactly the date above.
    QTest::newRow("date in another zone, with milliseconds")
        << QVariant(QDateTime(QDate(2021, 3, 7), QTime(10, 5, 2, 999), QTimeZone(3600))) << QVariant(date);
    // Year 5 has to be padded to four digits to be a date the reader takes back.
    QTest::newRow("early year") << QVariant(QDateTime(QDate(5, 1, 2), QTime(3, 4, 5), Qt::UTC))
                                << QVariant(QDateTime(QDate(5, 1, 2), QTime(3, 4, 5), Qt::UTC));
    QTest::newRow("empty data") << QVariant(QByteArray()) << QVariant(QByteArray());
    QTest::newRow("every byte") << QVariant(allBytes()) << QVariant(allBytes());
    QTest::newRow("empty array") << QVariant(QVariantList()) << QVariant(QVariantList());
    QTest::newRow("empty dictionary") << QVariant(QVariantMap()) << QVariant(QVariantMap());
    // A string list and a hash have no form of their own in the file, so they come back as a plain
    // list and a map.
    QTest::newRow("string list") << QVariant(QStringList{"a", "b"}) << QVariant(QVariantList{"a", "b"});
    QTest::newRow("hash") << QVariant(QVariantHash{{"b", 2}, {"a", true}})
                          << QVariant(QVariantMap{{"a", true}, {"b", qint64(2)}});

    // Puts the kinds together in containers, with an empty key and a key holding line ends. The
    // byte array has its length given because it begins with NUL.
    const QVariantMap nested{
        {"list", QVariantList{1, "two", QVariantList{3.5, QVariantMap{{"deep", true}}}}},
        {"dictionary", QVariantMap{{QStringLiteral("ünï"), QByteArray("\0\1\2", 3)}, {"when", date}}},
        {"", "empty key"},
        {"key\r\nwith line ends", "value"},
    };
    // The same tree as read back; the one difference is that the integer is now a qint64.
    const QVariantMap nestedRead{
        {"list", QVariantList{qint64(1), "two", QVariantList{3.5, QVariantMap{{"deep", true}}}}},
        {"dictionary", QVariantMap{{QStringLiteral("ünï"), QByteArray("\0\1\2", 3)}, {"when", date}}},
        {"", "empty key"},
        {"key\r\nwith line ends", "value"},
    };
    QTest::newRow("nested") << QVariant(nested) << QVariant(nestedRead);
}

void TestPropertyList::roundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    const QByteArray xml = propertyListXMLData(value);
    // Empty output is how the writer refuses a value, so it must be ruled out before reading.
    QVERIFY(!xml.isEmpty());
    QString error;
    const std::optional<QVariant> read = propertyListFromData(xml, &error);
    QVERIFY2(read, qPrintable(error + "\n" + QString::fromUtf8(xml)));
    // Gives a description of the first mismatch or an empty string, which says more in a failure
    // than a bare comparison of two trees.
    const QString difference = propertyListDifference(*read, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Two QDateTime values are equal when they mean the same instant, whatever their zone, so UTC
    // needs a check of its own.
    if (expected.typeId() == QMetaType::QDateTime)
        QCOMPARE(read->toDateTime().timeSpec(), Qt::UTC);
}

void TestPropertyList::documentLayout()
{
    // Small enough to spell out by hand, yet it covers an integer, an empty tag, a carriage return
    // reference, a nested list and an empty dictionary. The expected bytes are fixed here without
    // help from the other writer.
    const QVariantMap value{{"a", 1}, {"b", QVariantList{true, QStringLiteral("x\ry")}}, {"c", QVariantMap()}};
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "\t<dict>\n"
        "\t\t<key>a</key>\n"
        "\t\t<integer>1</integer>\n"
        "\t\t<key>b</key>\n"
        "\t\t<array>\n"
        "\t\t\t<true/>\n"
        "\t\t\t<string>x&#13;y</string>\n"
        "\t\t</array>\n"
        "\t\t<key>c</key>\n"
        "\t\t<dict/>\n"
        "\t</dict>\n"
        "</plist>\n";
    QCOMPARE(propertyListXMLData(value), expected);
}

void TestPropertyList::sameBytesAsTheStreamWriter_data()
{
    QTest::addColumn<QVariant>("value");

    // A value that is not a container, so the plist element holds it directly.
    QTest::newRow("scalar") << QVariant(QStringLiteral("x"));
    QTest::newRow("markup") << QVariant(QStringLiteral("<a href=\"x\">&amp; 'q' ]]> </a>"));
    // Carriage returns at the start, in the middle and at the very end give empty pieces on both
    // sides of the split.
    QTest::newRow("line ends and tabs") << QVariant(QStringLiteral("\r\n\ta\rb\r"));
    // The first date lies one millisecond before the epoch. A writer that divides by 1000 and
    // rounds towards zero would make it 1970 instead of the last second of 1969. The other dates
    // try leap days and century rules where a hand-made calendar calculation goes wrong most
    // easily.
    QTest::newRow("dates around the epoch and at the ends") << QVariant(
        QVariantList{QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC),
                     QDateTime::fromMSecsSinceEpoch(951782400999, Qt::UTC), // 2000-02-29
                     QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
                     QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
                     QDateTime(QDate(1600, 3, 1), QTime(12, 0), Qt::UTC)});
    QTest::newRow("empty containers") << QVariant(QVariantMap{{"a", QVariantList()}, {"b", QVariantMap()}, {"", ""}});
    // The seed is fixed, so a row that fails can be run again by its name with the same value.
    QRandomGenerator random(20210307);
    for (int i = 0; i < 200; ++i)
        QTest::addRow("random %d", i) << randomValue(random, 0);
}

void TestPropertyList::sameBytesAsTheStreamWriter()
{
    QFETCH(QVariant, value);
    // Both writers get the same value, and the bytes are compared, not the parsed result, so a
    // difference in indentation or escaping counts too.
    QCOMPARE(propertyListXMLData(value), streamWriterDocument(value));
}

// The store writes its file from entries serialised one by one; the bytes must be the
// document written whole, so files stay the same whichever way they were made.
void TestPropertyList::dictionaryFromEntries_data()
{
    // Each row has at least one key: an empty dictionary is written as a single self-closing tag,
    // which a header and a footer with nothing between them do not give.
    QTest::addColumn<QVariantMap>("dictionary");

    const QDateTime date(QDate(2021, 3, 7), QTime(9, 5, 2), Qt::UTC);
    QTest::newRow("one key") << QVariantMap{{"BackupStatus", 1}};
    QTest::newRow("layout") << QVariantMap{
        {"a", 1}, {"b", QVariantList{true, QStringLiteral("x\ry")}}, {"c", QVariantMap()}};
    // Keys and values that look like the document's own tags. Unless both are escaped, the
    // assembled text would seem to end early.
    QTest::newRow("markup and line ends in keys and values")
        << QVariantMap{{QStringLiteral("<dict>&\r\n"), QStringLiteral("</dict>\n\t</plist>")},
                       {QStringLiteral("\t<key>"), QVariantList()},
                       {QString(""), QStringLiteral("empty key")}};
    // The list nested 40 deep shows that an entry written alone is indented as if it already stood
    // inside the dictionary.
    QTest::newRow("records") << QVariantMap{
        {"Backups", QVariantList{"2021-03-07_09.05.02__a", QStringLiteral("2021-03-07_09.05.02__\u00fc\nb")}},
        {"BackupDates", QVariantMap{{"2021-03-07_09.05.02__a", date}, {QStringLiteral("\U0001F642"), date}}},
        {"lumakit_asl_lev5_pos0", "date: 2021-03-07 09:05:02 +0000 message: x"},
        {"real", 0.1},
        {"data", QByteArray("\0\1\2", 3)},
        {"deep", nestedArrays(40)}};
}

void TestPropertyList::dictionaryFromEntries()
{
    QFETCH(QVariantMap, dictionary);

    QByteArray assembled = PropertyListDictionary::header();
    // Entries are added in the map's key order. The whole document uses that order as well, so any
    // other order would change the bytes.
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
        const QByteArray entry = PropertyListDictionary::entryXML(it.key(), it.value());
        // An entry that is refused comes back empty. Appending it unchecked would drop the key
        // without a trace.
        QVERIFY(!entry.isEmpty());
        assembled += entry;
    }
    assembled += PropertyListDictionary::footer();
    QCOMPARE(assembled, propertyListXMLData(dictionary));
    // A URL is not a property list value, so entryXML refuses it in the same way as the writer of
    // whole documents.
    QVERIFY(PropertyListDictionary::entryXML(QStringLiteral("k"), QVariant(QUrl(QStringLiteral("x:y")))).isEmpty());
}

void TestPropertyList::unwritableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QChar replacement(QChar::ReplacementCharacter);
    // The character is built from a number and joined on, so the string goes on after the NUL.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                         << QStringLiteral("a") + replacement + "b";
    // One replacement for each character, so the text keeps its length: five in, five out.
    QTest::newRow("C0 controls") << QStringLiteral("\x01\x08\x0b\x0c\x1f") << QString(5, replacement);
    QTest::newRow("tab, line feed, carriage return kept") << QStringLiteral("\t\n\r") << QStringLiteral("\t\n\r");
    // XML 1.0 allows these, so replacing them would lose text for no reason.
    QTest::newRow("DEL and C1 controls kept")
        << QStringLiteral("\x7f\u0085\u009f") << QStringLiteral("\x7f\u0085\u009f");
    // Just the lone half is replaced; the letter beside it stays.
    QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) + "x" << QString(replacement) + "x";
    QTest::newRow("lone low surrogate") << "x" + QString(QChar(0xDE42)) << "x" + QString(replacement);
    // In this order neither half belongs to a pair, so there are two replacements and not one.
    QTest::newRow("reversed pair") << QString(QChar(0xDE42)) + QChar(0xD83D) << QString(2, replacement);
    // There is no next character to look at, so the check for a pair must stop at the end of the
    // string.
    QTest::newRow("high surrogate at the end") << "x" + QString(QChar(0xD83D)) << "x" + QString(replacement);
    QTest::newRow("U+FFFE and U+FFFF") << QStringLiteral("\ufffe\uffff") << QString(2, replacement);
    // U+10FFFF ends in the digits FFFF but is stored as a pair of surrogates, so the rule for
    // U+FFFF must not touch it.
    QTest::newRow("pair kept") << QStringLiteral("\U0001F642\U0010FFFF") << QStringLiteral("\U0001F642\U0010FFFF");
}

// The writer never produces text its reader refuses, in values and in keys alike.
void TestPropertyList::unwritableText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // The same text serves as key and value, because the two may take different paths through the
    // writer.
    const QByteArray xml = propertyListXMLData(QVariantMap{{text, text}});
    QString error;
    const std::optional<QVariant> read = propertyListFromData(xml, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->toMap(), (QVariantMap{{expected, expected}}));
}

void TestPropertyList::readerAccepts_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("no declaration, no doctype")
        << QByteArray("<plist><string>x</string></plist>") << QVariant(QStringLiteral("x"));
    QTest::newRow("empty string element") << document("<string/>") << QVariant(QString(""));
    QTest::newRow("empty containers") << document("<array><dict/><array/></array>")
                                      << QVariant(QVariantList{QVariantMap(), QVariantList()});
    // Comments and blanks between elements carry no data and must not separate a key from its
    // value.
    QTest::newRow("comments and white space")
        << document("\n<!-- c -->\n<dict>\n\t<key>a</key> <!-- c --> <integer>1</integer>\n</dict>\n")
        << QVariant(QVariantMap{{"a", qint64(1)}});
    QTest::newRow("integer with sign and spaces") << document("<integer> +42 </integer>") << QVariant(qint64(42));
    // The digits without the sign are one more than a qint64 holds, so sign and digits have to be
    // converted together.
    QTest::newRow("smallest integer") << document("<integer>-9223372036854775808</integer>")
                                      << QVariant(std::numeric_limits<qint64>::min());
    QTest::newRow("real with exponent") << document("<real>1e3</real>") << QVariant(1000.0);
    // The element decides the type: digits without a point inside real still give a double.
    QTest::newRow("integer text as real") << document("<real>2</real>") << QVariant(2.0);
    QTest::newRow("inf") << document("<real>inf</real>") << QVariant(std::numeric_limits<double>::infinity());
    QTest::newRow("-infinity") << document("<real>-infinity</real>")
                               << QVariant(-std::numeric_limits<double>::infinity());
    // Without a zone the time is taken as UTC and not as local time, so the result does not depend
    // on the machine.
    QTest::newRow("date without zone is UTC") << document("<date>2021-03-07T09:05:02</date>")
                                              << QVariant(QDateTime(QDate(2021, 3, 7), QTime(9, 5, 2), Qt::UTC));
    // 10:05:02 one hour ahead of UTC is 09:05:02 in UTC.
    QTest::newRow("date with offset") << document("<date>2021-03-07T10:05:02+01:00</date>")
                                      << QVariant(QDateTime(QDate(2021, 3, 7), QTime(9, 5, 2), Qt::UTC));
    // The white space must go before decoding. The first group holds the bytes 0, 1 and 2, the
    // padded second one the byte 3.
    QTest::newRow("data over several lines")
        << document("<data>\n\tAAEC\n\tAw==\n</data>") << QVariant(QByteArray("\0\1\2\3", 4));
    // A carriage return given as a reference is kept, unlike the raw one in the last row.
    QTest::newRow("references") << document("<string>&#13;&#x41;&lt;&amp;&gt;&quot;&apos;</string>")
                                << QVariant(QStringLiteral("\rA<&>\"'"));
    // Markup characters in a CDATA section are plain text and open no element.
    QTest::newRow("CDATA") << document("<string><![CDATA[<b>&]]></string>") << QVariant(QStringLiteral("<b>&"));
    QTest::newRow("repeated key keeps the last value")
        << document("<dict><key>a</key><true/><key>a</key><false/></dict>") << QVariant(QVariantMap{{"a", false}});
    // The parser normalises raw line ends as XML demands. This is why the writer puts carriage
    // returns out as references.
    QTest::newRow("raw CR LF read as line feed")
        << document("<string>a\r\nb</string>") << QVariant(QStringLiteral("a\nb"));
}

void TestPropertyList::readerAccepts()
{
    QFETCH(QByteArray, xml);
    QFETCH(QVariant, expected);

    QString error;
    const std::optional<QVariant> read = propertyListFromData(xml, &error);
    QVERIFY2(read, qPrintable(error));
    const QString difference = propertyListDifference(*read, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestPropertyList::readerRejects_data()
{
    QTest::addColumn<QByteArray>("xml");

    // Made by the writer itself, so the cut versions below fail for what is missing and for no
    // other reason.
    const QByteArray valid = propertyListXMLData(QVariantMap{{"a", QVariantList{1, 2, 3}}, {"b", "text"}});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not XML") << QByteArray("this is not a property list");
    QTest::newRow("truncated") << valid.left(valid.size() / 2);
    // Cuts just before the last closing bracket. The value is complete by then, so the reader must
    // go on to the end of the document before it accepts anything.
    QTest::newRow("missing the last byte of the end tag") << valid.left(valid.lastIndexOf('>'));
    QTest::newRow("bad nesting") << document("<array><dict></array></dict>");
    QTest::newRow("unknown element") << document("<integr>1</integr>");
    QTest::newRow("root is not plist") << QByteArray("<dict/>");
    // The plist element must hold exactly one value: this row has none and the next one has two.
    QTest::newRow("empty plist") << QByteArray("<plist/>");
    QTest::newRow("two values") << document("<string/><string/>");
    // Text between elements is allowed as white space alone.
    QTest::newRow("text outside a value") << document("<array>x</array>");
    QTest::newRow("element inside a string") << document("<string>a<b/></string>");
    QTest::newRow("text inside true") << document("<true>yes</true>");
    QTest::newRow("integer with letters") << document("<integer>12a</integer>");
    QTest::newRow("empty integer") << document("<integer/>");
    // One more than the largest qint64. It must be refused, not wrapped or turned into a real.
    QTest::newRow("integer too large") << document("<integer>9223372036854775808</integer>");
    QTest::newRow("fraction as integer") << document("<integer>1.5</integer>");
    QTest::newRow("bad real") << document("<real>abc</real>");
    QTest::newRow("empty real") << document("<real></real>");
    QTest::newRow("bad date") << document("<date>yesterday</date>");
    // Qt's Base64 decoder skips foreign characters unless told to stop at them, which would turn
    // this into empty data.
    QTest::newRow("bad Base64") << document("<data>@@@@</data>");
    QTest::newRow("key without value") << document("<dict><key>a</key></dict>");
    // The first key must not be dropped in favour of the second.
    QTest::newRow("two keys in a row") << document("<dict><key>a</key><key>b</key><true/></dict>");
    QTest::newRow("value without key") << document("<dict><string>x</string></dict>");
    QTest::newRow("key in an array") << document("<array><key>a</key></array>");
    // The doctype names an outside DTD but declares no entity, so the reference has nothing to
    // stand for.
    QTest::newRow("undeclared entity") << QByteArray(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist><string>&foo;</string></plist>");
    QTest::newRow("raw control character") << document("<string>\x01</string>");
    // One level past the limit; nestingIsBounded covers the limit itself.
    QTest::newRow("too deep") << nestedArrayDocument(kPropertyListMaxDepth + 1);
}

void TestPropertyList::readerRejects()
{
    QFETCH(QByteArray, xml);

    QString error;
    const std::optional<QVariant> read = propertyListFromData(xml, &error);
    // Shows what was read if the reader wrongly accepts the input.
    QVERIFY2(!read, qPrintable(read ? read->toString() : QString()));
    // A refusal must come with a reason, so callers can rely on the text being there.
    QVERIFY(!error.isEmpty());
}

void TestPropertyList::nestingIsBounded()
{
    // The deepest value the writer accepts is one the reader accepts.
    const QByteArray deepest = propertyListXMLData(nestedArrays(kPropertyListMaxDepth));
    QVERIFY(!deepest.isEmpty());
    const std::optional<QVariant> read = propertyListFromData(deepest);
    QVERIFY(read);
    // Comparing the whole value makes sure the levels were all kept and the core string is still
    // at the bottom.
    QVERIFY(propertyListDifference(*read, nestedArrays(kPropertyListMaxDepth)).isEmpty());

    // Both the writer and propertyListValue stop at the same depth as the reader, so no value can
    // be written that could not be read again.
    QVERIFY(propertyListXMLData(nestedArrays(kPropertyListMaxDepth + 1)).isEmpty());
    QVERIFY(!propertyListValue(nestedArrays(kPropertyListMaxDepth + 1)));

    // Hostile input far deeper than any stack would hold.
    QString error;
    // The reader has to stop at the limit while it descends; recursing first and measuring
    // afterwards would exhaust the stack.
    QVERIFY(!propertyListFromData(nestedArrayDocument(200000), &error));
    // The message must name the limit. This shows that the input was refused for its depth and not
    // for some other reason.
    QVERIFY2(error.contains(QString::number(kPropertyListMaxDepth)), qPrintable(error));
}

void TestPropertyList::writerRefusesUnsupportedValues_data()
{
    QTest::addColumn<QVariant>("value");

    QTest::newRow("invalid") << QVariant();
    QTest::newRow("URL") << QVariant(QUrl("https://host.invalid/"));
    QTest::newRow("invalid date") << QVariant(QDateTime());
    // A four-digit year cannot carry a negative one, so the date is refused instead of written
    // wrongly.
    QTest::newRow("date before year 1") << QVariant(QDateTime(QDate(-5, 1, 1), QTime(0, 0), Qt::UTC));
    // One bad element spoils the whole value: the writer gives nothing at all and not a list with
    // a gap.
    QTest::newRow("URL inside a list") << QVariant(QVariantList{1, QUrl("file:///tmp")});
    QTest::newRow("invalid inside a dictionary") << QVariant(QVariantMap{{"a", QVariant()}});
}

void TestPropertyList::writerRefusesUnsupportedValues()
{
    QFETCH(QVariant, value);
    // The two functions refuse in different ways, one with empty bytes and the other with an empty
    // optional, but must agree on which values they refuse.
    QVERIFY(propertyListXMLData(value).isEmpty());
    QVERIFY(!propertyListValue(value));
}

void TestPropertyList::propertyListValueNormalises()
{
    // Each element holds a type that is not in normal form: int, string list, float, and a hash
    // with a short in it. Two of them sit inside containers, so the conversion must go down into
    // these.
    const QVariantList mixed{int(1), QStringList{"a"}, QVariantMap{{"n", 2.5f}}, QVariantHash{{"h", short(3)}}};
    const std::optional<QVariant> normal = propertyListValue(mixed);
    QVERIFY(normal);
    // What the reader would give back for the same value. The float 2.5 is exact in binary, so
    // widening it to a double changes nothing.
    const QVariantList expected{qint64(1), QVariantList{"a"}, QVariantMap{{"n", 2.5}}, QVariantMap{{"h", qint64(3)}}};
    const QString difference = propertyListDifference(*normal, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // A value already in normal form comes back shared, not copied: the store's
    // writers pass every value through here.
    const QVariantList clean{qint64(1), QStringLiteral("x"), QVariantMap{{"k", QVariantList{true}}}};
    const std::optional<QVariant> same = propertyListValue(clean);
    QVERIFY(same);
    // Lists share their buffer until one of them is changed, and constData does not detach. Equal
    // pointers therefore mean that no copy was made, while equal contents alone would not show it.
    QCOMPARE(same->toList().constData(), clean.constData());
}

ASHVAULT_TEST_MAIN(TestPropertyList)
#include "tst_propertylist.moc"
