// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include "lumakit/foundation/filenames.h"
#include "lumakit/foundation/fileoperations.h"
#include "lumakit/foundation/filesystem.h"
#include "platform/platformlog.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Exercises copying, flushing, removing and inspecting files and folder trees on a real file
// system. A typical copy test builds an item under the source folder, records it as snapshot
// lines, runs copyItem and compares the copy's snapshot with the first. The test hook in the copy
// options answers a chosen step with an error number or alters the tree at that moment, which
// produces full disks, races and missing kernel support on demand. init and cleanup give each run
// a fresh root. Process-wide settings, such as descriptor limits and the log sink, must be put
// back before a failing check can return.
QByteArray join(const QByteArray &folder, const QByteArray &name) { return folder + '/' + name; }

// Opens for reading without touching the access time, so that looking at a tree
// does not change what a copy of it must keep.
int openQuietly(const QByteArray &path, int flags)
{
    // O_NOFOLLOW makes the call fail on a link as the last component, so a helper cannot read a
    // link's target by mistake.
    const int fd = open(path.constData(), flags | O_NOATIME | O_NOFOLLOW | O_CLOEXEC);
    // O_NOATIME is granted to the file's owner or a privileged process and otherwise answers
    // EPERM. In that case alone the file is opened again without it, at the price of a possibly
    // changed access time.
    return fd >= 0 || errno != EPERM ? fd : open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC);
}

// Returns a marker text instead of failing when the file cannot be opened, so the problem shows up
// as a difference in the comparison that follows. A read error partway ends the content there.
QByteArray readFile(const QByteArray &path)
{
    const int fd = openQuietly(path, O_RDONLY);
    if (fd < 0)
        return "<unreadable>";
    QByteArray content;
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, n);
    close(fd);
    return content;
}

QByteArray linkTarget(const QByteArray &path)
{
    char buffer[4096];
    // readlink adds no terminating NUL, so the length it returns must be used to build the result.
    const ssize_t n = readlink(path.constData(), buffer, sizeof buffer);
    return n < 0 ? QByteArray("<no link>") : QByteArray(buffer, n);
}

// Lists a folder's names as raw bytes, without the two dot entries. They are sorted because
// readdir promises no order, which lets tests compare against a literal list. A folder that cannot
// be opened gives the single entry "<unreadable>", so it does not pass for an empty one.
QList<QByteArray> entries(const QByteArray &folder)
{
    QList<QByteArray> names;
    const int fd = openQuietly(folder, O_RDONLY | O_DIRECTORY);
    DIR *dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir)
        return {"<unreadable>"};
    while (const dirent *entry = readdir(dir)) {
        const QByteArray name = entry->d_name;
        if (name != "." && name != "..")
            names << name;
    }
    // The stream took over the descriptor in fdopendir, so this closes both; a separate close
    // would hit a number possibly in use again.
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A failed lstat yields mode 0, for which the S_IS tests are all false. Callers can therefore test
// the type without first asking whether the item exists.
struct stat lstatOf(const QByteArray &path)
{
    struct stat status
    {
    };
    if (lstat(path.constData(), &status) < 0)
        status.st_mode = 0;
    return status;
}

// Takes nanoseconds since the epoch and splits them: 1500000000987654321 becomes 1500000000
// seconds and 987654321 nanoseconds. For a link the flag sets the link's own times, not those of
// its target.
bool setTimes(const QByteArray &path, qint64 atime, qint64 mtime)
{
    const struct timespec times[2] = {{atime / 1000000000, atime % 1000000000},
                                      {mtime / 1000000000, mtime % 1000000000}};
    return utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

qint64 ns(const struct timespec &time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; }

// One line per item of a tree, with everything a faithful copy keeps: kind, mode,
// owner, times, content or link target. Access times are read without changing them.
void snapshotInto(const QByteArray &path, const QByteArray &relative, QStringList &lines)
{
    // The status is read before the content or link target, so the recorded times are those found
    // on arrival.
    const struct stat status = lstatOf(path);
    // The mode is printed in octal with its type bits, so a file that became a folder or FIFO
    // differs here even when the permissions agree.
    QString line = QStringLiteral("%1 mode=%2 owner=%3:%4 mtime=%5 atime=%6")
                       .arg(nameFromBytes(relative))
                       .arg(status.st_mode, 0, 8)
                       .arg(status.st_uid)
                       .arg(status.st_gid)
                       .arg(ns(status.st_mtim))
                       .arg(ns(status.st_atim));
    if (S_ISREG(status.st_mode))
        line += " sha1="_L1 + QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex();
    else if (S_ISLNK(status.st_mode)) {
        // Reading a link sets its access time, and no flag prevents it: put it back.
        line += " target="_L1 + nameFromBytes(linkTarget(path));
        setTimes(path, ns(status.st_atim), ns(status.st_mtim));
    } else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        line += QStringLiteral(" rdev=%1:%2").arg(major(status.st_rdev)).arg(minor(status.st_rdev));
    lines << line;
    // A folder's own line comes before those of its entries, and entries are sorted, so equal
    // trees give equal lists.
    if (S_ISDIR(status.st_mode)) {
        for (const QByteArray &name : entries(path))
            snapshotInto(join(path, name), relative.isEmpty() ? name : join(relative, name), lines);
    }
}

// The top item has an empty relative name, so "tree" and its copy named "copy" can match. Hard
// links, extended attributes and allocated blocks are not part of the lines and need checks of
// their own.
QStringList snapshot(const QByteArray &path)
{
    QStringList lines;
    snapshotInto(path, {}, lines);
    return lines;
}

// Compares in pieces of 1 MiB, so large sparse files need not be held in memory. Holes read as
// zeros, so equal content says nothing about whether holes were kept; the caller compares block
// counts for that.
bool sameContent(const QByteArray &a, const QByteArray &b)
{
    const int fa = openQuietly(a, O_RDONLY);
    const int fb = openQuietly(b, O_RDONLY);
    bool same = fa >= 0 && fb >= 0;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    while (same) {
        const ssize_t na = read(fa, ba.data(), ba.size());
        const ssize_t nb = read(fb, bb.data(), bb.size());
        // The order of the conditions matters: a read error returns -1, which as a size would be
        // enormous, so the sign is checked before memcmp runs. Two zero lengths at the end leave
        // the result true.
        same = na == nb && na >= 0 && std::memcmp(ba.data(), bb.data(), size_t(na)) == 0;
        if (na <= 0)
            break;
    }
    close(fa);
    close(fb);
    return same;
}

QByteArray randomBytes(qsizetype size)
{
    // Divides and adds one so that there are enough words for any remainder: 123 bytes need 31
    // words, which hold 124 bytes, and the surplus is cut off below.
    std::vector<quint32> words(size_t(size) / 4 + 1);
    // The constant seed makes the content the same in each run and each call of the same size.
    QRandomGenerator(4711).fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), size);
}

QStringList g_logLines; // the copies that log run on the test's own thread

// The level goes in front of the message with a space, so expected lines in the tests begin with a
// number such as "5 ".
void captureLog(int level, const QString &message) { g_logLines << QString::number(level) + u' ' + message; }

// Returns an empty array on success and the reason otherwise. Binding is what creates the socket's
// entry in the folder, and the entry stays after the descriptor is closed, so nobody needs to
// listen.
QByteArray makeSocket(const QByteArray &path)
{
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a final NUL, which the zeroed structure supplies. Long
    // temporary folder names can run into this limit.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return "path too long for a socket";
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const bool bound = bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(listener);
    return bound ? QByteArray() : QByteArray(strerror(errno));
}

// The count includes the descriptor opened for the listing itself. That is the same at each call,
// so differences between two counts are what matters.
int openDescriptorCount() { return int(entries("/proc/self/fd").size()); }

QString errorText(int error) { return QString::fromLocal8Bit(strerror(error)); }

// Runs work on a thread and waits a bounded time for it. Should it hang on a FIFO,
// opening the FIFOs for writing releases it so the test can end and report.
bool finishesInTime(const std::function<void()> &work, const QList<QByteArray> &fifos = {})
{
    // Atomic because the worker sets it while this thread polls it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 20000);
    if (!finished) {
        for (const QByteArray &fifo : fifos) {
            // Opening a FIFO for writing without blocking succeeds when a reader is there, which
            // also releases a reader stuck in open. With no reader it fails at once, so this
            // thread cannot get stuck as well.
            const int fd = open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
        }
    }
    // The thread is joined in both cases: work and done are captured by reference and must outlive
    // it, and destroying a thread that is still joinable ends the program. After the join, plain
    // variables written by the work can be read here.
    worker.join();
    return finished;
}

} // namespace

