#include "apprunner.h"
#include "testmain.h"
#include "trashing.h"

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
        removeItem(QFile::encodeName(AppRunner::backupFolder()));
        removeItem(QFile::encodeName(AppRunner::dataHome() + "/Trash"));
        removeItem(staging());
        QDir().mkpath(AppRunner::trashFiles());
        QDir().mkpath(AppRunner::dataHome() + "/Trash/info");
        QFile::remove(AppRunner::prefsFile());
        QVariantMap prefs = settings;
        prefs.insert("BackupStatus", 1);
        AppRunner::writePrefs(prefs);

        AppRunner app;
        app.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(AppRunner::backupFolder()).isDir(), 15000);
        const QByteArray stage = staging();
        make(stage);
        for (const QByteArray &item : items)
            trashItem(stage + "/" + item);
        QTRY_COMPARE_WITH_TIMEOUT(entries(AppRunner::backupFolder()).size(), expected, 20000);
        QTest::qWait(3000); // a later pass would show anything left out by mistake
        app.terminate();
        for (const QByteArray &name : entries(AppRunner::backupFolder()))
            backedUp << name.mid(21);
        std::sort(backedUp.begin(), backedUp.end());
    }

    static void sparse(const QByteArray &path, qint64 size)
    {
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0 && ftruncate(fd, size) == 0);
        close(fd);
    }

private Q_SLOTS:
    void namesTypesAndSizes()
    {
        const QList<QByteArray> items{".DS_Store", "2021-03-07_09.05.02__ab", "2021-03-07_09.05.02__a",
                                      "x.mov", "Movie.MOV", "exactly.bin", "one-more.bin"};
        QList<QByteArray> backedUp;
        backUp(
            {{"SkipLargeThreshold", 1}},
            [](const QByteArray &stage) {
                for (const char *name : {".DS_Store", "2021-03-07_09.05.02__ab", "2021-03-07_09.05.02__a", "x.mov",
                                         "Movie.MOV"})
                    makeFile(stage + "/" + name, "x");
                sparse(stage + "/exactly.bin", 1048576);
                sparse(stage + "/one-more.bin", 1048577);
            },
            items, 3, backedUp);
        QCOMPARE(backedUp, (QList<QByteArray>{"2021-03-07_09.05.02__a", "Movie.MOV", "exactly.bin"}));
    }

    void anEmptyWordLeavesOutItemsWithoutExtension()
    {
        QList<QByteArray> backedUp;
        backUp(
            {{"SkipTypesList", "app  mov"}},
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
