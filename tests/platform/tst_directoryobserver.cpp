// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <platform/directoryobserver.h>
#include <platform/dispatch.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DirectoryObserverFlags;

namespace {

// The same span twice: in seconds for startObserving, in milliseconds for comparing with
// QElapsedTimer. Change both together, or burst() judges its changes by a window other than the
// one observed.
constexpr double kLatency = 0.3;
constexpr int kLatencyMs = 300;
// The QTRY macros go on as soon as their condition holds, so a long limit costs time only when a
// test fails.
constexpr int kWaitMs = 5000;

// Names come out in table order, whatever order the changes had, so expected texts must follow the
// table: "Created|Modified|IsFile", not "Modified|Created|IsFile". No flags at all gives "0".
QString flagsText(quint32 flags)
{
    static const std::pair<quint32, const char *> names[] = {{MustScanSubDirs, "MustScanSubDirs"},
                                                             {RootChanged, "RootChanged"},
                                                             {ItemCreated, "Created"},
                                                             {ItemRemoved, "Removed"},
                                                             {ItemInodeMetaMod, "MetaMod"},
                                                             {ItemRenamed, "Renamed"},
                                                             {ItemModified, "Modified"},
                                                             {ItemIsFile, "IsFile"},
                                                             {ItemIsDir, "IsDir"},
                                                             {ItemIsSymlink, "IsSymlink"}};
    QStringList parts;
    for (const auto &[bit, name] : names) {
        if (flags & bit)
            parts << QString::fromLatin1(name);
        // Known bits are cleared as they are named. What remains is printed in hex, so an
        // unexpected flag makes a comparison fail instead of vanishing.
        flags &= ~bit;
    }
    if (flags)
        parts << QString::number(flags, 16);
    return parts.isEmpty() ? QStringLiteral("0") : parts.join('|');
}

// "relative/path:Flag|Flag" for each entry; the root itself is ".".
QStringList describe(const QVariantList &events, const QString &root)
{
    QStringList out;
    for (const QVariant &event : events) {
        const QVariantMap entry = event.toMap();
        const QString path = entry.value("path").toString();
        // The slash belongs to the prefix: with the root "/t/root", the path "/t/root2/f" is
        // marked OUTSIDE rather than taken for an entry of the root.
        QString relative = path == root                  ? QStringLiteral(".")
                           : path.startsWith(root + '/') ? path.mid(root.size() + 1)
                                                         : "OUTSIDE " + path;
        out << relative + ':' + flagsText(entry.value("flags").toUInt());
    }
    return out;
}

// Without O_CREAT a missing file is a failure, and without O_TRUNC the old content stays, so the
// one change to an existing file is a single written byte.
bool appendFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "x", 1) == 1;
    // close() stands first so that the descriptor is released even when the write failed.
    return ::close(fd) == 0 && ok;
}

// mkdir makes one level only and fails if the folder exists or its parent is missing; tests that
// need a chain use QDir::mkpath.
bool makeDir(const QString &path) { return ::mkdir(QFile::encodeName(path).constData(), 0755) == 0; }

// A single rename system call for files and folders alike. QFile::rename may fall back to copying
// and deleting, which would show up as other events.
bool renamePath(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Collects the batches delivered to the handler, with the time each arrived.
struct Recorder
{
    QList<QVariantList> batches;
    QList<qint64> arrivals;
    QElapsedTimer clock;

    Recorder() { clock.start(); }
    // The handler keeps a pointer to this recorder, so the recorder must outlive the observation.
    // The tests declare it before the token and the stop guard: locals are destroyed in reverse
    // order, so the observation is stopped first.
    DirectoryObserverHandler handler()
    {
        return [this](const QVariantList &events) {
            batches << events;
            arrivals << clock.elapsed();
        };
    }
};

} // namespace