// Qt Test calls init and cleanup around each test function, and for data-driven ones around each
// row, so the private fields describe the run in progress alone.
class TestFileOperations final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copiesFile_data();
    void copiesFile();
    void copiesTree();
    void aCopyFlushedLaterListsWhatItMade();
    void aLargeBatchFlushNamesTheCopyThatLacksAFile();
    void copiesHardLinksAsHardLinks();
    void copiesTopLevelLinkAsLink_data();
    void copiesTopLevelLinkAsLink();
    void recreatesSpecialFilesWithoutOpening();
    void skipsNodesItMayNotMake();
    void keepsSparseFilesSparse_data();
    void keepsSparseFilesSparse();
    void copiesAcrossFileSystems();
    void copiesNamesByteExactly();
    void copiesExtendedAttributes();
    void neverReplacesDestination_data();
    void neverReplacesDestination();
    void renamesWithoutNoReplaceSupport_data();
    void renamesWithoutNoReplaceSupport();
    void failedCopyLeavesNothing_data();
    void failedCopyLeavesNothing();
    void refusesCopyIntoItself();
    void refusesNamesThatAreNotOneComponent();
    void copiesAndRemovesDeepTree();
    void removesWithoutFollowingLinks_data();
    void removesWithoutFollowingLinks();
    void removeReportsMissingItem();
    void removesLeftoverPartials();
    void statItemSeesChanges();
    void opensFoldersOnlyBeneathTheTop_data();
    void opensFoldersOnlyBeneathTheTop();

private:
    QByteArray m_root;
    QByteArray m_source;
    QByteArray m_target;
    // Held by pointer so that init can create a new folder for each run and cleanup can remove it
    // at a known moment.
    std::unique_ptr<QTemporaryDir> m_temporary;
};

void TestFileOperations::init()
{
    m_temporary = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temporary->isValid());
    // The paths are kept as bytes from here on, since the helpers and system calls take names that
    // need not be valid text.
    m_root = QFile::encodeName(m_temporary->path());
    m_source = join(m_root, "source");
    m_target = join(m_root, "target");
    QCOMPARE(mkdir(m_source.constData(), 0755), 0);
    QCOMPARE(mkdir(m_target.constData(), 0755), 0);
}

void TestFileOperations::cleanup()
{
    // Deep trees are beyond QDir's reach; our own removal handles them.
    for (const QByteArray &name : entries(m_root))
        removeItem(join(m_root, name));
    // The folder object goes last and has just the emptied root left to delete.
    m_temporary.reset();
}

void TestFileOperations::copiesFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");

    QTest::newRow("empty") << QByteArray() << 0600;
    QTest::newRow("text") << "hello\n"_ba << 0644;
    // The size is 20971643 bytes, an odd length well beyond a single small read, so the last piece
    // is a short one.
    QTest::newRow("several chunks") << randomBytes((20 << 20) + 123) << 0755;
    // 06750 is set-user-ID and set-group-ID on top of 0750, which shows whether the copy keeps
    // more than the nine permission bits.
    QTest::newRow("set-id bits") << "x"_ba << 06750;
    // With mode 0 a process can read the file just by overriding permissions, as root may; both
    // the copy and the later readFile depend on that.
    QTest::newRow("no permissions") << "closed"_ba << 0;
}

void TestFileOperations::copiesFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);

    const QByteArray source = join(m_source, "file");
    QVERIFY(writeFile(source, content));
    // Giving a file to another user needs privilege, so the foreign owner and group are tried as
    // root alone; otherwise the process's own ids are compared.
    if (geteuid() == 0)
        QCOMPARE(chown(source.constData(), 4321, 8765), 0);
    // This has to come after chown, which clears the set-ID bits of a regular file.
    QCOMPARE(chmod(source.constData(), mode_t(mode)), 0);
    QVERIFY(setTimes(source, 1600000000123456789, 1500000000987654321));
    // Taken before the copy, since reading the source during the copy might move its access time.
    const QStringList before = snapshot(source);

    const CopyResult result = copyItem(source, m_target, "copy");
    QVERIFY2(result.ok, qPrintable(result.reason.english()));
    QCOMPARE(result.bytesCopied, quint64(content.size()));
    // Listing the whole target folder also proves that no temporary item was left beside the
    // finished copy.
    QCOMPARE(entries(m_target), QList<QByteArray>{"copy"});
    const QByteArray copy = join(m_target, "copy");
    QCOMPARE(snapshot(copy), before);
    QCOMPARE(readFile(copy), content);
    const struct stat status = lstatOf(copy);
    QCOMPARE(int(status.st_mode & 07777), mode);
    // The two times differ from each other and have distinct nanoseconds, so swapped or rounded
    // times fail.
    QCOMPARE(ns(status.st_mtim), qint64(1500000000987654321));
    QCOMPARE(ns(status.st_atim), qint64(1600000000123456789));
}

void TestFileOperations::copiesTree()
{
    const QByteArray tree = join(m_source, "tree");
    QCOMPARE(mkdir(tree.constData(), 0700), 0);
    QVERIFY(writeFile(join(tree, "a.txt"), "alpha", 0640));
    QVERIFY(writeFile(join(tree, ".hidden"), "h", 0600));
    QCOMPARE(mkdir(join(tree, "empty").constData(), 0700), 0);
    // Writable for now so that its inner file can be made; the read-only mode follows below.
    QCOMPARE(mkdir(join(tree, "readonly").constData(), 0700), 0);
    QVERIFY(writeFile(join(tree, "readonly/inner.txt"), "inner", 0444));
    QCOMPARE(mkdir(join(tree, "sub").constData(), 0700), 0);
    QVERIFY(writeFile(join(tree, "sub/b.bin"), randomBytes(100000), 0600));
    QCOMPARE(symlink("../a.txt", join(tree, "sub/link-relative").constData()), 0);
    QCOMPARE(symlink("/nonexistent/target", join(tree, "sub/link-dangling").constData()), 0);
    QCOMPARE(symlink("..", join(tree, "sub/link-to-folder").constData()), 0);
    // Modes and times last, innermost first, as a folder's time changes with its contents.
    QCOMPARE(chmod(join(tree, "readonly").constData(), 0555), 0);
    QCOMPARE(chmod(join(tree, "sub").constData(), 0711), 0);
    QCOMPARE(chmod(tree.constData(), 0750), 0);
    // The items get different times, each a day and 123 nanoseconds after the previous one, with
    // the access time 500 nanoseconds ahead of the modification time. A time applied to the wrong
    // item or in the wrong field therefore shows in the snapshot.
    qint64 time = 1400000000000000001;
    for (const char *path : {"sub/link-relative", "sub/link-dangling", "sub/link-to-folder", "sub/b.bin", "sub",
                             "readonly/inner.txt", "readonly", "empty", ".hidden", "a.txt", ""}) {
        // The empty string at the end of the list stands for the tree itself, which join would
        // give a trailing slash.
        QVERIFY(setTimes(*path ? join(tree, path) : tree, time + 500, time));
        time += 86400000000123;
    }
    const QStringList before = snapshot(tree);

    const CopyResult result = copyItem(tree, m_target, "copy");
    QVERIFY2(result.ok, qPrintable(result.reason.english()));
    // The four regular files add up to 100011 bytes; links and folders count nothing.
    QCOMPARE(result.bytesCopied, quint64(5 + 1 + 5 + 100000));
    QCOMPARE(entries(m_target), QList<QByteArray>{"copy"});
    QCOMPARE(snapshot(join(m_target, "copy")), before);
}

