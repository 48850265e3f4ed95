// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/foundation/plusplaceholder.h>
#include <lumakit/foundation/stringreplacing.h>

using namespace Qt::StringLiterals;

// Runs tables of texts through XML escaping and through replacement of several strings at once.
// Both are held to the same rule: text that has just been put in is not searched again. The
// replacement rows also fix what happens with null values, empty keys, overlapping keys and keys
// that collide with the internal placeholder.
class TestStringReplacing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escapedForXML_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("entity not escaped twice") << u"a<b&c"_s << u"a&lt;b&amp;c"_s;
        QTest::newRow("all five") << u"<>&\"'"_s << u"&lt;&gt;&amp;&quot;&#39;"_s;
        // An ampersand is escaped even where it already begins an entity, so escaping twice is not
        // the same as escaping once.
        QTest::newRow("existing entity") << u"&amp;"_s << u"&amp;amp;"_s;
        QTest::newRow("nothing to escape") << u"Grüße 😀"_s << u"Grüße 😀"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void escapedForXML()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        // The leading :: is needed because the slot of the same name hides the free function
        // inside the class.
        QCOMPARE(::escapedForXML(text), escaped);
    }

    void multipleReplacement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("replacements");
        QTest::addColumn<QString>("expected");
        // Replacing one key after the other would turn abba into bbbb and then aaaa; only a
        // simultaneous replacement gives baab.
        QTest::newRow("swap") << u"abba"_s << QVariantMap{{u"a"_s, u"b"_s}, {u"b"_s, u"a"_s}} << u"baab"_s;
        QTest::newRow("words swapped") << u"cat and dog"_s << QVariantMap{{u"cat"_s, u"dog"_s}, {u"dog"_s, u"cat"_s}}
                                       << u"dog and cat"_s;
        QTest::newRow("value holds its key") << u"x-x"_s << QVariantMap{{u"x"_s, u"xx"_s}} << u"xx-xx"_s;
        QTest::newRow("removal") << u"a+b+c"_s << QVariantMap{{u"+"_s, u""_s}} << u"abc"_s;
        // A null value leaves its key in the text, whether the variant is invalid or holds
        // nullptr. An empty string, as in the row above, deletes the key.
        QTest::newRow("null values ignored")
            << u"abc"_s << QVariantMap{{u"a"_s, QVariant()}, {u"b"_s, QVariant::fromValue(nullptr)}, {u"c"_s, u"C"_s}}
            << u"abC"_s;
        QTest::newRow("empty key ignored") << u"aa"_s << QVariantMap{{QString(), u"z"_s}, {u"a"_s, u"b"_s}} << u"bb"_s;
        QTest::newRow("no entries") << u"unchanged"_s << QVariantMap() << u"unchanged"_s;
        // "ab" matches first and uses up the b, so "bc" no longer finds a match and the c stays.
        QTest::newRow("overlapping occurrences")
            << u"abc"_s << QVariantMap{{u"ab"_s, u"1"_s}, {u"bc"_s, u"2"_s}} << u"1c"_s;

        // Keys that are letters or digits of the tag itself must still only match the text.
        QVariantMap tagCharacters{{u"&"_s, u"&amp;"_s}};
        QString text = u"&"_s, expected = u"&amp;"_s;
        // A tag character q would add the entry q to [q], the text q& and the expected [q]&amp;. A
        // character that occurs twice in the tag just overwrites its entry with the same value.
        for (QChar c : QString(kPlusPlaceholder)) {
            tagCharacters.insert(QString(c), u"["_s + c + u"]"_s);
            text += c + u"&"_s;
            expected += u"["_s + c + u"]&amp;"_s;
        }
        QTest::newRow("keys from the tag's characters") << text << tagCharacters << expected;
    }

    void multipleReplacement()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, replacements);
        QFETCH(QString, expected);
        QCOMPARE(stringByReplacingMultipleStrings(text, replacements), expected);
    }
};

ASHVAULT_TEST_MAIN(TestStringReplacing)
#include "tst_stringreplacing.moc"
