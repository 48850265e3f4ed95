// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logring.h"
#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/foundation/serialization.h>
#include <platform/propertylist.h>

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

} // namespace

// Writes nested variant values as JSON and as XML property lists, reads them back and compares,
// then hands both formats input that must be refused. A refusal has two visible effects, an empty
// optional and an error line in the log, and the failure tests check both. The log is state shared
// by the tests, so the order is always to clear it, make the calls and then read it. Slots ending
// in _data fill the table of rows for the slot of the same name without that ending, which Qt Test
// runs once per row.
class TestSerialization : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test. The failure tests
    // compare exact line counts, so lines left by an earlier row would break them.
    void init() { clearLoggedMessages(3); }

    void jsonRoundTrip()
    {
        // 9007199254740993 is 2^53 + 1, which a double cannot hold: a reader that went through
        // double would return 9007199254740992 and fail the comparison. The text mixes quotes,
        // both slashes, a line break and a surrogate pair, so escaping and UTF-8 are covered
        // together.
        const QVariantMap value{
            {u"text"_s, u"Grüße \"quoted\" \\ / 😀\n"_s},
            {u"integers"_s, QVariantList{qint64(0), qint64(-7), qint64(9007199254740993)}},
            {u"real"_s, 1.5},
            {u"flags"_s, QVariantList{true, false}},
            {u"null"_s, QVariant::fromValue(nullptr)},
            {u"empty"_s, QVariantMap()},
            {u"nested"_s, QVariantMap{{u"list"_s, QVariantList{QVariantMap{{u"k"_s, u"v"_s}}, QVariantList()}}}},
        };
        const std::optional<QByteArray> json = JSONData(value);
        QVERIFY(json);
        // Comparing whole optionals makes a failed read show up as a mismatch instead of
        // dereferencing an empty result.
        QCOMPARE(JSONDictionary(*json), std::optional<QVariantMap>(value));
        QCOMPARE(JSONObject(*json), std::optional<QVariant>(QVariant(value)));

        // The 2 is a plain int. QVariant compares numbers by value, so the reader may return
        // another integer type and still match.
        const QVariantList list{u"a"_s, value, 2};
        const std::optional<QByteArray> listJSON = JSONData(list);
        QVERIFY(listJSON);
        QCOMPARE(JSONArray(*listJSON), std::optional<QVariantList>(list));
        // Successful calls must log nothing, in either direction.
        QVERIFY(loggedMessages(3).isEmpty());
    }

    void jsonIsCompact()
    {
        const QVariantMap value{{u"a"_s, 1}, {u"b"_s, QVariantList{u"x y"_s, true}}};
        // No blanks follow the colon or the commas, while the blank inside "x y" stays.
        // QVariantMap keeps its keys sorted, so the exact text can be compared.
        QCOMPARE(JSONData(value), std::optional<QByteArray>(R"({"a":1,"b":["x y",true]})"_ba));
        QCOMPARE(JSONData(QVariantList()), std::optional<QByteArray>("[]"_ba));
    }

    void jsonWriteFailures_data()
    {
        QTest::addColumn<QVariantList>("input");
        QTest::addColumn<QString>("reason");
        // The date sits in a map inside the list, so the writer has to find bad values below the
        // top level too.
        const QDateTime date(QDate(2021, 3, 7), QTime(9, 5, 2), Qt::UTC);
        QTest::newRow("date") << QVariantList{1, QVariantMap{{u"when"_s, date}}} << u"QDateTime"_s;
        QTest::newRow("bytes") << QVariantList{"ab"_ba} << u"QByteArray"_s;
        QTest::newRow("url") << QVariantList{QUrl(u"https://example.invalid/"_s)} << u"QUrl"_s;
        QTest::newRow("not a number") << QVariantList{std::numeric_limits<double>::quiet_NaN()} << u"NaN"_s;
        QTest::newRow("infinity") << QVariantList{QVariantList{std::numeric_limits<double>::infinity()}}
                                  << u"infinity"_s;
        // The largest quint64 is 18446744073709551615, above the signed limit of
        // 9223372036854775807, so it is refused rather than wrapped to a negative number.
        QTest::newRow("unsigned beyond 64-bit signed")
            << QVariantList{std::numeric_limits<quint64>::max()} << u"out of range"_s;
    }

    void jsonWriteFailures()
    {
        QFETCH(QVariantList, input);
        QFETCH(QString, reason);
        QVERIFY(!JSONData(input));
        // The same input fails once as the top-level list and once as a value in a map. Each call
        // logs one line, hence the two lines expected below.
        QVERIFY(!JSONData(QVariantMap{{u"key"_s, input}}));
        const QStringList log = loggedMessages(3);
        // The count has to be checked before the loop, since an empty log would pass the loop
        // without testing anything.
        QCOMPARE(log.size(), 2);
        for (const QString &line : log) {
            QVERIFY2(line.startsWith(u"Error: JSON write fails! input "_s), qPrintable(line));
            QVERIFY2(line.contains(u" data (null) err "_s), qPrintable(line));
            QVERIFY2(line.contains(reason), qPrintable(line));
        }
    }

    void jsonReadFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // A number alone is well-formed JSON, but the reader accepts only an object or an array at
        // the top level.
        QTest::newRow("bare scalar") << "42"_ba;
        QTest::newRow("truncated") << R"({"a":[1,)"_ba;
        QTest::newRow("not json") << "<plist/>"_ba;
    }

    void jsonReadFailures()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!JSONObject(bytes));
        const QStringList log = loggedMessages(3);
        // QCOMPARE leaves the function when it fails, so first() below is never called on an empty
        // list.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(u"Error: JSON read fails! input "_s), qPrintable(log.first()));
        QVERIFY2(log.first().contains(u" dict (null) err "_s), qPrintable(log.first()));
    }

    void jsonReadOfWrongType_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("wantArray");
        QTest::addColumn<QStringList>("expectedLines"); // a leading "*" matches any read-failure line
        QTest::newRow("object wanted as array")
            << R"({"a":1})"_ba << true
            << QStringList{u"Error: JSON read fails! input is class QVariantMap instead of array"_s};
        QTest::newRow("list wanted as dictionary")
            << "[1]"_ba << false
            << QStringList{u"Error: JSON read fails! input is class QVariantList instead of dictionary"_s};
        // Malformed input logs two lines: the parse failure itself, then the type check, which has
        // no value to name and prints "(null)" as the class.
        QTest::newRow("malformed wanted as array")
            << "nonsense"_ba << true
            << QStringList{u"*"_s, u"Error: JSON read fails! input is class (null) instead of array"_s};
        QTest::newRow("malformed wanted as dictionary")
            << "{"_ba << false
            << QStringList{u"*"_s, u"Error: JSON read fails! input is class (null) instead of dictionary"_s};
    }

    void jsonReadOfWrongType()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, wantArray);
        QFETCH(QStringList, expectedLines);
        if (wantArray)
            QVERIFY(!JSONArray(bytes));
        else
            QVERIFY(!JSONDictionary(bytes));
        const QStringList log = loggedMessages(3);
        QCOMPARE(log.size(), expectedLines.size());
        for (const QString &expected : expectedLines) {
            // The wildcard counts lines with "input {length = ". The type-check line goes on with
            // "input is class" instead, so it is not counted, and exactly one parse failure must
            // remain.
            if (expected == u"*"_s)
                QCOMPARE(log.filter(u"Error: JSON read fails! input {length = "_s).size(), 1);
            else
                QVERIFY2(log.contains(expected), qPrintable(log.join(u'\n')));
        }
    }

    void propertyListRoundTrip()
    {
        // The time has whole seconds and is in UTC, because dates in XML property lists carry no
        // fractions of a second.
        const QDateTime date(QDate(2021, 3, 7), QTime(9, 5, 2), Qt::UTC);
        // "a & <b>" only survives if the writer escapes markup. The byte array is given its length
        // of 2, because without it the leading zero byte would end the data at once.
        const QVariantMap value{
            {u"Backups"_s, QVariantList{u"2021-03-07_09.05.02__Report.pdf"_s, u"a & <b>"_s}},
            {u"BackupDates"_s, QVariantMap{{u"2021-03-07_09.05.02__Report.pdf"_s, date}}},
            {u"count"_s, qint64(-3)},
            {u"ratio"_s, 0.25},
            {u"on"_s, true},
            {u"bytes"_s, QByteArray("\x00\xFF", 2)},
            {u"deep"_s, QVariantList{QVariantMap{{u"list"_s, QVariantList{QVariantList{}}}}}},
        };
        const std::optional<QByteArray> xml = XMLData(value);
        QVERIFY(xml);
        QVERIFY(xml->contains(R"(<plist version="1.0">)"));
        QCOMPARE(propertyListFromData(*xml), std::optional<QVariant>(QVariant(value)));

        const QVariantList list{value, u"text"_s};
        const std::optional<QByteArray> listXML = XMLData(list);
        QVERIFY(listXML);
        QCOMPARE(propertyListFromData(*listXML), std::optional<QVariant>(QVariant(list)));
        QVERIFY(loggedMessages(3).isEmpty());
    }

    void propertyListWriteFailure()
    {
        QVERIFY(!XMLData(QVariantMap{{u"link"_s, QUrl(u"https://example.invalid/"_s)}}));
        // Null is fine in JSON, as the round trip above shows, but a property list has no form for
        // it.
        QVERIFY(!XMLData(QVariantList{QVariant::fromValue(nullptr)}));
        const QStringList log = loggedMessages(3);
        QCOMPARE(log.size(), 2);
        for (const QString &line : log) {
            QVERIFY2(line.startsWith(u"Error: XML write fails! input "_s), qPrintable(line));
            QVERIFY2(line.contains(u" data (null) err "_s), qPrintable(line));
        }
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so the .moc file must be included after
// it for its meta-object code to be built.
ASHVAULT_TEST_MAIN(TestSerialization)
#include "tst_serialization.moc"