// What the copy made is what its flush waits for: every file and folder, links and
// FIFOs being entries of their folders; an entry gone before the flush is an error.
void TestFileOperations::aCopyFlushedLaterListsWhatItMade()
{
    const QByteArray tree = join(m_source, "tree");
    // mkpath creates the missing parents as well, so this one call makes tree, sub and deeper.
    QVERIFY(QDir().mkpath(QFile::decodeName(join(tree, "sub/deeper"))));
    QCOMPARE(mkdir(join(tree, "empty").constData(), 0700), 0);
    QVERIFY(writeFile(join(tree, "a.txt"), "alpha"));
    QVERIFY(writeFile(join(tree, "sub/deeper/b.bin"), randomBytes(100000)));
    QCOMPARE(symlink("a.txt", join(tree, "sub/link").constData()), 0);
    QCOMPARE(mkfifo(join(tree, "sub/fifo").constData(), 0600), 0);
    QVERIFY(writeFile(join(m_source, "single"), "one"));
    CopyOptions options;
    // With this option the copy is left under its temporary name, which partialName reports; the
    // flush and the unlink below work with that name.
    options.keepPartial = true;
    options.flushLater = true;
    FileDescriptor target(open(m_target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    const CopyResult single = copyItem(join(m_source, "single"), target.get(), "single", options);
    QVERIFY2(single.ok, qPrintable(single.reason.english()));
    // Paths to flush are relative to the copy's top, so a single file is listed as one empty path.
    QCOMPARE(single.toFlush, QList<QByteArray>{QByteArray()});

    const CopyResult copy = copyItem(tree, target.get(), "copy", options);
    QVERIFY2(copy.ok, qPrintable(copy.reason.english()));
    // Sorted before comparing, as the order in which the copy lists its items is not part of what
    // is tested.
    QList<QByteArray> listed = copy.toFlush;
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, (QList<QByteArray>{"", "a.txt", "empty", "sub", "sub/deeper", "sub/deeper/b.bin"}));
    // The answer has one number per copy in the order given: 0 for success or the error number.
    QCOMPARE(flushCopies(target.get(), {&single, &copy}), (QList<int>{0, 0}));
    QCOMPARE(unlink(join(m_target, copy.partialName + "/sub/deeper/b.bin").constData()), 0);
    // The same results can be flushed a second time. The copy that lost a file now reports ENOENT,
    // while its neighbour in the batch still reports 0.
    QCOMPARE(flushCopies(target.get(), {&single, &copy}), (QList<int>{0, ENOENT}));
}

// Enough copies for the flush to share the work, each file kept open or opened again by name
// (with writing started early or not): a file unlinked from one copy fails that copy alone.
void TestFileOperations::aLargeBatchFlushNamesTheCopyThatLacksAFile()
{
    FileDescriptor target(open(m_target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<CopyResult> copies;
    QList<const CopyResult *> batch;
    for (int i = 0; i < 300; ++i) {
        const QByteArray name = "item" + QByteArray::number(i);
        QVERIFY(writeFile(join(m_source, name), name));
        CopyOptions options;
        options.keepPartial = true;
        options.flushLater = true;
        // Even items start writing early and odd ones do not, so one batch mixes both kinds.
        options.writeOutEarly = i % 2 == 0;
        copies.push_back(copyItem(join(m_source, name), target.get(), name, options));
        QVERIFY2(copies.back().ok, qPrintable(copies.back().reason.english()));
    }
    // The pointers are gathered after the vector has its final size, because push_back may move
    // the results and leave earlier pointers dangling.
    for (const CopyResult &copy : copies)
        batch << &copy;
    QList<int> expected(batch.size(), 0);
    // One failing copy lies near the front and the other is the very last of the 300, so an error
    // credited to a shifted position is noticed at either end.
    for (const int lacking : {7, 299}) {
        QCOMPARE(unlink(join(m_target, copies.at(size_t(lacking)).partialName).constData()), 0);
        expected[lacking] = ENOENT;
    }
    QCOMPARE(flushCopies(target.get(), batch), expected);

    // Folders are opened again by name. With no descriptor to spare for that (a low
    // `ulimit -n`) the copies are made ready all the same, and one that lacks a folder is told.
    std::vector<CopyResult> folders;
    for (const QByteArray name : {"kept", "lacking"}) {
        QCOMPARE(mkdir(join(m_source, name).constData(), 0755), 0);
        CopyOptions options;
        options.keepPartial = true;
        options.flushLater = true;
        folders.push_back(copyItem(join(m_source, name), target.get(), name, options));
        QVERIFY2(folders.back().ok, qPrintable(folders.back().reason.english()));
    }
    QCOMPARE(rmdir(join(m_target, folders.back().partialName).constData()), 0);
    // open returns the lowest unused number, so all smaller ones are taken. If it gives 12, a
    // limit of 12 leaves 0 to 11, and no further descriptor can be opened.
    const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(lowestFree >= 0);
    close(lowestFree);
    struct rlimit original;
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &original), 0);
    struct rlimit none = original;
    // Just the soft limit is lowered; the hard one stays, so the process may raise the soft limit
    // again afterwards.
    none.rlim_cur = rlim_t(lowestFree);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &none), 0);
    const QList<int> withoutDescriptors = flushCopies(target.get(), {&folders.front(), &folders.back()});
    // The limit is restored before the result is checked, because a failing QCOMPARE returns from
    // the function and would leave later tests without descriptors.
    setrlimit(RLIMIT_NOFILE, &original);
    QCOMPARE(withoutDescriptors, (QList<int>{0, ENOENT}));
}

void TestFileOperations::copiesHardLinksAsHardLinks()
{
    const QByteArray tree = join(m_source, "tree");
    QCOMPARE(mkdir(tree.constData(), 0755), 0);
    QCOMPARE(mkdir(join(tree, "sub").constData(), 0755), 0);
    QVERIFY(writeFile(join(tree, "a"), "shared"));
    QCOMPARE(link(join(tree, "a").constData(), join(tree, "sub/b").constData()), 0);
    // Holds the same content as a but is a file of its own, so a copy that linked files by equal
    // content would fail.
    QVERIFY(writeFile(join(tree, "c"), "shared"));

    const CopyResult result = copyItem(tree, m_target, "copy");
    QVERIFY2(result.ok, qPrintable(result.reason.english()));
    const QByteArray copy = join(m_target, "copy");
    const struct stat a = lstatOf(join(copy, "a"));
    const struct stat b = lstatOf(join(copy, "sub/b"));
    const struct stat c = lstatOf(join(copy, "c"));
    QCOMPARE(a.st_ino, b.st_ino);
    // A count of 2 means that both names share one inode and that no third name, such as a
    // forgotten temporary one, is left.
    QCOMPARE(a.st_nlink, nlink_t(2));
    QVERIFY(c.st_ino != a.st_ino);
    QCOMPARE(readFile(join(copy, "sub/b")), "shared"_ba);
}

void TestFileOperations::copiesTopLevelLinkAsLink_data()
{
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("to a file") << "secret-file"_ba;
    QTest::newRow("to a folder") << "secret-folder"_ba;
    QTest::newRow("dangling") << "missing"_ba;
}

void TestFileOperations::copiesTopLevelLinkAsLink()
{
    QFETCH(QByteArray, target);

    const QByteArray secret = "TOP SECRET 4711";
    // The link's targets lie outside the source folder, so their content can reach the target
    // folder just by following the link.
    QVERIFY(writeFile(join(m_root, "secret-file"), secret));
    QCOMPARE(mkdir(join(m_root, "secret-folder").constData(), 0755), 0);
    QVERIFY(writeFile(join(m_root, "secret-folder/inside"), secret));
    const QByteArray absoluteTarget = join(m_root, target);
    QCOMPARE(symlink(absoluteTarget.constData(), join(m_source, "item").constData()), 0);

    const CopyResult result = copyItem(join(m_source, "item"), m_target, "copy");
    QVERIFY2(result.ok, qPrintable(result.reason.english()));
    QCOMPARE(result.bytesCopied, quint64(0));
    QCOMPARE(entries(m_target), QList<QByteArray>{"copy"});
    QVERIFY(S_ISLNK(lstatOf(join(m_target, "copy")).st_mode));
    QCOMPARE(linkTarget(join(m_target, "copy")), absoluteTarget);
    // A snapshot prints the SHA-1 of each regular file, so the secret's hash would appear if a
    // followed link had put its content anywhere in the target.
    QVERIFY(
        !snapshot(m_target).join('\n').contains(QCryptographicHash::hash(secret, QCryptographicHash::Sha1).toHex()));
}