// Each test observes a temporary folder of its own, makes real changes in it and compares the
// delivered batches, turned into text by describe(), with the expected lines. Changes are read
// when the event loop runs, which happens inside the QTRY waits and processEvents(). Changes made
// in a row without either are therefore still unread together, and several expected results depend
// on that. A slot ending in _data supplies the rows for the slot of the same name.
class TestDirectoryObserver final : public QObject
{
    Q_OBJECT

private slots:
    void singleChangeIsReported_data();
    void singleChangeIsReported();
    void burstArrivesAsOneBatch();
    void folderLevelEventsNameFolders();
    void subfoldersMadeLaterAreWatched();
    void foldersMovedInAndOut();
    void topLevelHoldsOneWatchAndSeesTheEntriesOnly();
    void invalidUtf8NamesAreLeftOut();
    void rootMadeAfterStart_data();
    void rootMadeAfterStart();
    void rootRemovedAndMadeAgain_data();
    void rootRemovedAndMadeAgain();
    void queueOverflowAsksForRescan();
    void stoppingEndsDelivery_data();
    void stoppingEndsDelivery();
    void droppingTheLastReferenceStops();

private:
    // Not a slot, so Qt Test does not run it by itself. A failing QVERIFY returns from this
    // function only; the caller has to ask whether the test has failed.
    void burst(const QString &root, Recorder &recorder, bool &within);

    // The folders lie under the home directory because the "~" row of stoppingEndsDelivery needs a
    // root it can write relative to it.
    QString newRoot()
    {
        m_dirs.push_back(std::make_unique<QTemporaryDir>(QDir::homePath() + "/observed-XXXXXX"));
        return m_dirs.back()->path();
    }
    // QTemporaryDir removes its folder when destroyed, so holding them here keeps every root on
    // disk until the test object goes.
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;

    // Waits until a change made now, in a folder of its own, has been delivered: any
    // batch an observation had due before it has been delivered by then too.
    void waitPastDueBatches()
    {
        const QString root = newRoot();
        Recorder anchor;
        // The latency must equal that of the observation being waited for. With 0.1 here, an
        // anchor made 50 ms after a change would arrive at about 150 ms, ahead of that change's
        // own batch at 300 ms.
        const auto token = startObserving(root, anchor.handler(), true, kLatency);
        auto stop = qScopeGuard([&] { stopObserving(root); });
        QVERIFY(writeFile(root + "/anchor"));
        QTRY_COMPARE_WITH_TIMEOUT(anchor.batches.size(), 1, kWaitMs);
    }
};

// Each row names a change and the exact entries it must give, in order. All rows start from a file
// f and a folder d holding another f, less what the change itself needs out of the way.
void TestDirectoryObserver::singleChangeIsReported_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    // Nothing is passed to write here, and only Created is expected; burst() writes content to its
    // new files and expects Created|Modified.
    QTest::newRow("create file") << "create" << QStringList{"f:Created|IsFile"};
    QTest::newRow("append to file") << "append" << QStringList{"f:Modified|IsFile"};
    QTest::newRow("change mode") << "chmod" << QStringList{"f:MetaMod|IsFile"};
    QTest::newRow("remove file") << "remove" << QStringList{"f:Removed|IsFile"};
    // A rename within the root is reported under both names, the old one first.
    QTest::newRow("rename file") << "rename" << QStringList{"f:Renamed|IsFile", "g:Renamed|IsFile"};
    QTest::newRow("make folder") << "mkdir" << QStringList{"d:Created|IsDir"};
    QTest::newRow("remove folder") << "rmdir" << QStringList{"d:Removed|IsDir"};
    // The link itself is described, not its target, which is a regular file.
    QTest::newRow("make symbolic link") << "symlink" << QStringList{"l:Created|IsSymlink"};
    QTest::newRow("change in subfolder") << "nested" << QStringList{"d/f:Modified|IsFile"};
    // The change made after the rename must carry the new path, e/f, although the folder was first
    // watched as d.
    QTest::newRow("rename folder, then change inside")
        << "renamedir" << QStringList{"d:Renamed|IsDir", "e:Renamed|IsDir", "e/f:Modified|IsFile"};
    QTest::newRow("change the root's mode") << "chmodroot" << QStringList{".:MetaMod|IsDir"};
}

