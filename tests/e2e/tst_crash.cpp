// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real binary killed (SIGKILL) at seeded random moments during passes, trims and
// expiry, and started again each time: afterwards the records and the backup folder
// agree, and every item in the Trash has exactly one backup.
#include "apprunner.h"
#include "trashing.h"
#include "testmain.h"

#include <ashvault/engine/keys.h>

#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <sys/stat.h>

using namespace trashing;

namespace {
constexpr int kRounds = 20;

bool hasBackupShape(const QByteArray &name)
{
    return name.size() >= 23 && name.at(4) == '-' && name.at(7) == '-' && name.at(10) == '_' && name.at(19) == '_' &&
           name.at(20) == '_';
}

// The item name a record stands for: its own name where kept, else what follows "__".
QString originalName(const QVariantMap &prefs, const QString &record)
{
    const QString kept = prefs.value(kBackupInfoKey).toMap().value(record).toMap().value("OriginalName").toString();
    return kept.isEmpty() ? record.mid(record.indexOf("__") + 2) : kept;
}

// The kill moment is the point of these cases: a random one, seeded for repeatability.
void killAfter(AppRunner &app, int milliseconds)
{
    QThread::msleep(ulong(milliseconds));
    app.process().kill();
    app.process().waitForFinished(10000);
}

// Starts the app once more, waits until it has finished its work as `done` sees it in
// the settings it writes, then ends it normally; `prefs` gets what it wrote last.
void settle(const std::function<bool(const QVariantMap &)> &done, QVariantMap &prefs)
{
    AppRunner app;
    app.start();
    const auto finished = [&] {
        for (const QByteArray &name : backupEntries())
            if (name.startsWith(".ashvault-"))
                return false;
        return done(AppRunner::readPrefs());
    };
    // Alone it settles in seconds; beside a busy build it has taken a minute.
    QTRY_VERIFY_WITH_TIMEOUT(finished(), 150000);
    QCOMPARE(app.terminate(), 0);
    prefs = AppRunner::readPrefs();
}

// What must hold whatever moment the app was killed at.
void checkConsistency(const QVariantMap &prefs)
{
    QVERIFY2(!prefs.isEmpty(), "the settings file does not parse");
    const QVariantList records = prefs.value(kBackupsKey).toList();
    QSet<QByteArray> present;
    for (const QByteArray &name : backupEntries()) {
        QVERIFY2(!name.startsWith(".ashvault-"), name.constData());
        present.insert(name);
    }
    QSet<QByteArray> recordedNames;
    for (const QVariant &record : records) {
        const std::optional<QByteArray> name = bytesFromName(record.toString());
        QVERIFY(name);
        QVERIFY2(present.contains(*name), qPrintable("recorded without its item: " + record.toString()));
        QVERIFY2(!recordedNames.contains(*name), qPrintable("recorded twice: " + record.toString()));
        recordedNames.insert(*name);
    }
    for (const QByteArray &name : std::as_const(present))
        if (hasBackupShape(name))
            QVERIFY2(recordedNames.contains(name), qPrintable("not recorded: " + nameFromBytes(name)));
    QVERIFY(prefs.value(kBackupsBeingDeletedKey).toList().isEmpty());
}
} // namespace

