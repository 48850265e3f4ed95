// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/foundation/bytesizes.h>

using namespace Qt::StringLiterals;

class TestByteSizes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formattedByteSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        const QString c = u"C"_s;
        QTest::newRow("nothing") << qint64(0) << c << u"0 bytes"_s;
        QTest::newRow("one byte, singular") << qint64(1) << c << u"1 byte"_s;
        QTest::newRow("a small file is no 0.00 of anything") << qint64(23) << c << u"23 bytes"_s;
        QTest::newRow("last whole bytes") << qint64(1023) << c << u"1023 bytes"_s;
        QTest::newRow("first KiB") << qint64(1024) << c << u"1.0 KiB"_s;
        QTest::newRow("a small folder") << qint64(4096 + 530) << c << u"4.5 KiB"_s;
        QTest::newRow("2,500,000 bytes") << qint64(2'500'000) << c << u"2.4 MiB"_s;
        QTest::newRow("rounds up into the next unit") << qint64(1'048'575) << c << u"1.0 MiB"_s;
        QTest::newRow("stays below 1024 of a unit") << qint64(1'048'524) << c << u"1023.9 KiB"_s;
        QTest::newRow("hundreds of MiB") << qint64(250) * 1024 * 1024 + 512 * 1024 << c << u"250.5 MiB"_s;
        QTest::newRow("GiB") << qint64(3'650'722'201) << c << u"3.4 GiB"_s;
        QTest::newRow("TiB") << qint64(5) * 1024 * 1024 * 1024 * 1024 << c << u"5.0 TiB"_s;
        QTest::newRow("the largest count") << std::numeric_limits<qint64>::max() << c << u"8.0 EiB"_s;
        QTest::newRow("negative reads as nothing") << qint64(-5) << c << u"0 bytes"_s;
        QTest::newRow("the locale's decimal sign") << qint64(2'500'000) << u"de_DE"_s << u"2,4 MiB"_s;
        QTest::newRow("the locale's digits grouping for bytes") << qint64(1000) << u"de_DE"_s << u"1.000 bytes"_s;
    }

    void formattedByteSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(::formattedByteSize(bytes, QLocale(locale)), text);
    }
};

ASHVAULT_TEST_MAIN(TestByteSizes)
#include "tst_bytesizes.moc"