void TestDirectoryObserver::singleChangeIsReported()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    const QString root = newRoot();
    QVERIFY(writeFile(root + "/f"));
    QVERIFY(makeDir(root + "/d"));
    QVERIFY(writeFile(root + "/d/f"));
    // These preparations run before observing starts, so they leave no entries in the batch: mkdir
    // needs the name d free, rmdir an empty folder, and create no file f.
    if (change == "mkdir")
        QVERIFY(QDir(root + "/d").removeRecursively());
    if (change == "rmdir")
        QVERIFY(QFile::remove(root + "/d/f"));
    if (change == "create")
        QVERIFY(QFile::remove(root + "/f"));

    Recorder recorder;
    const auto token = startObserving(root, recorder.handler(), true, kLatency);
    QVERIFY(token);
    // The guard also runs when a failing QVERIFY or QCOMPARE returns early, so no observation
    // outlives its recorder.
    auto stop = qScopeGuard([&] { stopObserving(root); });

    if (change == "create")
        QVERIFY(writeFile(root + "/f"));
    else if (change == "append")
        QVERIFY(appendFile(root + "/f"));
    else if (change == "chmod")
        QCOMPARE(::chmod(QFile::encodeName(root + "/f").constData(), 0600), 0);
    else if (change == "remove")
        QVERIFY(QFile::remove(root + "/f"));
    else if (change == "rename")
        QVERIFY(renamePath(root + "/f", root + "/g"));
    else if (change == "mkdir")
        QVERIFY(makeDir(root + "/d"));
    else if (change == "rmdir")
        QCOMPARE(::rmdir(QFile::encodeName(root + "/d").constData()), 0);
    else if (change == "symlink")
        QCOMPARE(::symlink("f", QFile::encodeName(root + "/l").constData()), 0);
    else if (change == "nested")
        QVERIFY(appendFile(root + "/d/f"));
    else if (change == "renamedir")
        QVERIFY(renamePath(root + "/d", root + "/e") && appendFile(root + "/e/f"));
    else if (change == "chmodroot")
        QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0750), 0);
    else
        QFAIL("unknown change");

    // This waits for the batch count only; the comparison after it is exact, so an extra, missing
    // or reordered entry fails the row.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, kWaitMs);
    QCOMPARE(describe(recorder.batches.first(), root), expected);
}

void TestDirectoryObserver::burstArrivesAsOneBatch()
{
    // One batch is promised for changes made within the latency. A stalled machine may
    // spread the burst wider: then it is made again, in a fresh folder.
    for (int attempt = 1;; ++attempt) {
        // A new folder and recorder for each attempt keep late batches of a burst that was too
        // slow out of the next one's count.
        const QString root = newRoot();
        Recorder recorder;
        bool within = false;
        burst(root, recorder, within);
        // A failure inside burst() leaves within false as well, so without the first test a real
        // failure would be retried.
        if (QTest::currentTestFailed() || within)
            return;
        qInfo("the burst took longer than the latency (attempt %d)", attempt);
        // The tenth slow attempt fails the test, so a machine that is always too slow cannot keep
        // it looping.
        QVERIFY(attempt < 10);
    }
}