class TestCrash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetHome(); }

    void killsDuringPassesLoseNothing()
    {
        const quint32 seed = 20261216;
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        AppRunner::writePrefs({{kBackupStatusKey, 1}});
        const QByteArray stage = staging();
        QStringList trashed;
        for (int round = 0; round < kRounds; ++round) {
            // A few new items each round, some of them folders that take a while to copy.
            const int count = 1 + int(random.bounded(3));
            for (int i = 0; i < count; ++i) {
                const QByteArray name = "r" + QByteArray::number(round) + "-" + QByteArray::number(i);
                if (random.bounded(2) == 0) {
                    QVERIFY(mkdir(stage + "/" + name, 0755) == 0);
                    for (int f = 0; f < 400; ++f)
                        makeFile(stage + "/" + name + "/" + QByteArray::number(f), "data " + QByteArray::number(f));
                } else {
                    makeFile(stage + "/" + name, QByteArray(int(random.bounded(200000)), 'x'));
                }
                trashItem(stage + "/" + name);
                trashed << QString::fromLatin1(name);
            }
            AppRunner app;
            app.start();
            killAfter(app, int(random.bounded(1200)));
        }
        QVariantMap prefs;
        settle([&](const QVariantMap &now) { return now.value(kBackupsKey).toList().size() >= trashed.size(); }, prefs);
        if (QTest::currentTestFailed())
            return;
        checkConsistency(prefs);
        // Every item in the Trash has exactly one backup, of its content.
        QMap<QString, int> backupsOf;
        for (const QVariant &record : prefs.value(kBackupsKey).toList())
            ++backupsOf[originalName(prefs, record.toString())];
        for (const QString &item : std::as_const(trashed))
            QVERIFY2(backupsOf.value(item) == 1,
                     qPrintable(QString("%1 has %2 backups").arg(item).arg(backupsOf.value(item))));
    }

    void killsDuringTrimsAndExpiryLeaveNoLie()
    {
        const quint32 seed = 1216;
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        // Many backups of many files each, half of them expired, and a cap that trims.
        const QByteArray folder = QFile::encodeName(AppRunner::backupFolder());
        QVERIFY(mkdir(folder, 0700) == 0);
        QVariantList names;
        QVariantMap dates;
        for (int b = 0; b < 80; ++b) {
            const QByteArray name = "2024-01-01_00." + QByteArray::number(b / 60).rightJustified(2, '0') + "." +
                                    QByteArray::number(b % 60).rightJustified(2, '0') + "__b" + QByteArray::number(b);
            QVERIFY(mkdir(folder + "/" + name, 0755) == 0);
            for (int f = 0; f < 60; ++f)
                makeFile(folder + "/" + name + "/" + QByteArray::number(f), QByteArray(20000, 'y'));
            names << QString::fromLatin1(name);
            dates.insert(QString::fromLatin1(name), QDateTime::currentDateTimeUtc().addDays(b % 2 ? -40 : -1));
        }
        AppRunner::writePrefs(
            {{kBackupStatusKey, 1}, {kBackupsKey, names}, {kBackupDatesKey, dates}, {kTrimBackupsThresholdKey, 30}});
        const QByteArray stage = staging();
        for (int round = 0; round < kRounds; ++round) {
            // Something new in the Trash, so the start-up pass copies, then trims.
            const QByteArray name = "new" + QByteArray::number(round);
            makeFile(stage + "/" + name, QByteArray(100000, 'n'));
            trashItem(stage + "/" + name);
            AppRunner app;
            app.start();
            killAfter(app, int(random.bounded(800)));
        }
        makeFile(stage + "/final", QByteArray(100000, 'f'));
        trashItem(stage + "/final");
        const QList<QByteArray> trashBefore = entries(AppRunner::trashFiles());
        const auto expiredLeft = [](const QVariantMap &now) {
            for (const QVariant &record : now.value(kBackupsKey).toList())
                if (now.value(kBackupDatesKey).toMap().value(record.toString()).toDateTime() <
                    QDateTime::currentDateTimeUtc().addDays(-30))
                    return true;
            return false;
        };
        QVariantMap prefs;
        settle(
            [&](const QVariantMap &now) {
                return now.value(kBackupsKey).toStringList().join(QLatin1Char('\n')).contains("__final") &&
                       !expiredLeft(now);
            },
            prefs);
        if (QTest::currentTestFailed())
            return;
        checkConsistency(prefs);
        QCOMPARE(entries(AppRunner::trashFiles()), trashBefore); // the Trash is only read
        QVERIFY(!expiredLeft(prefs));
    }
};

ASHVAULT_TEST_MAIN(TestCrash)
#include "tst_crash.moc"
