// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logring.h"
#include "testmain.h"

#include <lumakit/foundation/languages.h>

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// Tests the language code table, the conversion of language identifiers, the language detector and
// reading another application's preferences. The table test checks single lookups, and the test
// after it walks the whole table for form and duplicates. The conversion builds on the same codes
// but passes on what it cannot translate. The preferences test writes a file next to this
// program's own defaults and reads it back by bundle identifier, so the write must be finished
// before the first read.
class TestLanguages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void table_data()
    {
        QTest::addColumn<QString>("two");
        QTest::addColumn<QString>("three");
        // Where ISO 639-2 has two codes for a language, the table holds the bibliographic one:
        // ger, fre, chi, wel and tib rather than deu, fra, zho, cym and bod.
        QTest::newRow("German") << u"de"_s << u"ger"_s;
        QTest::newRow("French") << u"fr"_s << u"fre"_s;
        QTest::newRow("Chinese") << u"zh"_s << u"chi"_s;
        QTest::newRow("Welsh") << u"cy"_s << u"wel"_s;
        QTest::newRow("Tibetan") << u"bo"_s << u"tib"_s;
        QTest::newRow("English") << u"en"_s << u"eng"_s;
        // The first and last entries catch a search that misses either end of the table.
        QTest::newRow("first") << u"aa"_s << u"aar"_s;
        QTest::newRow("last") << u"zu"_s << u"zul"_s;
        QTest::newRow("no code") << u"qq"_s << QString();
        // A code that already has three letters is not passed through here; it gives an empty text
        // like an unknown one.
        QTest::newRow("three letters") << u"ger"_s << QString();
    }

    void table()
    {
        QFETCH(QString, two);
        QFETCH(QString, three);
        QCOMPARE(threeLetterLanguageCode(two), three);
    }

    void tableHoldsEveryCodeOnce()
    {
        QSet<QString> codes;
        for (const auto &[two, three] : iso639Table()) {
            QCOMPARE(two.size(), 2);
            QCOMPARE(three.size(), 3);
            codes.insert(two);
        }
        // The set drops repeated codes, so equal sizes for set and table mean that no two-letter
        // code occurs twice.
        QCOMPARE(codes.size(), 184);
        QCOMPARE(iso639Table().size(), 184);
    }

    void threeLetterIdentifiers()
    {
        // Only the part before the first hyphen or underscore is looked up, so fr-CA gives fre and
        // zh_Hant_TW gives chi. Identifiers without an entry come back whole, as x-klingon does.
        QCOMPARE(languages3Letter({u"de"_s, u"fr-CA"_s, u"zh_Hant_TW"_s, u"tlh"_s, u"x-klingon"_s}),
                 QStringList({u"ger"_s, u"fre"_s, u"chi"_s, u"tlh"_s, u"x-klingon"_s}));
        // There is one code per interface language, so regional variants of one language are not
        // merged.
        QCOMPARE(preferredLanguages3Letter().size(), QLocale::system().uiLanguages().size());
        const QStringList two = preferredLanguages2Letter();
        QVERIFY(!two.isEmpty());
        QCOMPARE(two, preferredLanguages2Letter()); // kept
        for (const QString &code : two)
            QVERIFY2(!code.contains(u'-') && !code.contains(u'_'), qPrintable(code));
    }

    void detector_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << u"The quick brown fox jumps over the lazy dog, and it was not the first time."_s
                                 << u"en"_s;
        QTest::newRow("German") << u"Der Hund ist nicht im Haus, und die Katze schläft auf dem Sofa."_s << u"de"_s;
        QTest::newRow("French") << u"Le chat est dans la maison et les enfants jouent avec le chien."_s << u"fr"_s;
        QTest::newRow("Spanish") << u"El perro está en la casa y los niños juegan con el gato por la tarde."_s
                                 << u"es"_s;
        QTest::newRow("Italian") << u"Il gatto è sulla sedia e il cane non vuole giocare con gli amici."_s << u"it"_s;
        QTest::newRow("Dutch") << u"Het is een mooie dag en ik ga met de fiets naar het werk."_s << u"nl"_s;
        QTest::newRow("Russian") << u"Я не знаю, что он сказал, но это было очень интересно."_s << u"ru"_s;
        QTest::newRow("Greek") << u"Καλημέρα σε όλους"_s << u"el"_s;
        // The text mixes Chinese characters with kana, so the characters it shares with Chinese
        // must not decide the result.
        QTest::newRow("Japanese") << u"日本語のテキストです"_s << u"ja"_s;
        QTest::newRow("Chinese") << u"这是中文文本"_s << u"zh"_s;
        QTest::newRow("Korean") << u"한국어 텍스트입니다"_s << u"ko"_s;
        QTest::newRow("digits only") << u"12345 678"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // Only the first 500 characters count.
        QTest::newRow("first 500") << QString(500, u'x') + u" der die und das ist nicht"_s << QString();
    }

    void detector()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(language(text), code);
    }

    void foreignPreferences()
    {
        // The other application's file must lie in the folder of this program's own defaults,
        // named after its bundle identifier with .plist added, for the lookups below to find it.
        const QString folder = QFileInfo(UserDefaults::standardUserDefaults()->filePath()).absolutePath();
        {
            UserDefaults other(folder + u"/org.example.other.plist"_s);
            other.setObject(u"text"_s, u"name"_s);
            other.setObject(7, u"count"_s);
            // Confirms that the values are written before the block ends and the lookups read the
            // file through a different object.
            QVERIFY(other.synchronize());
        }
        QCOMPARE(stringForKey(u"name"_s, u"org.example.other"_s), u"text"_s);
        // A number is not converted to text: stringForKey gives an empty string, while
        // objectForKey on the next line returns the 7.
        QCOMPARE(stringForKey(u"count"_s, u"org.example.other"_s), QString()); // not a text
        QCOMPARE(objectForKey(u"count"_s, u"org.example.other"_s).toInt(), 7);
        QCOMPARE(objectForKey(u"absent"_s, u"org.example.other"_s), QVariant());
        // An application without a preferences file gives the same empty answer as a missing key.
        QCOMPARE(stringForKey(u"name"_s, u"org.example.none"_s), QString());

        // Must come before the two calls below, whose messages are then looked up in the log.
        lw_log_install();
        QCOMPARE(stringForKey(u"name"_s, QString()), QString());
        QCOMPARE(objectForKey(u"name"_s, QString()), QVariant());
        const QStringList errors = loggedMessages(LogError);
        // A null identifier gives an empty value and also logs an error, which sets it apart from
        // an application that has no file.
        QVERIFY(errors.contains(u"Error: stringForKey:ofForeignApp: called with nil bundleID"_s));
        QVERIFY(errors.contains(u"Error: objectForKey:ofForeignApp: called with nil bundleID"_s));
    }
};

ASHVAULT_TEST_MAIN(TestLanguages)
#include "tst_languages.moc"