void TestDirectoryObserver::burst(const QString &root, Recorder &recorder, bool &within)
{
    const auto token = startObserving(root, recorder.handler(), true, kLatency);
    auto stop = qScopeGuard([&] { stopObserving(root); });

    QElapsedTimer sinceFirstChange;
    // The clock starts before the first change, so the time it shows is never shorter than the
    // real age of that change.
    sinceFirstChange.start();
    constexpr int files = 30;
    constexpr int removed = 10;
    constexpr int nested = 5;
    QStringList expectedStart;
    for (int i = 0; i < files; ++i) {
        // Numbers are padded to two digits, file00 to file29.
        const QString name = QString("file%1").arg(i, 2, 10, QChar('0'));
        QVERIFY(writeFile(root + '/' + name, "content"));
        // Creating the file and writing its content are two changes to one path in a row, expected
        // as a single entry with both flags.
        expectedStart << name + ":Created|Modified|IsFile";
    }
    QVERIFY(makeDir(root + "/sub"));
    expectedStart << "sub:Created|IsDir";
    QStringList expectedNested;
    for (int i = 0; i < nested; ++i) {
        QVERIFY(writeFile(root + QString("/sub/n%1").arg(i), "content"));
        // No Modified here although content is written: the event loop has not run since sub was
        // made, so these files are found by listing the folder, not through events of their own.
        expectedNested << QString("sub/n%1:Created|IsFile").arg(i);
    }
    QStringList expectedEnd;
    for (int i = 0; i < removed; ++i) {
        const QString name = QString("file%1").arg(i, 2, 10, QChar('0'));
        QVERIFY(QFile::remove(root + '/' + name));
        // The first ten files already have entries from their creation. With other paths reported
        // in between, the removal is expected as a new entry, not as a flag added to the old one.
        expectedEnd << name + ":Removed|IsFile";
    }
    // Too slow: return before judging anything, with within still false, so that the caller tries
    // again.
    if (sinceFirstChange.elapsed() >= kLatencyMs)
        return;
    within = true;

    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, kWaitMs);
    const qint64 delivered = sinceFirstChange.elapsed();
    // A batch must not come before the latency has passed; 10 ms are allowed for timer inaccuracy,
    // so 290 ms is the earliest accepted.
    QVERIFY2(delivered >= kLatencyMs - 10, qPrintable(QString::number(delivered)));

    const QVariantList &batch = recorder.batches.first();
    // describe() reads the flags with toUInt(), which would also accept other number types, so the
    // type itself is checked here.
    QCOMPARE(batch.first().toMap().value("flags").typeId(), int(QMetaType::UInt));
    QStringList entries = describe(batch, root);
    // 30 + 1 + 5 + 10 = 46 entries: 0 to 30 are the files and the folder sub, 31 to 35 the nested
    // files, 36 to 45 the removals.
    QCOMPARE(entries.size(), files + 1 + nested + removed);
    QCOMPARE(entries.mid(0, files + 1), expectedStart);
    // The nested files were made before their folder was watched; they are listed in
    // the folder's own order.
    QStringList nestedEntries = entries.mid(files + 1, nested);
    // Only this slice is sorted; the slices before and after it must match in the order the
    // changes were made.
    nestedEntries.sort();
    QCOMPARE(nestedEntries, expectedNested);
    QCOMPARE(entries.mid(files + 1 + nested), expectedEnd);

    // Nothing else follows the batch.
    waitPastDueBatches();
    // The wait above runs the event loop past the time a second batch would have been due, so the
    // count is meaningful now.
    QCOMPARE(recorder.batches.size(), 1);
}

void TestDirectoryObserver::folderLevelEventsNameFolders()
{
    const QString root = newRoot();
    QVERIFY(makeDir(root + "/sub"));
    Recorder recorder;
    // With false as the third argument the entries name the folder in which something changed, not
    // the item, and carry no flags.
    const auto token = startObserving(root, recorder.handler(), false, kLatency);
    auto stop = qScopeGuard([&] { stopObserving(root); });

    QVERIFY(writeFile(root + "/a", "1"));
    QVERIFY(writeFile(root + "/b", "2"));
    QVERIFY(writeFile(root + "/sub/c", "3"));
    QVERIFY(appendFile(root + "/sub/c"));
    QVERIFY(writeFile(root + "/d"));

    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, kWaitMs);
    // Changes in the same folder in a row share an entry: a and b give ".", both changes to sub/c
    // give "sub". Coming back to the root for d gives "." again, so entries are not merged across
    // the whole batch.
    QCOMPARE(describe(recorder.batches.first(), root), QStringList({".:0", "sub:0", ".:0"}));
}