void TestFileOperations::recreatesSpecialFilesWithoutOpening()
{
    const QByteArray folder = join(m_source, "specials");
    QCOMPARE(mkdir(folder.constData(), 0755), 0);
    const QByteArray fifo = join(folder, "fifo");
    QCOMPARE(mkfifo(fifo.constData(), 0640), 0);
    QCOMPARE(makeSocket(join(folder, "socket")), QByteArray());
    // A device node where this process may make one (not in every container).
    const QByteArray device = join(folder, "device");
    // Making a device node needs privilege. The outcome is remembered, as it decides below whether
    // a skipped item is acceptable.
    const bool haveDevice = mknod(device.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const QStringList before = snapshot(folder);

    CopyResult tree;
    CopyResult single;
    // Opening a FIFO for reading blocks until a writer comes, so the copies run on a thread with a
    // time limit. Both FIFO paths are handed over so that a copy stuck on either can be released.
    QVERIFY2(finishesInTime(
                 [&] {
                     tree = copyItem(folder, m_target, "specials");
                     single = copyItem(fifo, m_target, "fifo");
                 },
                 {fifo, join(m_target, "fifo")}),
             "a copy waited on a FIFO");

    QVERIFY2(tree.ok, qPrintable(tree.reason.english()));
    QVERIFY2(single.ok, qPrintable(single.reason.english()));
    QCOMPARE(tree.bytesCopied, quint64(0));
    QVERIFY(S_ISFIFO(lstatOf(join(m_target, "fifo")).st_mode));
    QCOMPARE(lstatOf(join(m_target, "fifo")).st_mode & 07777, mode_t(0640));
    const QByteArray copy = join(m_target, "specials");
    QVERIFY(S_ISFIFO(lstatOf(join(copy, "fifo")).st_mode));
    QVERIFY(S_ISSOCK(lstatOf(join(copy, "socket")).st_mode));
    // With nothing skipped, the whole tree must match, device numbers included. Otherwise the
    // device is the one item that may be missing.
    if (tree.skippedItems == 0) {
        QCOMPARE(snapshot(copy), before);
    } else {
        QVERIFY(haveDevice);
        // Not permitted here: skipped (and logged), the rest is copied.
        QCOMPARE(tree.skippedItems, 1);
        QCOMPARE(entries(copy), (QList<QByteArray>{"fifo", "socket"}));
    }
}

// Where a socket or device node may not be made, a folder's copy goes without it
// and says so in the log; a copy of just that item fails.
void TestFileOperations::skipsNodesItMayNotMake()
{
    const QByteArray folder = join(m_source, "specials");
    QCOMPARE(mkdir(folder.constData(), 0755), 0);
    QCOMPARE(mkfifo(join(folder, "fifo").constData(), 0600), 0);
    const QByteArray socketPath = join(folder, "socket");
    QCOMPARE(makeSocket(socketPath), QByteArray());
    const bool haveDevice = mknod(join(folder, "device").constData(), S_IFBLK | 0600, makedev(7, 0)) == 0;
    CopyOptions options;
    // A hook that returns an error number makes the step fail with it, and 0 lets it go ahead.
    // Here the refusal is simulated, so the test behaves the same with or without the privilege to
    // make nodes.
    options.testHook = [](CopyStep step, const QByteArray &) { return step == CopyStep::MakeNode ? EPERM : 0; };

    // The list is global and may hold lines from an earlier test.
    g_logLines.clear();
    setPlatformLogSink(captureLog);
    const CopyResult tree = copyItem(folder, m_target, "specials", options);
    const CopyResult single = copyItem(socketPath, m_target, "socket", options);
    // The sink is removed before any check, since a failing one would return and leave it
    // installed for later tests.
    setPlatformLogSink(nullptr);

    QVERIFY2(tree.ok, qPrintable(tree.reason.english()));
    QCOMPARE(tree.skippedItems, haveDevice ? 2 : 1);
    // The FIFO is made despite the hook, so the refusal concerns sockets and device nodes alone.
    QCOMPARE(entries(join(m_target, "specials")), QList<QByteArray>{"fifo"});
    const QString socketLine = u"5 Copy skips the socket "_s + displayPath(socketPath) + u": "_s + errorText(EPERM);
    QVERIFY2(g_logLines.contains(socketLine), qPrintable(g_logLines.join(u'\n')));
    if (haveDevice)
        QVERIFY2(g_logLines.filter(u"5 Copy skips the block device "_s).size() == 1,
                 qPrintable(g_logLines.join(u'\n')));
    // Skipping the one item asked for would report success with nothing copied, so here the same
    // refusal is an error.
    QVERIFY(!single.ok);
    QCOMPARE(single.error, EPERM);
    QVERIFY2(single.reason.english().startsWith(u"Cannot re-create the socket "_s),
             qPrintable(single.reason.english()));
    QCOMPARE(entries(m_target), QList<QByteArray>{"specials"});
}

void TestFileOperations::keepsSparseFilesSparse_data()
{
    QTest::addColumn<QList<qint64>>("dataOffsets");
    QTest::addColumn<qint64>("size");

    const qint64 mib = 1 << 20;
    // The last six bytes begin at 64 MiB minus 6 and so end exactly at the file's length, with no
    // hole after them.
    QTest::newRow("data at both ends") << QList<qint64>{0, 32 * mib, 64 * mib - 6} << 64 * mib;
    QTest::newRow("trailing hole") << QList<qint64>{0, 5 * mib} << 64 * mib;
    QTest::newRow("leading hole") << QList<qint64>{40 * mib} << 40 * mib + 6;
    // No offset at all: the file has a length but no data, so a search for its first data finds
    // none.
    QTest::newRow("only a hole") << QList<qint64>{} << 64 * mib;
}

void TestFileOperations::keepsSparseFilesSparse()
{
    QFETCH(QList<qint64>, dataOffsets);
    QFETCH(qint64, size);

    const QByteArray source = join(m_source, "sparse");
    const int fd = open(source.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    // Extending an empty file makes the whole length a hole; the writes that follow fill in small
    // parts of it.
    QCOMPARE(ftruncate(fd, size), 0);
    for (qint64 offset : dataOffsets)
        QCOMPARE(pwrite(fd, "data!!", 6, offset), ssize_t(6));
    close(fd);
    const struct stat original = lstatOf(source);
    // st_blocks counts units of 512 bytes. A file of 64 MiB that already occupies 32 MiB or more
    // did not keep its holes, and the copy cannot be judged by it.
    if (original.st_blocks * 512 >= size / 2)
        QSKIP("this file system does not keep holes");

    // Progress counts holes as dealt with, so it ends at the file's length.
    CopyOptions options;
    QList<quint64> progress;
    options.progress = [&progress](quint64 bytes) { progress << bytes; };
    const CopyResult result = copyItem(source, m_target, "copy", options);
    QVERIFY2(result.ok, qPrintable(result.reason.english()));
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    // value returns 0 for an index out of range, so a copy that reported no progress fails the
    // comparison instead of reading outside the list.
    QCOMPARE(progress.value(progress.size() - 1), quint64(size));
    const QByteArray copy = join(m_target, "copy");
    const struct stat copied = lstatOf(copy);
    // A trailing hole has no data to write, so the length must be set on its own: in that row the
    // data ends six bytes past 5 MiB, yet the file is 64 MiB long.
    QCOMPARE(copied.st_size, off_t(size));
    // Allocation may round differently, but a filled hole would be megabytes.
    QVERIFY2(copied.st_blocks <= original.st_blocks + 1024,
             qPrintable(QStringLiteral("%1 blocks, source %2").arg(copied.st_blocks).arg(original.st_blocks)));
    QVERIFY(sameContent(source, copy));
}

// Where copy_file_range cannot cross, the data takes the next way; holes and
// attributes come along all the same.
void TestFileOperations::copiesAcrossFileSystems()
{
    const QByteArray otherFolder = "/dev/shm";
    struct stat other;
    // Different device numbers show that two paths lie on different file systems; with the same
    // number this test would repeat the ordinary copy.
    if (stat(otherFolder.constData(), &other) < 0 || other.st_dev == lstatOf(m_root).st_dev)
        QSKIP("no second file system at hand");
    QTemporaryDir elsewhere(QFile::decodeName(otherFolder) + u"/ashvault-XXXXXX"_s);
    QVERIFY(elsewhere.isValid());
    const QByteArray target = QFile::encodeName(elsewhere.path());

    const QByteArray tree = join(m_source, "tree");
    QCOMPARE(mkdir(tree.constData(), 0750), 0);
    QVERIFY(writeFile(join(tree, "big.bin"), randomBytes((9 << 20) + 7), 0640));
    const int fd = open(join(tree, "sparse").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // Six bytes at 16 MiB in a file of 32 MiB leave a large hole on either side.
    QCOMPARE(pwrite(fd, "data!!", 6, 16 << 20), ssize_t(6));
    QCOMPARE(ftruncate(fd, 32 << 20), 0);
    close(fd);
    QCOMPARE(symlink("big.bin", join(tree, "link").constData()), 0);
    QVERIFY(setTimes(join(tree, "big.bin"), 1300000000000000001, 1200000000000000002));
    // The folder's times are set after its entries exist, as adding an entry changes its
    // modification time.
    QVERIFY(setTimes(tree, 1300000000000000003, 1200000000000000004));
    const QStringList before = snapshot(tree);

    const CopyResult result = copyItem(tree, target, "copy");
    QVERIFY2(result.ok, qPrintable(result.reason.english()));
    // The sparse file's data counts by whole blocks.
    QVERIFY(result.bytesCopied >= quint64((9 << 20) + 7 + 6));
    // Allows up to 1 MiB for the block or blocks around the six bytes. Had the holes been copied
    // as data, the total would be over by about 32 MiB.
    QVERIFY(result.bytesCopied <= quint64((9 << 20) + 7 + (1 << 20)));
    QCOMPARE(snapshot(join(target, "copy")), before);
    // 1024 blocks are 512 KiB. The copy is held to that just when the source itself stayed below
    // it, since some file systems store no holes.
    if (lstatOf(join(tree, "sparse")).st_blocks < 1024)
        QVERIFY(lstatOf(join(target, "copy/sparse")).st_blocks < 1024);
}

void TestFileOperations::copiesNamesByteExactly()
{
    const QByteArray folderName = "\xFF\xFE folder\n";
    const QByteArray fileName = "caf\xE9\nline.txt";
    // 0xC3 opens a two-byte character, but the parenthesis cannot continue it, so the name is not
    // valid UTF-8.
    const QByteArray subName = "\xC3(";
    const QByteArray folder = join(m_source, folderName);
    QCOMPARE(mkdir(folder.constData(), 0755), 0);
    QVERIFY(writeFile(join(folder, fileName), "latin-1 and a newline"));
    QCOMPARE(mkdir(join(folder, subName).constData(), 0755), 0);
    // The literal is split after the escape because the c that follows would be read as another
    // hex digit.
    QVERIFY(writeFile(join(join(folder, subName), "\x01"
                                                  "ctl"),
                      "control"));

    // As the engine does: the backup name goes through the records and back.
    const QString record = u"2021-03-07_09.05.02__"_s + nameFromBytes(folderName);
    const std::optional<QByteArray> backupName = recordNameToComponent(record);
    QVERIFY(backupName.has_value());
    const CopyResult result = copyItem(folder, m_target, *backupName);
    QVERIFY2(result.ok, qPrintable(result.reason.english()));

    // The undecodable bytes and the newline must come out of the text form unchanged.
    QCOMPARE(entries(m_target), QList<QByteArray>{"2021-03-07_09.05.02__\xFF\xFE folder\n"_ba});
    const QByteArray copy = join(m_target, *backupName);
    QCOMPARE(entries(copy), entries(folder));
    QCOMPARE(readFile(join(copy, fileName)), "latin-1 and a newline"_ba);
    QCOMPARE(readFile(join(join(copy, subName), "\x01"
                                                "ctl")),
             "control"_ba);
}

void TestFileOperations::copiesExtendedAttributes()
{
    const QByteArray tree = join(m_source, "tree");
    QCOMPARE(mkdir(tree.constData(), 0755), 0);
    const QByteArray file = join(tree, "file");
    QVERIFY(writeFile(file, "with attributes"));
    // The length of 17 is explicit because the value contains a NUL, at which a plain string would
    // end.
    const QByteArray binary("value\0with\xFF bytes", 17);
    if (setxattr(file.constData(), "user.ashvault.test", binary.constData(), size_t(binary.size()), 0) < 0)
        QSKIP("no user extended attributes on this file system");
    QCOMPARE(setxattr(file.constData(), "user.empty", "", 0, 0), 0);
    QCOMPARE(setxattr(tree.constData(), "user.folder", "f", 1, 0), 0);

    const CopyResult result = copyItem(tree, m_target, "copy");
    QVERIFY2(result.ok, qPrintable(result.reason.english()));
    auto attribute = [](const QByteArray &path, const char *name) {
        char buffer[256];
        const ssize_t n = lgetxattr(path.constData(), name, buffer, sizeof buffer);
        // An empty attribute has length 0 and a missing one gives an error, so the two yield
        // different results; user.empty depends on this.
        return n < 0 ? QByteArray("<missing>") : QByteArray(buffer, n);
    };
    const QByteArray copy = join(m_target, "copy");
    QCOMPARE(attribute(join(copy, "file"), "user.ashvault.test"), binary);
    QCOMPARE(attribute(join(copy, "file"), "user.empty"), QByteArray(""));
    QCOMPARE(attribute(copy, "user.folder"), "f"_ba);
}

void TestFileOperations::neverReplacesDestination_data()
{
    QTest::addColumn<bool>("folderSource");
    QTest::addColumn<QString>("existing"); // file, folder, link
    QTest::addColumn<bool>("appearsDuringCopy");
    QTest::addColumn<int>("renameError"); // what renameat2 answers, after the destination appeared

    QTest::newRow("file onto a file") << false << u"file"_s << false << 0;
    QTest::newRow("folder onto a file") << true << u"file"_s << false << 0;
    QTest::newRow("file onto an empty folder") << false << u"folder"_s << false << 0;
    // The link's target does not exist, so a check that follows links would find the name free.
    // The link itself still occupies it.
    QTest::newRow("file onto a dangling link") << false << u"link"_s << false << 0;
    QTest::newRow("file; destination appears") << false << u"file"_s << true << 0;
    QTest::newRow("folder; empty folder appears") << true << u"folder"_s << true << 0;
    QTest::newRow("file; appears, no RENAME_NOREPLACE") << false << u"file"_s << true << EINVAL;
    QTest::newRow("folder; appears, no RENAME_NOREPLACE") << true << u"file"_s << true << EINVAL;
    // An ordinary rename puts a folder in place of an empty one without complaint, so this row
    // fails if the way without RENAME_NOREPLACE does no more than that.
    QTest::newRow("folder; empty folder appears, no RENAME_NOREPLACE") << true << u"folder"_s << true << ENOSYS;
}

void TestFileOperations::neverReplacesDestination()
{
    QFETCH(bool, folderSource);
    QFETCH(QString, existing);
    QFETCH(bool, appearsDuringCopy);
    QFETCH(int, renameError);

    const QByteArray source = join(m_source, "item");
    if (folderSource) {
        QCOMPARE(mkdir(source.constData(), 0755), 0);
        QVERIFY(writeFile(join(source, "inner"), "new"));
    } else {
        QVERIFY(writeFile(source, "new"));
    }
    const QByteArray destination = join(m_target, "dest");
    auto makeExisting = [&] {
        if (existing == "file"_L1)
            return writeFile(destination, "precious");
        if (existing == "folder"_L1)
            return mkdir(destination.constData(), 0755) == 0;
        return symlink("/nowhere", destination.constData()) == 0;
    };
    CopyOptions options;
    if (appearsDuringCopy) {
        // The name is taken after the early check, just before the rename.
        options.testHook = [&](CopyStep step, const QByteArray &) {
            if (step != CopyStep::Rename)
                return 0;
            // With 0 the real rename runs and meets the new item; EINVAL or ENOSYS pretends that
            // the no-replace flag is unsupported. EIO reports that the item could not be made,
            // which then fails the check for EEXIST.
            return makeExisting() ? renameError : EIO;
        };
    } else {
        QVERIFY(makeExisting());
    }
    const QStringList before = appearsDuringCopy ? QStringList() : snapshot(destination);

    const CopyResult result = copyItem(source, m_target, "dest", options);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, EEXIST);
    QVERIFY2(result.reason.english().contains("already exists"_L1), qPrintable(result.reason.english()));
    // The destination is alone in the folder, so the refused copy's temporary item has been
    // removed.
    QCOMPARE(entries(m_target), QList<QByteArray>{"dest"});
    if (!appearsDuringCopy)
        QCOMPARE(snapshot(destination), before);
    if (existing == "file"_L1)
        QCOMPARE(readFile(destination), "precious"_ba);
    else if (existing == "folder"_L1)
        QCOMPARE(entries(destination), QList<QByteArray>());
    else
        QCOMPARE(linkTarget(destination), "/nowhere"_ba);
}

// The counterpart of the rows above that lack RENAME_NOREPLACE: with the name free, the other way
// of renaming must succeed for files, folders and links.
void TestFileOperations::renamesWithoutNoReplaceSupport_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("renameError");

    QTest::newRow("file, EINVAL") << "file"_ba << EINVAL;
    QTest::newRow("folder, EINVAL") << "folder"_ba << EINVAL;
    QTest::newRow("link, ENOSYS") << "link"_ba << ENOSYS;
}

void TestFileOperations::renamesWithoutNoReplaceSupport()
{
    QFETCH(QByteArray, kind);
    QFETCH(int, renameError);

    const QByteArray source = join(m_source, "item");
    if (kind == "file") {
        QVERIFY(writeFile(source, "content"));
    } else if (kind == "folder") {
        QCOMPARE(mkdir(source.constData(), 0750), 0);
        QVERIFY(writeFile(join(source, "inner"), "content"));
    } else {
        QCOMPARE(symlink("somewhere", source.constData()), 0);
    }
    const QStringList before = snapshot(source);
    CopyOptions options;
    options.testHook = [&](CopyStep step, const QByteArray &) { return step == CopyStep::Rename ? renameError : 0; };

    const CopyResult result = copyItem(source, m_target, "dest", options);
    QVERIFY2(result.ok, qPrintable(result.reason.english()));
    QCOMPARE(entries(m_target), QList<QByteArray>{"dest"});
    QCOMPARE(snapshot(join(m_target, "dest")), before);
}

void TestFileOperations::failedCopyLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("item");    // what is copied, below the source folder
    QTest::addColumn<QString>("fault");      // what goes wrong
    QTest::addColumn<QByteArray>("faultAt"); // the source path (below the source folder) it hits
    QTest::addColumn<int>("expectedError");

    QTest::newRow("disk full at the first write") << "tree"_ba << u"full:1"_s << "tree/sub/big.bin"_ba << ENOSPC;
    // The number after the colon says which write to the file fails, so here two succeed first and
    // a partly written file has to be cleared away.
    QTest::newRow("disk full partway through a file") << "tree"_ba << u"full:3"_s << "tree/sub/big.bin"_ba << ENOSPC;
    QTest::newRow("disk full, single file") << "single.bin"_ba << u"full:2"_s << "single.bin"_ba << ENOSPC;
    QTest::newRow("entry unreadable") << "tree"_ba << u"unreadable"_s << "tree/sub/deeper/c.txt"_ba << EACCES;
    QTest::newRow("entry vanishes") << "tree"_ba << u"vanish"_s << "tree/sub/deeper/c.txt"_ba << ENOENT;
    // The copy has already seen a regular file when the FIFO takes its place. The open must not
    // wait for a writer, and the expected error is EAGAIN.
    QTest::newRow("file becomes a FIFO before it is opened") << "tree"_ba << u"fifo"_s << "tree/a.txt"_ba << EAGAIN;
    QTest::newRow("rename fails") << "tree"_ba << u"rename"_s << "tree"_ba << EIO;
    QTest::newRow("cancelled") << "tree"_ba << u"cancel"_s << "tree/sub/deeper/c.txt"_ba << ECANCELED;
    QTest::newRow("source missing") << "missing"_ba << u"none"_s << "missing"_ba << ENOENT;
}

