// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's settings as the settings file may hold them after another tool or a hand
// has edited it: each registered key with a value of every property-list type.
#include "enginefixture.h"
#include "testmain.h"

#include <ashvault/engine/settings.h>

#include <cmath>
#include <limits>

namespace {
// Says which list a row's index counts into: Settings::flags, Settings::counts or Settings::texts.
enum Kind { Flag, Count, Text };

// The warnings about one key that appeared since `before` was read.
int freshWarningsAbout(const QString &key, const QStringList &before)
{
    // removeOne() takes away one copy for each earlier message, so a repeat of an old warning
    // still counts: with the same text once before and twice now, one is left.
    QStringList fresh = loggedMessages(LogWarning);
    for (const QString &message : before)
        fresh.removeOne(message);
    // The key is matched together with the words on both sides, so a key that is only part of a
    // longer one does not pick up the longer one's warnings.
    return int(fresh.filter("Warning: the setting " + key + " holds ").size());
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { EngineFixture::setUpProcess(); }

    // "expected" is what the setting reads as; an invalid value: its registered default,
    // with one warning.
    void everyKeyTakesOnlyValuesOfItsTypeAndRange_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");

        const QVariant fallback;
        const QVariant date(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        const QVariant data(QByteArray("\x01\x02"));
        const QVariant strings(QVariantList{"mov", "mkv"});
        const QVariant mixed(QVariantList{"mov", qint64(3)});
        const QVariant dictionary(QVariantMap{{"mov", qint64(1)}});
        const QVariant nan(std::numeric_limits<double>::quiet_NaN());
        const QVariant integer = QVariant::fromValue(qint64(250));
        const QVariant negative = QVariant::fromValue(qint64(-5));
        const QVariant zero = QVariant::fromValue(qint64(0));
        // One value with what each of the three kinds of setting should make of it. An invalid
        // QVariant in a column means that this kind refuses the value.
        struct Row
        {
            const char *type;
            QVariant value;
            QVariant flag, count, text;
        };
        // A flag takes booleans and whole numbers, where anything but zero is on. A count takes
        // whole numbers from zero up, also when stored as a real, but no booleans; 1e300 is held
        // at the largest qint64 instead of overflowing. A text takes a string or an array of
        // strings, joined with spaces. So 0.5 suits none of them, and -5 is a valid flag but no
        // valid count.
        const QList<Row> rows{
            {"string", QString("250"), fallback, fallback, QString("250")},
            {"integer", integer, true, qint64(250), fallback},
            {"real", 0.5, fallback, fallback, fallback},
            {"integral real", 250.0, true, qint64(250), fallback},
            {"huge integral real", 1e300, true, std::numeric_limits<qint64>::max(), fallback},
            {"boolean false", false, false, fallback, fallback},
            {"boolean true", true, true, fallback, fallback},
            {"date", date, fallback, fallback, fallback},
            {"data", data, fallback, fallback, fallback},
            {"array of words", strings, fallback, fallback, QString("mov mkv")},
            {"array with a number", mixed, fallback, fallback, fallback},
            {"dictionary", dictionary, fallback, fallback, fallback},
            {"negative", negative, true, fallback, fallback},
            {"negative real", -5.0, true, fallback, fallback},
            {"NaN", nan, fallback, fallback, fallback},
            {"infinity", std::numeric_limits<double>::infinity(), fallback, fallback, fallback},
            {"zero", zero, false, qint64(0), fallback},
        };
        // Crosses each value with each registered setting, so a setting added to one of the three
        // lists is tested without a change here.
        for (const Row &row : rows) {
            for (qsizetype i = 0; i < qsizetype(Settings::flags.size()); ++i)
                QTest::addRow("%s: %s", qPrintable(Settings::flags.at(size_t(i))->key), row.type)
                    << int(Flag) << int(i) << row.value << row.flag;
            for (qsizetype i = 0; i < qsizetype(Settings::counts.size()); ++i) {
                const CountSetting *setting = Settings::counts.at(size_t(i));
                // No limit of zero on what is kept: it would delete every backup as soon as it is made.
                const bool deletes =
                    &setting->key == &kDeleteOldThresholdKey || &setting->key == &kTrimBackupsThresholdKey;
                // The comparison above is by address and not by text: it holds because the
                // setting's key refers to the very constant. For these two settings the row "zero"
                // expects the registered default, and with it a warning, instead of 0.
                QTest::addRow("%s: %s", qPrintable(setting->key), row.type)
                    << int(Count) << int(i) << row.value
                    << (deletes && row.count == QVariant(qint64(0)) ? fallback : row.count);
            }
            for (qsizetype i = 0; i < qsizetype(Settings::texts.size()); ++i)
                QTest::addRow("%s: %s", qPrintable(Settings::texts.at(size_t(i))->key), row.type)
                    << int(Text) << int(i) << row.value << row.text;
        }
    }

    void everyKeyTakesOnlyValuesOfItsTypeAndRange()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QString &key = kind == Flag    ? Settings::flags.at(size_t(index))->key
                             : kind == Count ? Settings::counts.at(size_t(index))->key
                                             : Settings::texts.at(size_t(index))->key;
        // Read before the value is stored, so that warnings from earlier rows are not counted for
        // this one.
        const QStringList before = loggedMessages(LogWarning);
        userDefaults->setObject(value, key);
        // A failed comparison returns from the function at once; the guard still removes the
        // value, so the next row does not start with it.
        const auto cleanup = qScopeGuard([&] { userDefaults->removeObject(key); });
        for (int read = 0; read < 2; ++read) { // a value warned about is not warned about again
            switch (kind) {
            case Flag: {
                const FlagSetting &setting = *Settings::flags.at(size_t(index));
                // A refused value reads as the registered default, or as off if the setting has
                // none. Counts fall back to 0 and texts to an empty string in the same way.
                QCOMPARE(setting.isOn(), expected.isValid() ? expected.toBool() : setting.registered.value_or(false));
                break;
            }
            case Count: {
                const CountSetting &setting = *Settings::counts.at(size_t(index));
                QCOMPARE(setting.value(), expected.isValid() ? expected.toLongLong() : setting.registered.value_or(0));
                break;
            }
            default: {
                const TextSetting &setting = *Settings::texts.at(size_t(index));
                QCOMPARE(setting.value(),
                         expected.isValid() ? expected.toString() : setting.registered.value_or(QString()));
            }
            }
        }
        // Counted after both reads: a refused value gives one warning in total, not one for each
        // read, and an accepted value gives none.
        QCOMPARE(freshWarningsAbout(key, before), expected.isValid() ? 0 : 1);
    }
};

ASHVAULT_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