void TestDirectoryObserver::subfoldersMadeLaterAreWatched()
{
    const QString root = newRoot();
    Recorder recorder;
    const auto token = startObserving(root, recorder.handler(), true, kLatency);
    auto stop = qScopeGuard([&] { stopObserving(root); });

    // The whole chain and the file exist before the event loop runs, so the deeper levels have to
    // be discovered once a is noticed.
    QVERIFY(QDir().mkpath(root + "/a/b/c"));
    QVERIFY(writeFile(root + "/a/b/c/f", "early"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, kWaitMs);
    // Parents come before their contents, and f is Created only, though it was written with
    // content.
    QCOMPARE(describe(recorder.batches.first(), root),
             QStringList({"a:Created|IsDir", "a/b:Created|IsDir", "a/b/c:Created|IsDir", "a/b/c/f:Created|IsFile"}));

    // The second round shows that the deepest folder is really watched by now: the append arrives
    // as Modified and the new folder g as Created.
    QVERIFY(appendFile(root + "/a/b/c/f"));
    QVERIFY(makeDir(root + "/a/b/c/g"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 2, kWaitMs);
    QCOMPARE(describe(recorder.batches.last(), root),
             QStringList({"a/b/c/f:Modified|IsFile", "a/b/c/g:Created|IsDir"}));
}

void TestDirectoryObserver::foldersMovedInAndOut()
{
    // The root lies one level below the temporary folder, so that folders can be moved across its
    // border while staying on one file system.
    const QString base = newRoot();
    const QString root = base + "/root";
    QVERIFY(QDir().mkpath(root + "/d"));
    QVERIFY(writeFile(root + "/d/f"));
    QVERIFY(QDir().mkpath(base + "/incoming"));
    QVERIFY(writeFile(base + "/incoming/x"));
    QVERIFY(makeDir(base + "/outside"));
    Recorder recorder;
    const auto token = startObserving(root, recorder.handler(), true, kLatency);
    auto stop = qScopeGuard([&] { stopObserving(root); });

    // A folder leaves, changes outside, and a new one takes its name, all before the
    // observation reads any of it.
    QVERIFY(renamePath(root + "/d", base + "/outside/d"));
    QVERIFY(appendFile(base + "/outside/d/f"));
    QVERIFY(makeDir(root + "/d"));
    QVERIFY(writeFile(root + "/d/g"));
    QVERIFY(renamePath(base + "/incoming", root + "/m"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, kWaitMs);
    // The old d leaving and the new d arriving fall on the same path in a row and share one entry.
    // The append to outside/d/f is absent, and the folder moved in is reported as m alone, without
    // its file x.
    QCOMPARE(describe(recorder.batches.first(), root),
             QStringList({"d:Created|Renamed|IsDir", "d/g:Created|IsFile", "m:Renamed|IsDir"}));

    // The departed folder must no longer be followed, so this append may not appear, neither under
    // its new place nor as d/f. The other two show that the moved-in m and the new d are watched.
    QVERIFY(appendFile(base + "/outside/d/f"));
    QVERIFY(appendFile(root + "/m/x"));
    QVERIFY(appendFile(root + "/d/g"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 2, kWaitMs);
    QCOMPARE(describe(recorder.batches.last(), root), QStringList({"m/x:Modified|IsFile", "d/g:Modified|IsFile"}));
}

// However deep the trees in it or moved into it: one watch, no listing of what arrives,
// and the entries' own changes reported, in order, without those inside them.
void TestDirectoryObserver::topLevelHoldsOneWatchAndSeesTheEntriesOnly()
{
    const QString base = newRoot();
    const QString root = base + "/root";
    QVERIFY(QDir().mkpath(root + "/deep/a/b/c"));
    QVERIFY(writeFile(root + "/deep/a/b/c/f"));
    QVERIFY(writeFile(root + "/top"));
    // Together with incoming itself these are 1 + 40 + 40 = 81 folders, so watching what is moved
    // in would change the watch count plainly.
    for (int i = 0; i < 40; ++i)
        QVERIFY(QDir().mkpath(base + "/incoming/" + QString::number(i) + "/inner"));
    // Taken before the start, so that the difference is what this observation adds.
    const int before = inotifyWatchCount();
    Recorder recorder;
    const auto token = startObserving(root, recorder.handler(), true, kLatency, ObservationDepth::TopLevel);
    auto stop = qScopeGuard([&] { stopObserving(root); });
    QCOMPARE(inotifyWatchCount(), before + 1);

    // Of the seven changes from here on, three happen inside entries: the append below deep, the
    // folder moved/0/later and the file made/inside. The other four concern direct entries of the
    // root and are what the batch must hold.
    QVERIFY(renamePath(base + "/incoming", root + "/moved"));
    QVERIFY(appendFile(root + "/deep/a/b/c/f"));
    QVERIFY(makeDir(root + "/moved/0/later"));
    QVERIFY(makeDir(root + "/made"));
    QVERIFY(writeFile(root + "/made/inside"));
    QVERIFY(appendFile(root + "/top"));
    QVERIFY(renamePath(root + "/deep", base + "/out"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, kWaitMs);
    QCOMPARE(describe(recorder.batches.first(), root),
             QStringList({"moved:Renamed|IsDir", "made:Created|IsDir", "top:Modified|IsFile", "deep:Renamed|IsDir"}));
    QCOMPARE(inotifyWatchCount(), before + 1);

    // The root itself is still followed: removed and made again, it is watched again.
    QVERIFY(QDir(root).removeRecursively());
    QVERIFY(makeDir(root));
    // Removal and remaking may come in one batch or several, so the wait looks at how the last
    // batch ends, not at a count. A batch has already arrived, so last() has something to return.
    QTRY_VERIFY_WITH_TIMEOUT(describe(recorder.batches.last(), root).endsWith(".:RootChanged"), kWaitMs);
    QVERIFY(writeFile(root + "/again"));
    QTRY_COMPARE_WITH_TIMEOUT(describe(recorder.batches.last(), root), QStringList({"again:Created|IsFile"}), kWaitMs);
    QCOMPARE(inotifyWatchCount(), before + 1);
}

void TestDirectoryObserver::invalidUtf8NamesAreLeftOut()
{
    const QString root = newRoot();
    Recorder recorder;
    const auto token = startObserving(root, recorder.handler(), true, kLatency);
    auto stop = qScopeGuard([&] { stopObserving(root); });

    // The bytes 0xff and 0xfe never occur in valid UTF-8. The name is built as bytes and opened
    // directly, since a QString could not carry it unchanged.
    const QByteArray invalid = QFile::encodeName(root) + "/bad-\xff\xfe-name";
    const int fd = ::open(invalid.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // The valid name gives the test a batch to wait for. Without it, a missing entry could not be
    // told from one that has not arrived yet.
    QVERIFY(writeFile(root + "/good"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, kWaitMs);
    QCOMPARE(describe(recorder.batches.first(), root), QStringList({"good:Created|IsFile"}));
    QCOMPARE(::unlink(invalid.constData()), 0); // text-based clean-up cannot name it
}

void TestDirectoryObserver::rootMadeAfterStart_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("one folder at a time") << "steps";
    QTest::newRow("all folders at once") << "mkpath";
    QTest::newRow("moved into place") << "move";
}

void TestDirectoryObserver::rootMadeAfterStart()
{
    QFETCH(QString, how);
    const QString base = newRoot();
    // Three levels are missing when observing starts, so the root can appear only after two of its
    // parents have.
    const QString root = base + "/missing/deeper/root";
    Recorder recorder;
    const auto token = startObserving(root, recorder.handler(), true, kLatency);
    auto stop = qScopeGuard([&] { stopObserving(root); });

    if (how == "steps") {
        // Each step lets the observation take in the change before the next one.
        QVERIFY(makeDir(base + "/missing"));
        QCoreApplication::processEvents();
        // A change in an existing parent that does not lead to the root must not be reported.
        QVERIFY(writeFile(base + "/missing/unrelated"));
        QCoreApplication::processEvents();
        QVERIFY(makeDir(base + "/missing/deeper"));
        QCoreApplication::processEvents();
        QVERIFY(makeDir(root));
    } else if (how == "mkpath") {
        // No event loop turn separates the levels: when the first new folder is noticed, the root
        // is already there.
        QVERIFY(QDir().mkpath(root));
    } else {
        QVERIFY(QDir().mkpath(base + "/staging/root"));
        // The root arrives with a file in it, yet the expected batch holds no entry for that file.
        QVERIFY(writeFile(base + "/staging/root/already-there"));
        QVERIFY(QDir().mkpath(base + "/missing/deeper"));
        // Lets the observation take in the new parents, so that the move happens directly in front
        // of it.
        QCoreApplication::processEvents();
        QVERIFY(renamePath(base + "/staging/root", root));
    }
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, kWaitMs);
    // However the root came about, its appearance is one entry for the root; the folders above it
    // are not named.
    QCOMPARE(describe(recorder.batches.first(), root), QStringList({".:RootChanged"}));

    // From now on the root must behave like one that was there at the start, new subfolders
    // included.
    QVERIFY(makeDir(root + "/sub"));
    QVERIFY(writeFile(root + "/sub/f"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 2, kWaitMs);
    QCOMPARE(describe(recorder.batches.last(), root), QStringList({"sub:Created|IsDir", "sub/f:Created|IsFile"}));
}

void TestDirectoryObserver::rootRemovedAndMadeAgain_data()
{
    QTest::addColumn<bool>("renameAway");
    QTest::newRow("removed") << false;
    QTest::newRow("renamed away") << true;
}

void TestDirectoryObserver::rootRemovedAndMadeAgain()
{
    QFETCH(bool, renameAway);
    const QString base = newRoot();
    const QString root = base + "/root";
    QVERIFY(QDir().mkpath(root + "/sub"));
    QVERIFY(writeFile(root + "/sub/f"));
    Recorder recorder;
    const auto token = startObserving(root, recorder.handler(), true, kLatency);
    auto stop = qScopeGuard([&] { stopObserving(root); });

    if (renameAway) {
        QVERIFY(renamePath(root, base + "/old"));
        // Lets the observation notice that the root has gone before the file in the renamed folder
        // changes.
        QCoreApplication::processEvents();
        QVERIFY(appendFile(base + "/old/sub/f")); // no longer below the observed path
    } else {
        // Contents go before the folders that hold them, so their removals are reported ahead of
        // the loss of the root.
        QVERIFY(QDir(root).removeRecursively());
    }
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, kWaitMs);
    const QStringList lost = describe(recorder.batches.first(), root);
    // The entry for the root must come last but may carry further flags, hence contains() and not
    // a comparison of the whole text.
    QVERIFY2(lost.last().startsWith(".:") && lost.last().contains("RootChanged"), qPrintable(lost.join(", ")));
    if (renameAway)
        QCOMPARE(lost, QStringList({".:RootChanged"}));
    else
        QVERIFY2(lost.contains("sub/f:Removed|IsFile") && lost.contains("sub:Removed|IsDir"),
                 qPrintable(lost.join(", ")));

    // The path is observed, not the folder that was there: a new folder of the same name is picked
    // up without another startObserving.
    QVERIFY(makeDir(root));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 2, kWaitMs);
    QCOMPARE(describe(recorder.batches.last(), root), QStringList({".:RootChanged"}));

    QVERIFY(writeFile(root + "/again"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 3, kWaitMs);
    QCOMPARE(describe(recorder.batches.last(), root), QStringList({"again:Created|IsFile"}));
}

void TestDirectoryObserver::queueOverflowAsksForRescan()
{
    QFile limitFile("/proc/sys/fs/inotify/max_queued_events");
    if (!limitFile.open(QIODevice::ReadOnly))
        QSKIP("the inotify queue limit is not readable");
    // toInt() gives 0 for text that is not a number, which the next check turns into a skip.
    const int limit = limitFile.readAll().trimmed().toInt();
    if (limit <= 0 || limit > 200000)
        QSKIP("the inotify queue is too long to overflow quickly");

    const QString root = newRoot();
    QVERIFY(writeFile(root + "/a"));
    QVERIFY(writeFile(root + "/b"));
    Recorder recorder;
    const auto token = startObserving(root, recorder.handler(), true, kLatency);
    auto stop = qScopeGuard([&] { stopObserving(root); });

    // Without the event loop the queue fills; alternating files keeps the kernel from
    // merging the events.
    const QByteArray a = QFile::encodeName(root + "/a");
    const QByteArray b = QFile::encodeName(root + "/b");
    // Each file needs its mode changed every time: for i = 0 to 3 the calls are b 0600, a 0600, b
    // 0644, a 0644. The 100 extra rounds carry it past the limit: with a limit of 1000, 1100
    // changes are made.
    for (int i = 0; i < limit + 100; ++i)
        QCOMPARE(::chmod((i % 2 ? a : b).constData(), i % 4 < 2 ? 0600 : 0644), 0);
    // Made while the queue is full, so its own event is lost and only a rescan can find this
    // folder.
    QVERIFY(makeDir(root + "/madeDuringOverflow"));

    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, kWaitMs);
    const QStringList entries = describe(recorder.batches.first(), root);
    // Changes queued before the overflow may still be listed; the request to scan again closes the
    // batch.
    QCOMPARE(entries.last(), QString(".:MustScanSubDirs"));

    // The watches were rebuilt, the folder made while events were lost among them.
    QVERIFY(writeFile(root + "/madeDuringOverflow/f"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 2, kWaitMs);
    QCOMPARE(describe(recorder.batches.last(), root), QStringList({"madeDuringOverflow/f:Created|IsFile"}));
}

void TestDirectoryObserver::stoppingEndsDelivery_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("by path") << "path";
    QTest::newRow("by path with ~") << "tilde";
    QTest::newRow("by token alone") << "token";
    QTest::newRow("by dropping the token") << "drop";
    QTest::newRow("from inside the handler") << "handler";
    QTest::newRow("from another thread") << "thread";
}

void TestDirectoryObserver::stoppingEndsDelivery()
{
    QFETCH(QString, how);
    const QString root = newRoot();
    Recorder recorder;
    DirectoryObserverHandler handler = recorder.handler();
    if (how == "handler") {
        // Records first and stops afterwards, so the batch being delivered still counts. The root
        // and the inner handler are copied into the lambda; only the recorder is referred to.
        handler = [&recorder, root, record = recorder.handler()](const QVariantList &events) {
            record(events);
            stopObserving(root);
        };
    }
    // Not const, unlike in most of the tests, because the "drop" row resets it.
    DirectoryObservationToken token = startObserving(root, handler, true, kLatency);
    auto cleanup = qScopeGuard([&] { stopObserving(root); });

    QVERIFY(writeFile(root + "/before"));
    // Shows that the observation worked before it was stopped; otherwise the silence checked at
    // the end would prove nothing. In the "handler" row the stop happens during this wait.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, kWaitMs);

    if (how == "path") {
        stopObserving(root);
    } else if (how == "tilde") {
        // Only a root below the home directory can be written with "~"; cutting off the home path
        // leaves "/observed-…" to follow it.
        QVERIFY(root.startsWith(QDir::homePath() + '/'));
        stopObserving("~" + root.mid(QDir::homePath().size()));
    } else if (how == "token") {
        // Nothing is remembered under this path, so the given token is the one stopped.
        stopObserving(root + "/not-observed", token);
    } else if (how == "drop") {
        token.reset(); // the only one: the path's own memory of it must not keep it going
    } else if (how == "thread") {
        // Shared with the other thread's work: if the wait below times out and the test returns,
        // the semaphore must still exist when release() is called.
        auto done = std::make_shared<QSemaphore>();
        dispatch::asyncBack([root, done] {
            stopObserving(root);
            done->release();
        });
        // This thread blocks here without running its event loop, so stopObserving has to finish
        // on the other thread without its help.
        QVERIFY(done->tryAcquire(1, kWaitMs));
    }
    stopObserving(root + "/never-observed"); // neither remembered nor given: nothing happens

    QVERIFY(writeFile(root + "/after"));
    waitPastDueBatches();
    // Only the batch from before the stop may be there; a change to "after" would have been
    // delivered by now.
    QCOMPARE(recorder.batches.size(), 1);
}

void TestDirectoryObserver::droppingTheLastReferenceStops()
{
    const QString root = newRoot();
    Recorder first;
    Recorder second;
    DirectoryObservationToken firstToken = startObserving(root, first.handler(), true, kLatency);
    // The second observation of the path replaces the first as the remembered one.
    const auto secondToken = startObserving(root, second.handler(), true, kLatency);
    // Stopping by path ends the second observation, the one remembered; the first depends on its
    // token alone.
    auto stop = qScopeGuard([&] { stopObserving(root); });
    // Dropped before any change is made, so the first recorder must stay empty while the second
    // goes on.
    firstToken.reset();

    QVERIFY(writeFile(root + "/f"));
    QTRY_COMPARE_WITH_TIMEOUT(second.batches.size(), 1, kWaitMs);
    // The second observation's batch does not show that the first stays silent; its batch could
    // still be due, so wait past that as well.
    waitPastDueBatches();
    QCOMPARE(first.batches.size(), 0);
}

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file, and it
// has to follow the class since it needs the full definition.
ASHVAULT_TEST_MAIN(TestDirectoryObserver)
#include "tst_directoryobserver.moc"