void TestFileOperations::failedCopyLeavesNothing()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, fault);
    QFETCH(QByteArray, faultAt);
    QFETCH(int, expectedError);

    const QByteArray tree = join(m_source, "tree");
    QCOMPARE(mkdir(tree.constData(), 0755), 0);
    QVERIFY(writeFile(join(tree, "a.txt"), "alpha"));
    QCOMPARE(mkdir(join(tree, "sub").constData(), 0755), 0);
    QVERIFY(writeFile(join(tree, "sub/big.bin"), randomBytes(20 << 20)));
    QCOMPARE(mkdir(join(tree, "sub/deeper").constData(), 0555), 0);
    QVERIFY(writeFile(join(tree, "sub/deeper/c.txt"), "gamma"));
    QVERIFY(writeFile(join(m_source, "single.bin"), randomBytes(1 << 20)));

    const QByteArray faultPath = join(m_source, faultAt);
    std::atomic<bool> cancel{false};
    // Counted on the worker thread and read here after finishesInTime has joined it, so it needs
    // no atomic type.
    int writes = 0;
    CopyOptions options;
    options.cancel = &cancel;
    options.testHook = [&](CopyStep step, const QByteArray &path) -> int {
        // Faults strike at one path alone; the other items go through untouched and so are already
        // copied or still to come when the error arises.
        if (path != faultPath)
            return 0;
        // The increment stands after the step test, so just data writes are counted. For "full:3"
        // the text from position 5 is "3": writes 1 and 2 pass and the third answers ENOSPC.
        if (fault.startsWith("full:"_L1) && step == CopyStep::WriteData && ++writes == fault.mid(5).toInt())
            return ENOSPC;
        if (fault == "unreadable"_L1 && step == CopyStep::Item)
            return EACCES;
        // Falls through to return 0, so the copy goes on and meets the missing entry by itself.
        if (fault == "vanish"_L1 && step == CopyStep::Item)
            unlink(path.constData());
        if (fault == "fifo"_L1 && step == CopyStep::OpenSource) {
            unlink(path.constData());
            mkfifo(path.constData(), 0644);
        }
        if (fault == "rename"_L1 && step == CopyStep::Rename)
            return EIO;
        // Sets the flag without an error, so ECANCELED can come just from the copy noticing the
        // flag.
        if (fault == "cancel"_L1 && step == CopyStep::Item)
            cancel = true;
        return 0;
    };

    CopyResult result;
    QVERIFY2(finishesInTime([&] { result = copyItem(join(m_source, item), m_target, "dest", options); }, {faultPath}),
             "the copy hung");
    // If fewer writes took place than the fault waits for, it was never raised and a successful
    // copy is correct.
    if (result.ok && fault.startsWith("full:"_L1) && writes < fault.mid(5).toInt())
        QSKIP("the file system cloned the file in one step");
    QVERIFY(!result.ok);
    QCOMPARE(result.error, expectedError);
    QCOMPARE(entries(m_target), QList<QByteArray>());
    // For these errors the message is fixed: the system's text and the path that failed, not the
    // top item. The others need to mention either path.
    if (expectedError == ENOSPC || expectedError == EACCES || expectedError == ENOENT)
        QCOMPARE(result.reason.english(), errorText(expectedError) + " while copying "_L1 + displayPath(faultPath));
    else
        QVERIFY2(result.reason.english().contains(displayPath(faultPath)) ||
                     result.reason.english().contains(displayPath(join(m_source, item))),
                 qPrintable(result.reason.english()));
}

