// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "apprunner.h"
#include "testmain.h"
#include "trashing.h"

#include <ashvault/engine/keys.h>

#include <lumakit/foundation/fileoperations.h>

using namespace trashing;

// What the running application leaves out of its backups.
class TestFilter : public QObject
{
    Q_OBJECT

    // Trashes the items while the application runs and returns what it backed up,
    // by item name (the part after the date).
    static void backUp(const QVariantMap &settings, const std::function<void(const QByteArray &)> &make,
                       const QList<QByteArray> &items, int expected, QList<QByteArray> &backedUp)
    {
        // Backups left from an earlier run would be counted as results of this one.
        removeItem(QFile::encodeName(AppRunner::backupFolder()));
        removeItem(QFile::encodeName(AppRunner::dataHome() + "/Trash"));
        removeItem(staging());
        QDir().mkpath(AppRunner::trashFiles());
        QDir().mkpath(AppRunner::dataHome() + "/Trash/info");
        QFile::remove(AppRunner::prefsFile());
        QVariantMap prefs = settings;
        // Inserted after the caller's settings are copied, so backup is on whatever they say.
        prefs.insert(kBackupStatusKey, 1);
        AppRunner::writePrefs(prefs);

        AppRunner app;
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(AppRunner::backupFolder()).isDir(), 15000);
        const QByteArray stage = staging();
        make(stage);
        for (const QByteArray &item : items)
            trashItem(stage + "/" + item);
        // Trashed last and copied last: the pass that backs it up has looked at every
        // item above, and taken what it does not leave out.
        const QByteArray last = "zz-last.txt";
        makeFile(stage + "/" + last, "last");
        trashItem(stage + "/" + last);
        QTRY_VERIFY_WITH_TIMEOUT(backupsComplete() && backedUpItems().contains(last), 20000);
        QCOMPARE(app.terminate(), 0);
        // Listed after the application has quit, when no further backup can appear.
        backedUp = backedUpItems();
        backedUp.removeOne(last);
        QCOMPARE(backedUp.size(), expected);
    }

    // The item names of the backups, sorted.
    static QList<QByteArray> backedUpItems()
    {
        QList<QByteArray> names;
        for (const QByteArray &name : backupEntries())
            names << name.mid(21);
        std::sort(names.begin(), names.end());
        return names;
    }

    static void sparse(const QByteArray &path, qint64 size) { QVERIFY(writeSparseFile(path, size)); }

private Q_SLOTS:
    void namesTypesAndSizes()
    {
        const QList<QByteArray> items{
            ".DS_Store",   "2021-03-07_09.05.02__ab", "2021-03-07_09.05.02__a", "x.mov", "Movie.MOV", "exactly.bin",
            "one-more.bin"};
        QList<QByteArray> backedUp;
        backUp(
            {{kSkipLargeThresholdKey, 1}},
            [](const QByteArray &stage) {
                for (const char *name :
                     {".DS_Store", "2021-03-07_09.05.02__ab", "2021-03-07_09.05.02__a", "x.mov", "Movie.MOV"})
                    makeFile(stage + "/" + name, "x");
                sparse(stage + "/exactly.bin", 1048576);
                sparse(stage + "/one-more.bin", 1048577);
            },
            items, 2, backedUp);
        QCOMPARE(backedUp, (QList<QByteArray>{"2021-03-07_09.05.02__a", "exactly.bin"}));
    }

    void anEmptyWordLeavesOutItemsWithoutExtension()
    {
        QList<QByteArray> backedUp;
        // The two spaces enclose an empty word, which matches "Plain folder" because it has no
        // extension.
        backUp(
            {{kSkipTypesListKey, "app  mov"}},
            [](const QByteArray &stage) {
                QVERIFY(mkdir(stage + "/Plain folder", 0755) == 0);
                makeFile(stage + "/Plain folder/inside.txt", "x");
                makeFile(stage + "/notes.txt", "x");
            },
            {"Plain folder", "notes.txt"}, 1, backedUp);
        QCOMPARE(backedUp, QList<QByteArray>{"notes.txt"});
    }
};

ASHVAULT_TEST_MAIN(TestFilter)
#include "tst_filter.moc"
