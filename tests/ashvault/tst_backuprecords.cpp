// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The records as the index keeps them: what the settings say after every kind of
// change, damaged records included, is what they said before the change plus the
// change, in the same order and the same bytes.
#include "enginefixture.h"
#include "testmain.h"

#include <platform/propertylist.h>

namespace {
const QDateTime kMade(QDate(2021, 3, 7), QTime(9, 5, 2), Qt::UTC);

QString name(int i) { return QStringLiteral("2021-03-07_09.05.02__item %1").arg(i); }

QVariantMap storedRecords()
{
    return {{kBackupsKey, defaultObject(kBackupsKey)},
            {kBackupDatesKey, defaultObject(kBackupDatesKey)},
            {kBackupInfoKey, defaultObject(kBackupInfoKey)}};
}
} // namespace

class TestBackupRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first: the index reads the store once, so the damaged records must be in
    // the store before anything asks for them.
    void damagedRecordsAreKeptAsTheyWere()
    {
        EngineFixture::setUpProcess();
        // A repeated name, a name without a date, a date without a name, a date that is
        // no date.
        const QVariantList names{name(1), name(2), name(1), name(3), name(4)};
        const QVariantMap dates{{name(1), kMade},
                                {name(2), kMade.addSecs(1)},
                                {name(3), QStringLiteral("soon")},
                                {name(9), kMade.addSecs(9)}};
        setDefaultArray(kBackupsKey, names);
        setDefaultDict(kBackupDatesKey, dates);
        // Stored origins are outside input too: only an absolute path without "." or ".."
        // with a date is an origin; anything else is kept as it was, never used as a path.
        const QVariant date = kMade;
        const QList<std::tuple<QVariant, QVariant, QByteArray>> origins{
            {"/home/u/a%20b", date, "/home/u/a b"},
            {"home/u/a", date, {}},
            {"/home/u/../../etc/passwd", date, {}},
            {"/home/u/%2E%2E/x", date, {}},
            {"/home/u/%zz", date, {}},
            {"/home/u/a%00b", date, {}},
            {"/", date, {}},
            {"/home/u/a", {}, {}},
            {"/home/u/a", "2024-01-01", {}},
            {42, date, {}},
            {QStringLiteral("/home/\u00fc"), date, {}}}; // not in the file's encoding
        QVariantMap info;
        for (qsizetype i = 0; i < origins.size(); ++i) {
            QVariantMap entry{{"Identity", "1:1:1:1"}, {"OriginalPath", std::get<0>(origins.at(i))}};
            if (std::get<1>(origins.at(i)).isValid())
                entry.insert("DeletionDate", std::get<1>(origins.at(i)));
            info.insert(name(int(i) + 1), entry);
        }
        setDefaultDict(kBackupInfoKey, info);
        for (qsizetype i = 0; i < origins.size(); ++i) {
            const std::optional<BackupRecords::Origin> origin = BackupRecords::origin(name(int(i) + 1));
            QCOMPARE(origin ? origin->path : QByteArray(), std::get<2>(origins.at(i)));
        }
        QCOMPARE(defaultObject(kBackupInfoKey), QVariant(info));

        QCOMPARE(BackupRecords::backups(), (QStringList{name(1), name(2), name(1), name(3), name(4)}));
        for (int i : {1, 2, 3, 4})
            QVERIFY(BackupRecords::contains(name(i)));
        QVERIFY(!BackupRecords::contains(name(9))); // a date alone records nothing
        QVERIFY(!BackupRecords::contains(QStringLiteral("2021-03-07_09.05.02__unknown")));
        QCOMPARE(BackupRecords::match(name(9), {}), BackupRecords::Match::Absent);
        // The store reads the records from the index now; a date that is no date is gone.
        QVariantMap expectedDates = dates;
        expectedDates.remove(name(3));
        QCOMPARE(defaultObject(kBackupsKey), QVariant(names));
        QCOMPARE(defaultObject(kBackupDatesKey), QVariant(expectedDates));
        QCOMPARE(BackupRecords::backupDates(), expectedDates);

        // Appending a name that only had a date records it, at the end, with its new date.
        BackupRecords::append(name(9), kMade.addSecs(99));
        QCOMPARE(BackupRecords::backups().last(), name(9));
        QVERIFY(BackupRecords::contains(name(9)));
        QCOMPARE(BackupRecords::backupDates().value(name(9)), QVariant(kMade.addSecs(99)));
        // Appending a recorded name changes its date only.
        BackupRecords::append(name(2), kMade.addSecs(22));
        QCOMPARE(BackupRecords::backups().size(), 6);
        QCOMPARE(BackupRecords::backupDates().value(name(2)), QVariant(kMade.addSecs(22)));

        // Removing a repeated name removes every place of it and its date.
        BackupRecords::remove({name(1)});
        QCOMPARE(BackupRecords::backups(), (QStringList{name(2), name(3), name(4), name(9)}));
        QVERIFY(!BackupRecords::contains(name(1)));
        QVERIFY(!BackupRecords::backupDates().contains(name(1)));
        QVERIFY(BackupRecords::contains(name(3)) && BackupRecords::contains(name(4)));
    }

    // Many records, changed in every way the engine changes them: the stored form is
    // what a plain list and dictionary would hold, byte for byte.
    void manyChangesMatchAPlainModel()
    {
        QStringList names;
        QVariantMap dates;
        QVariantMap info;
        BackupRecords::update([&](QStringList &backups, QVariantMap &backupDates) {
            backups.clear();
            backupDates.clear();
        });
        QList<BackupRecords::NewRecord> batch;
        for (int i = 0; i < 5000; ++i) {
            BackupRecords::NewRecord record;
            record.name = name(i);
            record.made = kMade.addSecs(i);
            record.identity = {quint64(i) * 4096, 1, 1700000000000000000 + i, quint64(i % 3 == 0 ? 0 : 900000 + i)};
            QVariantMap entry{{QStringLiteral("Identity"), record.identity.toText()}};
            if (i % 100 == 1) {
                record.originalName = QStringLiteral("item %1 (own name)").arg(i);
                entry.insert(QStringLiteral("OriginalName"), record.originalName);
            }
            if (i % 250 == 2) {
                record.incomplete = true;
                entry.insert(QStringLiteral("Incomplete"), qint64(1));
            }
            if (i % 3 == 1) {
                // Paths are bytes: a blank, a percent sign and a byte that is no UTF-8.
                record.origin =
                    BackupRecords::Origin{"/home/u/My 100% report\xff " + QByteArray::number(i), kMade.addSecs(-i)};
                entry.insert(QStringLiteral("OriginalPath"),
                             QStringLiteral("/home/u/My%20100%25%20report%FF%20") + QString::number(i));
                entry.insert(QStringLiteral("DeletionDate"), kMade.addSecs(-i));
            }
            batch << record;
            names << record.name;
            dates.insert(record.name, record.made);
            info.insert(record.name, entry);
            if (batch.size() == 700) {
                BackupRecords::append(batch);
                batch.clear();
            }
        }
        BackupRecords::append(batch);
        QStringList gone;
        for (int i = 0; i < 5000; i += 7)
            gone << name(i);
        BackupRecords::remove(gone);
        for (const QString &each : std::as_const(gone)) {
            names.removeAll(each);
            dates.remove(each);
            info.remove(each);
        }
        BackupRecords::append(name(7), kMade); // back, at the end
        names << name(7);
        dates.insert(name(7), kMade);
        // An info file that came after its item gives the backup its origin later.
        BackupRecords::setOrigin(name(5), {"/srv/late", kMade});
        info.insert(name(5), QVariantMap{{QStringLiteral("Identity"), info.value(name(5)).toMap().value("Identity")},
                                         {QStringLiteral("OriginalPath"), QStringLiteral("/srv/late")},
                                         {QStringLiteral("DeletionDate"), kMade}});

        QCOMPARE(BackupRecords::backups(), names);
        for (int i = 0; i < 5000; ++i)
            QCOMPARE(BackupRecords::contains(name(i)), names.contains(name(i)));
        QVariantList list;
        for (const QString &each : std::as_const(names))
            list << each;
        const QVariantMap expected{{kBackupsKey, list}, {kBackupDatesKey, dates}, {kBackupInfoKey, info}};
        QCOMPARE(propertyListXMLData(storedRecords()), propertyListXMLData(expected));
        QCOMPARE(BackupRecords::backupDates(), dates);
        QCOMPARE(BackupRecords::originalName(name(101)), QStringLiteral("item 101 (own name)"));
        QCOMPARE(BackupRecords::originalName(name(102)), QStringLiteral("item 102"));
        QVERIFY(BackupRecords::isIncomplete(name(502)) && !BackupRecords::isIncomplete(name(503)));
        QCOMPARE(BackupRecords::identity(name(4))->toText(), QStringLiteral("16384:1:1700000000000000004:900004"));
        QCOMPARE(BackupRecords::match(name(4), *BackupRecords::identity(name(4))), BackupRecords::Match::Same);
        QCOMPARE(BackupRecords::match(name(4), {1, 1, 1, 1}), BackupRecords::Match::Other);
        QCOMPARE(BackupRecords::origin(name(4))->path, QByteArray("/home/u/My 100% report\xff 4"));
        QCOMPARE(BackupRecords::origin(name(4))->deletionDate, kMade.addSecs(-4));
        QCOMPARE(BackupRecords::origin(name(5))->path, QByteArray("/srv/late"));
        QVERIFY(!BackupRecords::origin(name(6)));
    }

    // The store writes the records in parts and serialises again only those a change
    // touched: after every kind of change the engine makes, the file holds exactly the
    // records, byte for byte as the whole would be written.
    void writtenFileIsTheRecords_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change :
             {"fill", "append one", "append a batch", "append a known name", "origin", "original name", "emptying",
              "back in the Trash", "in the Trash", "remove the oldest", "remove scattered", "insert by date", "rename",
              "many in one range", "remove every other", "clear"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void writtenFileIsTheRecords()
    {
        QFETCH(QString, change);
        auto record = [](const QString &name, int i) {
            BackupRecords::NewRecord record;
            record.name = name;
            record.made = kMade.addSecs(i);
            record.identity = {quint64(i), 1, i, quint64(i)};
            if (i % 3 == 0)
                record.origin = BackupRecords::Origin{"/home/u/r " + QByteArray::number(i), kMade.addSecs(-i)};
            return record;
        };
        auto batch = [&](int from, int count, const QString &format) {
            QList<BackupRecords::NewRecord> records;
            for (int i = from; i < from + count; ++i)
                records << record(format.arg(i), i);
            return records;
        };
        const QStringList names = BackupRecords::backups();
        auto everyNth = [&](qsizetype from, qsizetype step) {
            QStringList picked;
            for (qsizetype i = from; i < names.size(); i += step)
                picked << names.at(i);
            return picked;
        };
        if (change == u"fill") {
            BackupRecords::update([](QStringList &backups, QVariantMap &dates) {
                backups.clear();
                dates.clear();
            });
            BackupRecords::append(batch(0, 6000, QStringLiteral("2021-03-07_09.05.02__item %1")));
        } else if (change == u"append one") {
            BackupRecords::append(QStringLiteral("2019-01-01_00.00.00__early"), kMade); // sorts first
        } else if (change == u"append a batch") {
            BackupRecords::append(batch(6000, 700, QStringLiteral("2021-03-07_09.05.02__item %1")));
        } else if (change == u"append a known name") {
            BackupRecords::append(names.at(2500), kMade.addDays(1)); // a new date only
        } else if (change == u"origin") {
            BackupRecords::setOrigin(names.at(3100), {"/srv/late", kMade});
        } else if (change == u"original name") {
            BackupRecords::setOriginalName(names.at(4100), QStringLiteral("own name"));
        } else if (change == u"emptying") {
            BackupRecords::recordEmptying({kMade.addDays(2), {}, names.mid(1000, 1500)});
        } else if (change == u"back in the Trash") {
            BackupRecords::noteBackInTrash(names.mid(1200, 10));
        } else if (change == u"in the Trash") {
            const QStringList in = names.mid(1300, 20);
            BackupRecords::setInTrash(QSet<QString>(in.cbegin(), in.cend()));
        } else if (change == u"remove the oldest") {
            BackupRecords::remove(names.mid(0, 300));
        } else if (change == u"remove scattered") {
            BackupRecords::remove(everyNth(17, 997));
        } else if (change == u"insert by date") {
            QList<BackupRecords::NewRecord> found = batch(9000, 40, QStringLiteral("2021-03-07_09.05.02__found %1"));
            for (BackupRecords::NewRecord &each : found)
                each.made = kMade.addSecs(2000);
            BackupRecords::insertByDate(found);
        } else if (change == u"rename") {
            BackupRecords::update([](QStringList &backups, QVariantMap &dates) {
                const QString renamed = backups.at(40) + QStringLiteral(" renamed");
                dates.insert(renamed, dates.take(backups.at(40)));
                backups[40] = renamed;
            });
        } else if (change == u"many in one range") {
            // Far more than one part's share, all between two neighbours: the parts are drawn again.
            for (int round = 0; round < 5; ++round) {
                BackupRecords::append(
                    batch(20000 + round * 1000, 1000, QStringLiteral("2021-03-07_09.05.02__item 5%1")));
                QVERIFY(userDefaults->synchronize());
            }
        } else if (change == u"remove every other") {
            BackupRecords::remove(everyNth(0, 2));
        } else if (change == u"clear") {
            BackupRecords::remove(names);
        }
        QVERIFY(userDefaults->synchronize());
        QFile file(userDefaults->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(propertyListFromData(written), std::optional<QVariant>(userDefaults->persistentDomain()));
        QCOMPARE(written, propertyListXMLData(userDefaults->persistentDomain()));
        const QStringList after = BackupRecords::backups();
        QCOMPARE(propertyListFromData(written)->toMap().value(kBackupsKey),
                 QVariant(QVariantList(after.cbegin(), after.cend())));
    }
};

ASHVAULT_TEST_MAIN(TestBackupRecords)
#include "tst_backuprecords.moc"