void TestFileOperations::refusesCopyIntoItself()
{
    const QByteArray tree = join(m_source, "tree");
    QCOMPARE(mkdir(tree.constData(), 0755), 0);
    QVERIFY(writeFile(join(tree, "file"), "x"));
    const QByteArray inside = join(tree, "inside");
    QCOMPARE(mkdir(inside.constData(), 0755), 0);

    // Without a refusal the walk would come upon its own copy inside the tree and copy it again,
    // without end. The empty folder afterwards shows that nothing was started.
    const CopyResult result = copyItem(tree, inside, "copy");
    QVERIFY(!result.ok);
    QCOMPARE(result.error, EINVAL);
    QCOMPARE(entries(inside), QList<QByteArray>());
}

void TestFileOperations::refusesNamesThatAreNotOneComponent()
{
    QVERIFY(writeFile(join(m_source, "file"), "x"));
    // The last name has a NUL inside; passed on as a C string it would shrink to "a" and name a
    // different item.
    for (const QByteArray &name : {"a/b"_ba, ".."_ba, "."_ba, QByteArray(), QByteArray("a\0b", 3)}) {
        const CopyResult result = copyItem(join(m_source, "file"), m_target, name);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, EINVAL);
        QString error;
        const int folder = open(m_source.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(!removeItem(folder, name, &error));
        close(folder);
        QVERIFY(!error.isEmpty());
    }
    // The source is checked as well: its last component is dot-dot, which names the parent folder
    // and not an entry.
    QVERIFY(!copyItem(m_source + "/..", m_target, "x").ok);
    // This names the real root of the running system, so the refusal has to come from the path
    // itself, before anything is opened or removed.
    QVERIFY(!removeItem("/"_ba));
    QCOMPARE(entries(m_target), QList<QByteArray>());
    QCOMPARE(entries(m_source), QList<QByteArray>{"file"});
}

