// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/foundation/binaryreading.h>

#include <QBuffer>

#include <cstring>

using namespace Qt::StringLiterals;

class TestBinaryReading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readInt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<qint32>>("values"); // read one after the other
        QTest::newRow("one") << QByteArray("\x01\x00\x00\x00", 4) << QList<qint32>{1};
        QTest::newRow("minus one") << "\xFF\xFF\xFF\xFF"_ba << QList<qint32>{-1};
        // The lowest byte comes first, so 00 01 00 80 reads as 0x80000100, negative as a qint32.
        // The length is passed because the literal contains zero bytes.
        QTest::newRow("consecutive") << QByteArray("\x02\x00\x00\x00\x00\x01\x00\x80", 8)
                                     << QList<qint32>{2, qint32(0x80000100)};
        // The two bytes left over, 01 02, fill the low end and the rest counts as zero: 0x0201, or
        // 513.
        QTest::newRow("short tail") << QByteArray("\x05\x00\x00\x00\x01\x02", 6) << QList<qint32>{5, 0x0201};
        QTest::newRow("at the end") << QByteArray() << QList<qint32>{0, 0};
    }

    void readInt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<qint32>, values);
        QBuffer handle(&bytes);
        QVERIFY(handle.open(QIODevice::ReadOnly));
        // The leading :: picks the library function; without it the name would mean this test
        // slot.
        for (qint32 value : values)
            QCOMPARE(::readInt(handle), value);
    }

    void readFloat()
    {
        // The bytes are copied as they lie in memory, so the input has the byte order of the
        // machine running the test.
        const float values[2] = {1.5f, -0.25f};
        QByteArray bytes(reinterpret_cast<const char *>(values), sizeof values);
        QBuffer handle(&bytes);
        QVERIFY(handle.open(QIODevice::ReadOnly));
        QCOMPARE(::readFloat(handle), 1.5f);
        QCOMPARE(::readFloat(handle), -0.25f);
        // Both values are used up, and a read at the end gives 0.
        QCOMPARE(::readFloat(handle), 0.0f);
    }
};

ASHVAULT_TEST_MAIN(TestBinaryReading)
#include "tst_binaryreading.moc"