// Deeper than any path may be long and than a small descriptor limit allows.
void TestFileOperations::copiesAndRemovesDeepTree()
{
    // At two bytes for each "d/" the full path has about 6000 bytes, beyond the 4096 Linux
    // accepts, so the tree can be built and walked just step by step from open descriptors.
    constexpr int depth = 3000;
    int fd = open(m_source.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QCOMPARE(mkdirat(fd, "deep", 0755), 0);
    for (int level = 0; level < depth; ++level) {
        const int next = openat(fd, level == 0 ? "deep" : "d", O_PATH | O_DIRECTORY | O_CLOEXEC);
        // The parent is closed as soon as the child is open, so building the tree holds one or two
        // descriptors at a time.
        close(fd);
        fd = next;
        QVERIFY(fd >= 0);
        if (level == depth / 2)
            QCOMPARE(symlinkat("../..", fd, "up"), 0);
        // The innermost folder gets no child but the leaf file, which makes 3000 folders with
        // "deep" itself counted.
        if (level < depth - 1)
            QCOMPARE(mkdirat(fd, "d", 0755), 0);
    }
    const int leaf = openat(fd, "leaf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QCOMPARE(write(leaf, "bottom", 6), ssize_t(6));
    close(leaf);
    close(fd);

    struct rlimit original;
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &original), 0);
    struct rlimit small = original;
    // 256 descriptors cannot cover 3000 levels, so code that keeps one open per level fails. The
    // minimum leaves an already lower limit as it is.
    small.rlim_cur = std::min<rlim_t>(original.rlim_cur, 256);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &small), 0);
    const int descriptors = openDescriptorCount();

    // A failure at the bottom takes the whole partial tree away.
    CopyOptions failing;
    failing.testHook = [](CopyStep step, const QByteArray &path) {
        return step == CopyStep::WriteData && path.endsWith("/leaf") ? ENOSPC : 0;
    };
    const CopyResult failed = copyItem(join(m_source, "deep"), m_target, "copy", failing);
    // Uses the same name as the failed copy, so leftovers from that attempt would get in the way
    // or appear in the listing. Results are just collected here and checked once the limit is
    // restored.
    const CopyResult result = copyItem(join(m_source, "deep"), m_target, "copy");
    const QList<QByteArray> afterCopy = entries(m_target);

    int levels = 0;
    QByteArray leafContent;
    QByteArray upTarget;
    fd = open(join(m_target, "copy").constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0) {
        ++levels;
        char buffer[64];
        const ssize_t n = readlinkat(fd, "up", buffer, sizeof buffer);
        if (n > 0)
            upTarget = QByteArray(buffer, n);
        // Failing to open a further "d" marks the bottom, where the leaf is read; the loop then
        // ends because next is negative.
        const int next = openat(fd, "d", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int file = openat(fd, "leaf", O_RDONLY | O_CLOEXEC);
            char content[16];
            const ssize_t length = file >= 0 ? read(file, content, sizeof content) : -1;
            leafContent = length > 0 ? QByteArray(content, length) : QByteArray();
            if (file >= 0)
                close(file);
        }
        close(fd);
        fd = next;
    }

    QString copyRemoval;
    QString sourceRemoval;
    const bool copyRemoved = removeItem(join(m_target, "copy"), &copyRemoval);
    const bool sourceRemoved = removeItem(join(m_source, "deep"), &sourceRemoval);
    const int descriptorsAfter = openDescriptorCount();
    setrlimit(RLIMIT_NOFILE, &original);

    QVERIFY(!failed.ok);
    QCOMPARE(failed.error, ENOSPC);
    QVERIFY2(result.ok, qPrintable(result.reason.english()));
    QCOMPARE(afterCopy, QList<QByteArray>{"copy"});
    QCOMPARE(levels, depth);
    QCOMPARE(leafContent, "bottom"_ba);
    QCOMPARE(upTarget, "../.."_ba);
    QVERIFY2(copyRemoved, qPrintable(copyRemoval));
    QVERIFY2(sourceRemoved, qPrintable(sourceRemoval));
    QCOMPARE(entries(m_target), QList<QByteArray>());
    QCOMPARE(entries(m_source), QList<QByteArray>());
    // Equal counts before and after mean that the failed copy, the good copy and both removals
    // closed all they opened.
    QCOMPARE(descriptorsAfter, descriptors);
}

void TestFileOperations::removesWithoutFollowingLinks_data()
{
    QTest::addColumn<QString>("form");

    QTest::newRow("link by path") << u"path"_s;
    QTest::newRow("link by path with trailing slash") << u"slash"_s;
    QTest::newRow("link by folder descriptor") << u"descriptor"_s;
    QTest::newRow("link inside a tree") << u"tree"_s;
    QTest::newRow("tree with closed folders and a link") << u"closed"_s;
}

void TestFileOperations::removesWithoutFollowingLinks()
{
    QFETCH(QString, form);

    // The links to be removed point here, outside the source folder. The snapshot at the end shows
    // whether a removal went through one of them.
    const QByteArray keep = join(m_root, "keep");
    QCOMPARE(mkdir(keep.constData(), 0755), 0);
    QVERIFY(writeFile(join(keep, "file"), "kept"));
    QCOMPARE(mkdir(join(keep, "sub").constData(), 0755), 0);
    QVERIFY(writeFile(join(keep, "sub/x"), "kept too"));
    const QStringList before = snapshot(keep);

    QByteArray item = join(m_source, "item");
    if (form == "tree"_L1 || form == "closed"_L1) {
        QCOMPARE(mkdir(item.constData(), 0755), 0);
        QVERIFY(writeFile(join(item, "f"), "gone"));
        QCOMPARE(symlink(keep.constData(), join(item, "inner-link").constData()), 0);
        if (form == "closed"_L1) {
            QCOMPARE(mkdir(join(item, "closed").constData(), 0755), 0);
            QVERIFY(writeFile(join(item, "closed/f"), "gone", 0));
            QCOMPARE(chmod(join(item, "closed").constData(), 0), 0);
            // The outer folder loses its write permission last, once its entries are in place. The
            // removal then has to deal with a read-only folder holding one with no permissions at
            // all.
            QCOMPARE(chmod(item.constData(), 0555), 0);
        }
    } else {
        QCOMPARE(symlink(keep.constData(), item.constData()), 0);
    }

    // What the removal reports as freed is what a walk measures beforehand.
    const quint64 size = summarizeTree(item).bytes;
    QString error;
    bool removed;
    // Starts with all bits set, so a removal that reports nothing cannot pass for one that freed 0
    // bytes.
    quint64 freed = ~quint64(0);
    if (form == "descriptor"_L1) {
        const int folder = open(m_source.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        removed = removeItem(folder, "item", &error, &freed);
        close(folder);
    } else {
        // With a trailing slash the kernel would resolve the link to the folder behind it, so
        // removeItem has to strip the slash and still remove the link.
        removed = removeItem(form == "slash"_L1 ? item + '/' : item, &error, &freed);
    }
    QVERIFY2(removed, qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(freed, size);
    QCOMPARE(entries(m_source), QList<QByteArray>());
    QCOMPARE(snapshot(keep), before);
}

void TestFileOperations::removeReportsMissingItem()
{
    QString error;
    QVERIFY(!removeItem(join(m_source, "missing"), &error));
    QCOMPARE(error, errorText(ENOENT) + " while removing "_L1 + displayPath(join(m_source, "missing")));
}

void TestFileOperations::removesLeftoverPartials()
{
    const QByteArray partialFile = QByteArray(partialCopyPrefix()) + "0123456789abcdef";
    const QByteArray partialTree = uniqueTemporaryName();
    QVERIFY(partialTree.startsWith(partialCopyPrefix()));
    // Two calls in a row must give different names, as two copies may be under way in the same
    // folder.
    QVERIFY(partialTree != uniqueTemporaryName());
    QVERIFY(writeFile(join(m_target, partialFile), "half"));
    QCOMPARE(mkdir(join(m_target, partialTree).constData(), 0755), 0);
    QCOMPARE(mkdir(join(m_target, partialTree + "/sub").constData(), 0755), 0);
    QVERIFY(writeFile(join(m_target, partialTree + "/sub/f"), "half"));
    // A file can be deleted just from a writable folder, so the clean-up has to open this one up
    // first unless it runs with privilege.
    QCOMPARE(chmod(join(m_target, partialTree + "/sub").constData(), 0555), 0);
    // These resemble temporary names but do not begin with the prefix; one has it in the middle.
    // They are listed in byte order, so the list can be compared with entries directly.
    const QList<QByteArray> kept = {".ashvault-partialx", "2021-03-07_09.05.02__.ashvault-partial-x", "keep.txt"};
    for (const QByteArray &name : kept)
        QVERIFY(writeFile(join(m_target, name), "keep"));

    // The tree counts as one item, whatever it holds, so the file and the tree make 2.
    QCOMPARE(removeLeftoverPartials(m_target), 2);
    QCOMPARE(entries(m_target), kept);
    QCOMPARE(removeLeftoverPartials(m_target), 0);
    // A folder that does not exist gives 0 and not an error value.
    QCOMPARE(removeLeftoverPartials(join(m_target, "missing")), 0);
}

void TestFileOperations::statItemSeesChanges()
{
    const QByteArray file = join(m_source, "growing");
    QVERIFY(writeFile(file, "start"));
    const std::optional<ItemStat> first = statItem(file);
    QVERIFY(first.has_value());
    QCOMPARE(first->type, ItemStat::Type::File);
    QCOMPARE(first->size, quint64(5));
    QCOMPARE(statItem(file), first);

    // Reading it, as a copy does, may change its access time but is no change.
    QVERIFY(setTimes(file, 0, first->modificationTimeNs));
    // Taken after setTimes, which alters the item itself. The access time now lies before the
    // modification time, so even a file system mounted with relatime updates it on the next read.
    const std::optional<ItemStat> unchanged = statItem(file);
    char buffer[8];
    // Opened without O_NOATIME, unlike in openQuietly, because the access time is meant to move
    // here.
    const int reader = open(file.constData(), O_RDONLY | O_CLOEXEC);
    QCOMPARE(read(reader, buffer, sizeof buffer), ssize_t(5));
    close(reader);
    QCOMPARE(statItem(file), unchanged);
    const std::optional<ItemStat> before = unchanged;

    const int fd = open(file.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    QCOMPARE(write(fd, "more", 4), ssize_t(4));
    close(fd);
    const std::optional<ItemStat> grown = statItem(file);
    QVERIFY(grown.has_value());
    QVERIFY(*grown != *before);
    QCOMPARE(grown->size, quint64(9));
    // Five bytes plus four make nine, in the same file: the inode tells growth from replacement.
    QCOMPARE(grown->inode, before->inode);

    QVERIFY(setTimes(file, 0, 1000000000000000007));
    QCOMPARE(statItem(file)->modificationTimeNs, qint64(1000000000000000007));

    QCOMPARE(symlink(m_source.constData(), join(m_source, "link").constData()), 0);
    // The link points to a folder but is reported as a link, so statItem does not follow it.
    QCOMPARE(statItem(join(m_source, "link"))->type, ItemStat::Type::Symlink);
    QCOMPARE(mkfifo(join(m_source, "fifo").constData(), 0600), 0);
    QCOMPARE(statItem(join(m_source, "fifo"))->type, ItemStat::Type::Fifo);
    QCOMPARE(statItem(m_source)->type, ItemStat::Type::Directory);
    const int folder = open(m_source.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // The form that takes a folder descriptor and a name must agree with the one that takes a
    // path.
    QCOMPARE(statItem(folder, "growing"), statItem(file));
    close(folder);
    QVERIFY(!statItem(join(m_source, "missing")).has_value());
}

void TestFileOperations::opensFoldersOnlyBeneathTheTop_data()
{
    QTest::addColumn<bool>("walk");       // as where the kernel has no openat2
    QTest::addColumn<QByteArray>("path"); // beneath "source", which holds "inside/" and the links below
    QTest::addColumn<int>("made");        // -1: refused as leaving the top
    for (const bool walk : {false, true}) {
        const char *way = walk ? "walk" : "openat2";
        QTest::addRow("%s: there", way) << walk << QByteArray("inside") << 0;
        // "inside" exists already, so just new and newer are made and the count is 2.
        QTest::addRow("%s: made", way) << walk << QByteArray("inside/new/newer") << 2;
        QTest::addRow("%s: absolute link out", way) << walk << QByteArray("out/new") << -1;
        // The link leads to the parent of the top, from where target could be reached; refusing
        // absolute links alone would miss this.
        QTest::addRow("%s: relative link out", way) << walk << QByteArray("up/target/new") << -1;
        QTest::addRow("%s: dot-dot", way) << walk << QByteArray("inside/../../target") << -1;
        QTest::addRow("%s: link through /proc", way) << walk << QByteArray("magic/new") << -1;
        // A link that stays beneath is followed where the kernel can tell; the walk follows none.
        QTest::addRow("%s: link within", way) << walk << QByteArray("within/new") << (walk ? -1 : 1);
    }
}

void TestFileOperations::opensFoldersOnlyBeneathTheTop()
{
    QFETCH(bool, walk);
    QFETCH(QByteArray, path);
    QFETCH(int, made);
    QCOMPARE(mkdir(join(m_source, "inside").constData(), 0755), 0);
    QCOMPARE(symlink(m_target.constData(), join(m_source, "out").constData()), 0);
    QCOMPARE(symlink("..", join(m_source, "up").constData()), 0);
    QCOMPARE(symlink("inside", join(m_source, "within").constData()), 0);
    QCOMPARE(symlink("/proc/self/cwd", join(m_source, "magic").constData()), 0);
    // /proc/self/cwd now leads to the target folder, so following that link would create "new"
    // there and the last check would find it.
    QCOMPARE(chdir(m_target.constData()), 0);
    setOpenFolderBeneathWalksForTesting(walk);
    // Runs on each way out, including a failed check, so the switch does not leak into other rows.
    // Leaving the target folder keeps the process from standing in a folder that cleanup deletes.
    const auto restore = qScopeGuard([] {
        setOpenFolderBeneathWalksForTesting(false);
        QCOMPARE(chdir("/"), 0);
    });
    const FileDescriptor top(open(m_source.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    int madeHere = -1;
    const FileDescriptor folder(openFolderBeneath(top.get(), path, true, &madeHere));
    // Saved at once, as later calls may overwrite errno.
    const int error = errno;
    if (made < 0) {
        QVERIFY(!folder.isOpen());
        // EXDEV is how openat2 reports a path that leaves the top; ELOOP comes from meeting a link
        // that may not be followed. Which one appears depends on the way used, so both count as a
        // refusal.
        QVERIFY2(error == EXDEV || error == ELOOP, strerror(error));
        // The variable started at -1, so 0 shows that the count is filled in on failure too and
        // that no folder was made before the refusal.
        QCOMPARE(madeHere, 0);
    } else {
        QVERIFY2(folder.isOpen(), strerror(error));
        QCOMPARE(madeHere, made);
        // Comparing inodes proves that the descriptor refers to the folder at the requested path
        // and not to one of its parents.
        QCOMPARE(statItem(folder.get(), ".")->inode, statItem(join(m_source, path))->inode);
    }
    // Nothing was made off the top.
    QCOMPARE(entries(m_target), QList<QByteArray>());
}

ASHVAULT_TEST_MAIN(TestFileOperations)
#include "tst_fileoperations.moc"
