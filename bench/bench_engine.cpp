// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Engine, store and copy costs, each beside an anchor measured in the same run, with
// the ratio: folder size against du, the start-up pass against cp -a, a pass over an
// unchanged Trash against a plain listing of it, trimming against one walk and rm -rf,
// copies against cp -a --reflink=auto, restoring many small backups against cp -a and
// one sync, the settings store's write against a plain
// write of the same bytes, the running app's memory with and without records, and with
// the help's web view available (never opened) against none, and once opened; and what
// it weighs on the rest of the desktop: the main thread's stall and the inotify watches
// when a large tree reaches the Trash against one walk of it, the log lines of a pass
// against the new items, and the pass's flush beside another program writing to the disk.
//
// Every case runs in a child process of its own (a fresh home, a fresh heap), so a
// case that takes too long is stopped without stopping the others.
//   ashvault_bench                 all cases
//   ashvault_bench CASE [ARG]      one case: size, startup N, startup-journalled N, disks N,
//                                  unchanged, trim, copy, clone, restore, store, memory,
//                                  webview, watch, log, flush
#include "testsupport.h"

#include <e2e/virtualdisplay.h>

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filesystem.h>
#include <platform/directoryobserver.h>
#include <platform/notificationcenter.h>
#include <platform/propertylist.h>
#include <platform/standardfolders.h>
#include <platform/userdefaults.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {
double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The best of a few runs: the machine is shared, the minimum is the least disturbed.
double best(int runs, const std::function<void()> &work)
{
    double result = 1e9;
    for (int i = 0; i < runs; ++i)
        result = std::min(result, seconds(work));
    return result;
}

// Runs a tool to its end; its exit code, or -1 when it could not run.
int runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(output ? QProcess::MergedChannels : QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitCode();
}

void touch(const QByteArray &path, qint64 size = 0)
{
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (size > 0 && ftruncate(fd, size) != 0)
        std::perror("ftruncate");
    close(fd);
}

void writeBytes(const QByteArray &path, const QByteArray &bytes, off_t offset = 0, bool create = true)
{
    const int fd = open(path.constData(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0), 0644);
    if (fd < 0 || pwrite(fd, bytes.constData(), size_t(bytes.size()), offset) != bytes.size())
        std::perror(path.constData());
    close(fd);
}

void report(const char *name, double measured, const char *anchor, double anchored)
{
    std::printf("%-52s %9.3f s   %-36s %9.3f s   ratio %6.2f\n", name, measured, anchor, anchored, measured / anchored);
    std::fflush(stdout);
}

void note(const QString &text)
{
    std::printf("    %s\n", qPrintable(text));
    std::fflush(stdout);
}

QString mebibytes(quint64 bytes) { return QString::number(double(bytes) / 1048576.0, 'f', 1) + " MiB"; }

// Bounds the cases that may run for minutes with the code of the day.
int limitSeconds()
{
    const int configured = qEnvironmentVariableIntValue("ASHVAULT_BENCH_LIMIT");
    return configured > 0 ? configured : 300;
}

// Runs the event loop until the flag is set or the time is up, sleeping between events:
// a loop that polls would take a core from the work it waits for.
bool waitFor(const std::atomic<bool> &flag, qint64 limitMs)
{
    QTimer tick;
    tick.start(50);
    QElapsedTimer timer;
    timer.start();
    while (!flag && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return flag;
}

// Starts the engine the way the application does and waits for its first pass to end.
struct EngineSession
{
    EngineSession()
    {
        registerEngineDefaults();
        new Lumakit;
        StandardFolders::ensureTrashFolders();
    }
};

// ---- cases

void benchDirectorySize()
{
    const QByteArray root = QFile::encodeName(QDir::homePath()) + "/tree";
    // 100,000 files in 5,000 folders.
    QDir().mkpath(QFile::decodeName(root));
    for (int d = 0; d < 5000; ++d) {
        const QByteArray folder = root + "/d" + QByteArray::number(d);
        mkdir(folder.constData(), 0755);
        for (int f = 0; f < 20; ++f)
            touch(folder + "/f" + QByteArray::number(f), 100 + f);
    }
    directorySize(QFile::decodeName(root)); // warm the cache for both
    const double ours = best(3, [&] { directorySize(QFile::decodeName(root)); });
    const double du = best(3, [&] { runTool("du", {"-s", "--apparent-size", "-B1", QFile::decodeName(root)}); });
    report("folder size, 100,000 files in 5,000 folders", ours, "du -s --apparent-size -B1", du);
}

// Starts the engine with backup on and reports its first pass, over `count` items,
// beside the anchor.
void timeStartupPass(const QByteArray &name, int count, const char *anchorName, double anchor)
{
    setDefaultInt(kBackupStatusKey, 1);
    std::atomic<bool> ended{false};
    QElapsedTimer timer;
    timer.start();
    Ashvault engine(nullptr, false);
    // The pass's end, not the first of the announcements its batches make on the way.
    QObject::connect(&engine, &Ashvault::passEnded, &engine, [&] { ended = true; });
    waitFor(ended, qint64(limitSeconds()) * 1000);
    const double ours = double(timer.nsecsElapsed()) / 1e9;
    if (!ended) {
        std::printf("%-52s > %7d s   (%lld of %d recorded; stopped)\n", name.constData(), limitSeconds(),
                    qint64(BackupRecords::backups().size()), count);
        std::fflush(stdout);
        _exit(0); // the pass still runs on the engine: leave without tearing it down
    }
    report(name.constData(), ours, anchorName, anchor);
    if (BackupRecords::backups().size() != count)
        note(QStringLiteral("recorded %1 of %2").arg(BackupRecords::backups().size()).arg(count));
}

// The pass that starts with the engine, over `count` one-byte files, against cp -a of
// the same Trash folder.
void benchStartupPass(int count)
{
    EngineSession session;
    const QByteArray trash = QFile::encodeName(StandardFolders::trashFilesFolder());
    for (int i = 0; i < count; ++i)
        writeBytes(trash + "/item " + QByteArray::number(i) + ".txt", "x");
    QThread::msleep(1200); // older than the pass's settle time
    sync();

    const QString scratch = QDir::homePath() + "/cp-anchor";
    const double cp = seconds([&] { runTool("cp", {"-a", StandardFolders::trashFilesFolder(), scratch}); });
    sync();

    timeStartupPass(QByteArray("start-up pass, ") + QLocale::c().toString(count).toLatin1() + " one-byte files", count,
                    "cp -a of the Trash folder", cp);
}

// Makes an ext4 image of `size` ("256M", with `mkfsOptions`) and loop-mounts it at `top`,
// in a mount namespace of this process's own: other programs of the user must not see
// it. Empty once mounted, else why not.
QString mountOwnExt4(const QString &image, const QString &top, const QString &size, const QStringList &mkfsOptions = {})
{
    if (geteuid() != 0)
        return QStringLiteral("mounting a disk needs root");
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("no mount namespace of its own here");
    QDir().mkpath(top);
    QByteArray output;
    if (runTool("truncate", {"-s", size, image}) != 0 ||
        runTool("/sbin/mkfs.ext4", QStringList{"-q", "-F"} + mkfsOptions + QStringList{image}, &output) != 0 ||
        runTool("mount", {"-o", "loop", image, top}, &output) != 0)
        return QString::fromLocal8Bit(output).trimmed();
    return {};
}

// The start-up pass with the home, and so the backup folder, on an ext4 with its journal, as
// a desktop's disk is made (this machine's own may have none, where each copy is synced on
// its own): `startup N` again, in a loop-mounted disk of this process's own mount namespace.
void benchStartupOnJournalledDisk(int count, const QString &program)
{
    const QString top = QDir::homePath() + "/journalled";
    // An inode for each item, its backup and the anchor's copy.
    const QString inodes = QString::number(qint64(count) * 4 + 10000);
    if (const QString refused = mountOwnExt4(QDir::homePath() + "/journalled.img", top, "4G", {"-N", inodes});
        !refused.isEmpty()) {
        note(QStringLiteral("journalled disk skipped: %1").arg(refused));
        return;
    }
    const auto unmount = qScopeGuard([&] { runTool("umount", {"-l", top}); });
    note(QStringLiteral("on a loop-mounted ext4 with its journal:"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    child.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASHVAULT_TEST_TMPDIR"), top);
    child.setProcessEnvironment(environment);
    child.start(program, {QStringLiteral("startup"), QString::number(count)});
    child.waitForFinished(-1);
}

// The start-up pass over two Trashes, the home one and a second disk's (loop-mounted
// ext4), `count` one-byte files in all, against cp -a of both Trash folders.
void benchTwoTrashes(int count)
{
    const QString top = QDir::homePath() + "/disk2";
    if (const QString refused = mountOwnExt4(QDir::homePath() + "/disk2.img", top, "256M"); !refused.isEmpty()) {
        note(QStringLiteral("two Trashes skipped: %1").arg(refused));
        return;
    }
    const auto unmount = qScopeGuard([&] { runTool("umount", {"-l", top}); });
    EngineSession session;
    const QByteArray homeTrash = QFile::encodeName(StandardFolders::trashFilesFolder());
    const QByteArray diskTrash = QFile::encodeName(top) + "/.Trash-" + QByteArray::number(getuid()) + "/files";
    QDir().mkpath(QFile::decodeName(diskTrash));
    for (int i = 0; i < count; ++i)
        writeBytes((i % 2 ? diskTrash : homeTrash) + "/item " + QByteArray::number(i) + ".txt", "x");
    QThread::msleep(1200); // older than the pass's settle time
    sync();
    const QString scratch = QDir::homePath() + "/cp-anchor";
    const double cp = seconds([&] {
        runTool("cp", {"-a", QFile::decodeName(homeTrash), scratch + "-home"});
        runTool("cp", {"-a", QFile::decodeName(diskTrash), scratch + "-disk"});
    });
    sync();

    timeStartupPass("start-up pass, two Trashes, " + QLocale::c().toString(count).toLatin1() + " files", count,
                    "cp -a of both Trash folders", cp);
}

void benchUnchangedPass()
{
    EngineSession session;
    setDefaultInt(kBackupStatusKey, 0);
    Ashvault engine(nullptr, false);
    engine.settleSeconds = 0;
    setDefaultInt(kBackupStatusKey, 1);

    const QByteArray trash = QFile::encodeName(StandardFolders::trashFilesFolder());
    QStringList names;
    for (int i = 0; i < 10000; ++i) {
        const QByteArray name = "item " + QByteArray::number(i) + ".txt";
        touch(trash + "/" + name, 10);
        struct timespec times[2] = {{1615107902, 0}, {1615107902, 0}};
        utimensat(AT_FDCWD, (trash + "/" + name).constData(), times, 0);
        names << Ashvault::backupDatePart(QDateTime::fromSecsSinceEpoch(1615107902)) + "__" + QString::fromUtf8(name);
    }
    BackupRecords::update([&](QStringList &backups, QVariantMap &dates) {
        backups = names;
        for (const QString &name : names)
            dates.insert(name, QDateTime::currentDateTimeUtc());
    });
    auto pass = [&] {
        std::atomic<bool> ended{false};
        const auto connection = QObject::connect(&engine, &Ashvault::passEnded, &engine, [&] { ended = true; });
        engine.backupTrash();
        waitFor(ended, qint64(limitSeconds()) * 1000);
        QObject::disconnect(connection);
    };
    pass();
    const double ours = best(3, pass);
    const double find = best(3, [&] {
        runTool("find", {StandardFolders::trashFilesFolder(), "-maxdepth", "1", "-printf", "%T@ %f\\n"});
    });
    report("pass over an unchanged Trash of 10,000 items", ours, "find TRASH -maxdepth 1 -printf", find);
}

void makeBackupLike(const QByteArray &path)
{
    mkdir(path.constData(), 0755);
    for (int f = 0; f < 10; ++f)
        touch(path + "/f" + QByteArray::number(f), f == 0 ? kBytesPerMebibyte : 10);
}

void benchTrimming()
{
    EngineSession session;
    setDefaultInt(kBackupStatusKey, 0);
    Ashvault engine(nullptr, false);

    const QByteArray folder = QFile::encodeName(lw->suppURL().toLocalFile());
    QStringList names;
    for (int i = 0; i < 2000; ++i) {
        const QString name = QString("2021-03-07_09.05.02__backup %1").arg(i, 4, 10, QChar('0'));
        makeBackupLike(folder + "/" + name.toUtf8()); // a small tree each: a real walk
        names << name;
    }
    BackupRecords::update([&](QStringList &backups, QVariantMap &dates) {
        backups = names;
        dates.clear();
        for (const QString &name : names)
            dates.insert(name, QDateTime::currentDateTimeUtc());
    });
    const qint64 total = fileOrDirectorySize(lw->suppURL());
    setDefaultInt(kTrimBackupsThresholdKey, total / kBytesPerMebibyte / 2);
    setDefaultInt(kDeleteOldEnabledKey, 0);
    const double walk = best(3, [&] { fileOrDirectorySize(lw->suppURL()); });
    // Deleting is most of trimming's work: the same 1,000 backups removed by rm.
    const QByteArray scratch = QFile::encodeName(QDir::homePath()) + "/scratch";
    mkdir(scratch.constData(), 0755);
    QStringList doomed;
    for (int i = 0; i < 1000; ++i) {
        const QByteArray path = scratch + "/backup " + QByteArray::number(i);
        makeBackupLike(path);
        doomed << QFile::decodeName(path);
    }
    // Freshly made files cost more to delete while the journal still holds them: let both settle.
    sync();
    const double trim = seconds([&] { engine.trimBackups(); });
    const double rm = seconds([&] { runTool("rm", QStringList{"-rf"} + doomed); });
    report("trimming 1,000 of 2,000 backups", trim, "one walk of the folder + rm -rf", walk + rm);
    note(QStringLiteral("trimmed %1 of 2,000; one walk %2 s, rm -rf of 1,000 such backups %3 s")
             .arg(2000 - BackupRecords::backups().size())
             .arg(walk, 0, 'f', 3)
             .arg(rm, 0, 'f', 3));
}

// Removing 1,000 backup-like trees: removeItem against rm -rf of the same trees.
void benchRemoval()
{
    const QByteArray root = QFile::encodeName(QDir::homePath());
    QStringList ours;
    QStringList theirs;
    for (int i = 0; i < 1000; ++i) {
        makeBackupLike(root + "/a" + QByteArray::number(i));
        makeBackupLike(root + "/b" + QByteArray::number(i));
    }
    sync();
    const double removal = seconds([&] {
        for (int i = 0; i < 1000; ++i)
            removeItem(root + "/a" + QByteArray::number(i));
    });
    QStringList doomed;
    for (int i = 0; i < 1000; ++i)
        doomed << QFile::decodeName(root + "/b" + QByteArray::number(i));
    const double rm = seconds([&] { runTool("rm", QStringList{"-rf"} + doomed); });
    report("removeItem of 1,000 backups (11 entries each)", removal, "rm -rf of the same", rm);
}

// A mixed tree of about 1 GiB: a few large files, many small ones in folders, a sparse
// file, some links.
quint64 makeMixedTree(const QByteArray &root, int largeFiles, qint64 largeSize, int smallFiles)
{
    mkdir(root.constData(), 0755);
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(20210307);
    random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
    quint64 data = 0;
    for (int i = 0; i < largeFiles; ++i) {
        const QByteArray path = root + "/large " + QByteArray::number(i) + ".bin";
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (qint64 written = 0; written < largeSize; written += block.size()) {
            block[0] = char(written >> 20); // no two blocks alike
            block[1] = char(i);
            if (write(fd, block.constData(), size_t(block.size())) != block.size())
                std::perror("write");
        }
        close(fd);
        data += quint64(largeSize);
    }
    for (int i = 0; i < smallFiles; ++i) {
        const QByteArray folder = root + "/folder " + QByteArray::number(i / 100);
        if (i % 100 == 0)
            mkdir(folder.constData(), 0755);
        const int size = 1 + int(random.bounded(16384));
        writeBytes(folder + "/small " + QByteArray::number(i),
                   block.mid(int(random.bounded(block.size() - size)), size));
        data += quint64(size);
    }
    // 1 GiB long, 64 MiB of it data.
    const QByteArray sparse = root + "/sparse.img";
    touch(sparse, qint64(1) << 30);
    for (int i = 0; i < 4; ++i)
        for (int m = 0; m < 16; ++m)
            writeBytes(sparse, block, off_t(i) * (256 << 20) + off_t(m) * (1 << 20), false);
    data += 64u << 20;
    for (int i = 0; i < 10; ++i)
        symlink("large 0.bin", (root + "/link " + QByteArray::number(i)).constData());
    return data;
}

quint64 allocatedBytes(const QByteArray &path)
{
    struct stat st = {};
    return lstat(path.constData(), &st) == 0 ? quint64(st.st_blocks) * 512 : 0;
}

// Copies `tree` into `into` both ways, alternating which goes first; best of `rounds`.
void compareCopies(const char *name, const QByteArray &tree, const QByteArray &into, int rounds,
                   std::function<void(const QByteArray &ours, const QByteArray &theirs)> check = {})
{
    double ours = 1e9;
    double cp = 1e9;
    const QByteArray oursPath = into + "/ours";
    const QByteArray cpPath = into + "/cp";
    for (int round = 0; round < rounds; ++round) {
        removeItem(oursPath);
        removeItem(cpPath);
        sync();
        auto runOurs = [&] {
            sync();
            ours = std::min(ours, seconds([&] {
                                const CopyResult result = copyItem(tree, into, "ours");
                                if (!result.ok)
                                    note(QStringLiteral("copy failed: %1").arg(result.reason.english()));
                            }));
        };
        auto runCp = [&] {
            sync();
            cp = std::min(
                cp, seconds([&] {
                    runTool("cp", {"-a", "--reflink=auto", QFile::decodeName(tree), QFile::decodeName(cpPath)});
                }));
        };
        if (round % 2 == 0) {
            runOurs();
            runCp();
        } else {
            runCp();
            runOurs();
        }
    }
    report(name, ours, "cp -a --reflink=auto", cp);
    if (check)
        check(oursPath, cpPath);
    removeItem(oursPath);
    removeItem(cpPath);
}

void benchCopy()
{
    const QByteArray root = QFile::encodeName(QDir::homePath());
    const QByteArray tree = root + "/mixed";
    const quint64 data = makeMixedTree(tree, 3, qint64(280) << 20, 10000);
    sync();
    note(QStringLiteral("a tree of 3 files of 280 MiB, 10,000 small files in 100 folders, a sparse file "
                        "of 1 GiB with 64 MiB of data, 10 links: %1 of data")
             .arg(mebibytes(data)));
    compareCopies("copy of a 1 GiB mixed tree", tree, root, 4, [&](const QByteArray &ours, const QByteArray &cp) {
        const TreeSummary a = summarizeTree(ours);
        const TreeSummary b = summarizeTree(cp);
        note(QStringLiteral("entries %1 / %2, bytes %3 / %4, sparse file allocated %5 / %6")
                 .arg(a.entries)
                 .arg(b.entries)
                 .arg(a.bytes)
                 .arg(b.bytes)
                 .arg(mebibytes(allocatedBytes(ours + "/sparse.img")), mebibytes(allocatedBytes(cp + "/sparse.img"))));
    });
}

// Copies on a loop-mounted file system that clones: no data should be copied.
void benchCloneOn(const QString &type, const QString &mkfs)
{
    const QString image = QDir::homePath() + "/" + type + ".img";
    const QString mountPoint = QDir::homePath() + "/" + type + "-mount";
    QDir().mkpath(mountPoint);
    {
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(3) << 30)) {
            note(QStringLiteral("clone on %1 skipped: cannot make the image").arg(type));
            return;
        }
    }
    const auto removeImage = qScopeGuard([&] { QFile::remove(image); });
    QByteArray output;
    if (runTool(mkfs, {"-q", "-f", image}, &output) != 0) {
        note(QStringLiteral("clone on %1 skipped: %2 failed: %3")
                 .arg(type, mkfs, QString::fromLocal8Bit(output).trimmed()));
        return;
    }
    if (runTool("mount", {"-o", "loop", image, mountPoint}, &output) != 0) {
        note(QStringLiteral("clone on %1 skipped: mount is not permitted here: %2")
                 .arg(type, QString::fromLocal8Bit(output).trimmed()));
        return;
    }
    const auto unmount = qScopeGuard([&] {
        sync();
        if (runTool("umount", {mountPoint}) != 0)
            runTool("umount", {"-l", mountPoint});
    });
    const QByteArray root = QFile::encodeName(mountPoint);
    const QByteArray tree = root + "/item";
    const quint64 data = makeMixedTree(tree, 1, qint64(400) << 20, 1000);
    sync();
    auto freeBytes = [&] {
        struct statvfs fs = {};
        statvfs(root.constData(), &fs);
        return quint64(fs.f_bfree) * fs.f_frsize;
    };
    quint64 usedOurs = 0;
    quint64 usedCp = 0;
    {
        sync();
        const quint64 before = freeBytes();
        const double ours = seconds([&] { copyItem(tree, root, "ours"); });
        sync();
        usedOurs = before - std::min(before, freeBytes());
        const quint64 between = freeBytes();
        const double cp = seconds([&] {
            runTool("cp", {"-a", "--reflink=auto", QFile::decodeName(tree), QFile::decodeName(root + "/cp")});
        });
        sync();
        usedCp = between - std::min(between, freeBytes());
        const QByteArray name = "clone copy on " + type.toLatin1() + " (400 MiB file + 1,000 small)";
        report(name.constData(), ours, "cp -a --reflink=auto", cp);
    }
    note(QStringLiteral("%1 of data; space the copies took: ours %2, cp %3 (metadata and small files' blocks)")
             .arg(mebibytes(data), mebibytes(usedOurs), mebibytes(usedCp)));
}

void benchClone()
{
    if (geteuid() != 0) {
        note(QStringLiteral("clone cases skipped: mounting an image needs root"));
        return;
    }
    bool any = false;
    for (const auto &[type, tool] : {std::pair{QStringLiteral("btrfs"), QStringLiteral("mkfs.btrfs")},
                                     std::pair{QStringLiteral("xfs"), QStringLiteral("mkfs.xfs")}}) {
        const QString mkfs = QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin", "/usr/bin"});
        if (mkfs.isEmpty())
            continue;
        any = true;
        benchCloneOn(type, mkfs);
    }
    if (!any)
        note(QStringLiteral(
            "clone cases skipped: neither mkfs.btrfs (btrfs-progs) nor mkfs.xfs (xfsprogs) is installed"));
}

// The settings store with 100,000 records: its write against a plain write (temporary
// file, fsync, rename) of the same bytes, and the write after one log line.
void benchStore()
{
    constexpr int kRecords = 100000;
    const QString path = QDir::homePath() + "/store.plist";
    UserDefaults store(path);
    QVariantList names;
    QVariantMap dates;
    names.reserve(kRecords);
    const QDateTime made = QDateTime::fromSecsSinceEpoch(1615107902, Qt::UTC);
    for (int i = 0; i < kRecords; ++i) {
        const QString name = QStringLiteral("2021-03-07_09.05.02__Quarterly report %1.pdf").arg(i);
        names << name;
        dates.insert(name, made.addSecs(i));
    }
    for (int level = 0; level < 8; ++level)
        for (int slot = 0; slot < 10; ++slot)
            store.setObject(QStringLiteral("date: 2021-03-07 09:05:02 +0000 message: a line"),
                            QStringLiteral("lumakit_asl_lev%1_pos%2").arg(level).arg(slot));

    int round = 0;
    const double full = best(3, [&] {
        // A changed list each time, as a batch of new records makes it.
        names[0] = QStringLiteral("2021-03-07_09.05.02__first %1").arg(++round);
        store.setObject(names, kBackupsKey);
        store.setObject(dates, kBackupDatesKey);
        store.synchronize();
    });
    const QByteArray bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Temporary file, fsync, rename, beside the store's file.
    auto plainWrite = [&](const QByteArray &content, const char *name) {
        const QByteArray temporary = QFile::encodeName(path) + name + ".plain";
        const int fd = open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (write(fd, content.constData(), size_t(content.size())) != content.size() || fsync(fd) != 0)
            std::perror("write");
        close(fd);
        rename(temporary.constData(), (QFile::encodeName(path) + name + ".copy").constData());
    };
    const double plain = best(5, [&] { plainWrite(bytes, ""); });
    // The least a write costs that keeps a copy of its own beside the file: the bytes twice.
    const double twice = best(5, [&] {
        plainWrite(bytes, "");
        plainWrite(bytes, ".second");
    });
    const double line = best(3, [&] {
        store.setObject(QStringLiteral("date: 2021-03-07 09:05:02 +0000 message: %1").arg(++round),
                        QStringLiteral("lumakit_asl_lev5_pos3"));
        store.synchronize();
    });
    const double whole = best(3, [&] { propertyListXMLData(store.persistentDomain()); });
    note(QStringLiteral("settings file with %1 records: %2").arg(kRecords).arg(mebibytes(quint64(bytes.size()))));
    report("store: write of 100,000 records", full, "plain write+fsync of the same bytes", plain);
    report("store: write after one log line beside them", line, "plain write+fsync of the same bytes", plain);
    report("store: serialising the whole domain (as before)", whole, "plain write+fsync of the same bytes", plain);
    report("floor: two plain writes+fsync (a file and its copy)", twice, "plain write+fsync of the same bytes", plain);

    // The application's own store, where the engine's index keeps the records and the
    // store asks it for them at each write: one new record, then the write.
    registerEngineDefaults();
    if (!lw)
        new Lumakit;
    BackupRecords::update([&](QStringList &backups, QVariantMap &backupDates) {
        backups.clear();
        for (const QVariant &each : std::as_const(names))
            backups << each.toString();
        backupDates = dates;
    });
    UserDefaults *standard = UserDefaults::standardUserDefaults();
    standard->synchronize();
    const double indexed = best(5, [&] {
        BackupRecords::append(QStringLiteral("2021-03-07_09.05.02__new %1").arg(++round), made);
        standard->synchronize();
    });
    report("store: write of 100,000 records kept by the index", indexed, "plain write+fsync of the same bytes", plain);

    // The same with what the backup pass keeps beside each record: its identity, and for
    // most of them where the item was and when it was trashed.
    auto newRecord = [&](const QString &name, int i) {
        BackupRecords::NewRecord record;
        record.name = name;
        record.made = made.addSecs(i);
        record.identity = {quint64(i) * 4096, 1, 1700000000000000000 + i, quint64(900000 + i)};
        if (i % 4 != 0)
            record.origin = BackupRecords::Origin{
                "/home/user/Documents/Reports/Quarterly report " + QByteArray::number(i) + ".pdf", made.addSecs(-i)};
        return record;
    };
    BackupRecords::update([](QStringList &backups, QVariantMap &backupDates) {
        backups.clear();
        backupDates.clear();
    });
    QList<BackupRecords::NewRecord> records;
    for (qsizetype i = 0; i < names.size(); ++i)
        records << newRecord(names.at(i).toString(), int(i));
    BackupRecords::append(records);
    records.clear();
    standard->synchronize();
    const QByteArray withInfo = [&] {
        QFile file(standard->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const double plainWithInfo = best(5, [&] { plainWrite(withInfo, ".info"); });
    const double indexedWithInfo = best(5, [&] {
        ++round;
        BackupRecords::append({newRecord(QStringLiteral("2021-03-07_09.05.02__new %1").arg(round), round)});
        standard->synchronize();
    });
    note(QStringLiteral("settings file with %1 records and their information: %2")
             .arg(kRecords)
             .arg(mebibytes(quint64(withInfo.size()))));
    report("store: the same, each record with its information", indexedWithInfo, "plain write+fsync of the same bytes",
           plainWithInfo);

    // Readers while the records are written: the longest a read waits.
    std::atomic<bool> writing{true};
    names[0] = QStringLiteral("2021-03-07_09.05.02__first again");
    store.setObject(names, kBackupsKey);
    std::thread writer([&] {
        store.synchronize();
        writing = false;
    });
    qint64 longest = 0;
    int reads = 0;
    while (writing) {
        QElapsedTimer timer;
        timer.start();
        (void)store.integerForKey(kBackupStatusKey);
        store.setObject(reads, QStringLiteral("lumakit_asl_lev6_pos0"));
        longest = std::max(longest, timer.nsecsElapsed());
        ++reads;
    }
    writer.join();
    std::printf("%-52s %9.3f ms  (%d reads and writes while the records were written)\n",
                "store: longest read or write during that write", double(longest) / 1e6, reads);
    std::fflush(stdout);
}

// ---- memory of the running application

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// The real binary running in a home of its own with these settings (and these
// variables added to its environment); ended with the object.
class RunningApp final
{
public:
    RunningApp(const QVariantMap &settings, const QProcessEnvironment &extra = {})
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir().mkpath(config);
        QFile file(config + "/io.ashvault.Ashvault.plist");
        if (!file.open(QIODevice::WriteOnly) || file.write(propertyListXMLData(settings)) < 0)
            return;
        file.close();
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : extra.keys())
            m_environment.insert(name, extra.value(name));
        m_app.setProcessEnvironment(m_environment);
        m_app.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_app.setStandardErrorFile(QProcess::nullDevice());
        // As at login: in the background, no window open.
        m_app.start(buildDirectory() + "/bin/ashvault", {QStringLiteral("--background")});
        m_started = m_app.waitForStarted(10000);
    }
    ~RunningApp()
    {
        if (m_app.state() == QProcess::NotRunning)
            return;
        m_app.terminate();
        if (!m_app.waitForFinished(30000))
            m_app.kill();
    }
    RunningApp(const RunningApp &) = delete;
    RunningApp &operator=(const RunningApp &) = delete;

    bool started() const { return m_started; }
    qint64 pid() const { return m_app.processId(); }
    QProcessEnvironment environment() const { return m_environment; }

    // Waits until it idles (no CPU time used for a second) and answers its resident
    // memory in KiB.
    qint64 idleResidentKiB() const
    {
        if (!m_started)
            return -1;
        qint64 last = cpuTicks(pid());
        int quiet = 0;
        for (int i = 0; i < 240 && quiet < 4; ++i) {
            QThread::msleep(250);
            const qint64 now = cpuTicks(pid());
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
        return residentKiB(pid());
    }

private:
    TemporaryHome m_home;
    QProcess m_app;
    QProcessEnvironment m_environment;
    bool m_started = false;
};

// Starts the real binary in a home of its own with these settings, waits until it
// idles (no CPU time used for a second), and answers its resident memory in KiB.
qint64 idleMemory(const QVariantMap &settings, const QProcessEnvironment &extra = {})
{
    return RunningApp(settings, extra).idleResidentKiB();
}

void benchMemory()
{
    constexpr int kRecords = 100000;
    QVariantList names;
    QVariantMap dates;
    const QDateTime made = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kRecords; ++i) {
        const QString name = QStringLiteral("2021-03-07_09.05.02__Quarterly report %1.pdf").arg(i);
        names << name;
        dates.insert(name, made);
    }
    const QVariantMap base{{kBackupStatusKey, 1}, {QStringLiteral("FirstStart"), 1}};
    QVariantMap full = base;
    full.insert(kBackupsKey, names);
    full.insert(kBackupDatesKey, dates);
    // As the backup pass records them: each with its item's identity beside it.
    QVariantMap info;
    for (int i = 0; i < kRecords; ++i)
        info.insert(
            names.at(i).toString(),
            QVariantMap{{QStringLiteral("Identity"),
                         QStringLiteral("%1:1:%2:%3").arg(4096 + i).arg(1615107902000000000 + i).arg(9000000 + i)}});
    QVariantMap withInfo = full;
    withInfo.insert(kBackupInfoKey, info);
    // The median of three starts: where freed memory lands differs from start to start.
    const auto median = [](const QVariantMap &settings) {
        QList<qint64> sizes{idleMemory(settings), idleMemory(settings), idleMemory(settings)};
        std::sort(sizes.begin(), sizes.end());
        return sizes.at(1);
    };
    const qint64 none = median(base);
    const qint64 many = median(full);
    const qint64 manyWithInfo = median(withInfo);
    std::printf("%-52s %9.1f MB  %-36s %9.1f MB  ratio %6.2f\n", "memory: app idling with 100,000 recorded backups",
                double(many) / 1024.0, "idling with none", double(none) / 1024.0, double(many) / double(none));
    std::printf("%-52s %9.1f MB  %-36s %9.1f MB  ratio %6.2f\n", "memory: the same with each backup's identity",
                double(manyWithInfo) / 1024.0, "idling with none", double(none) / 1024.0,
                double(manyWithInfo) / double(none));
    std::fflush(stdout);
}

// ---- the help's web view: what it costs before and after the help is opened

bool mapsWebEngine(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The resident memory of the process's descendants (the web engine's helpers), in KiB.
qint64 descendantsResidentKiB(qint64 pid)
{
    QMap<qint64, qint64> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const qint64 child = entry.toLongLong(&isNumber);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!isNumber || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        parents.insert(child, line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong());
    }
    qint64 total = 0;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        qint64 ancestor = it.value();
        for (int depth = 0; depth < 8 && ancestor > 1 && ancestor != pid; ++depth)
            ancestor = parents.value(ancestor);
        if (ancestor == pid)
            total += std::max<qint64>(0, residentKiB(it.key()));
    }
    return total;
}

void benchWebView()
{
    VirtualDisplay display;
    if (display.display().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::printf("webview: skipped (needs Xvfb and xdotool)\n");
        return;
    }
    QProcessEnvironment onDisplay;
    onDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    onDisplay.insert(QStringLiteral("DISPLAY"), display.display());
    // Today's app: the same, with no web view library to load.
    QProcessEnvironment withoutLibrary = onDisplay;
    withoutLibrary.insert(QStringLiteral("ASHVAULT_WEBVIEW_MODULE"), QStringLiteral("/nonexistent/libwebview.so"));
    const QVariantMap settings{{kBackupStatusKey, 1}, {QStringLiteral("FirstStart"), 1}};

    // Medians of three starts each, taken in turns.
    QList<qint64> with, without;
    for (int i = 0; i < 3; ++i) {
        with << idleMemory(settings, onDisplay);
        without << idleMemory(settings, withoutLibrary);
    }
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    std::printf("%-52s %9.1f MB  %-36s %9.1f MB  ratio %6.2f\n", "webview: app idling, help never opened",
                double(with.at(1)) / 1024.0, "without the web view library", double(without.at(1)) / 1024.0,
                double(with.at(1)) / double(without.at(1)));

    // Once opened: the main window brought up by a second start, then F1. A tray host is
    // there, so that closing the window closes it (without one it only minimises).
    QProcess tray;
    QProcessEnvironment trayEnvironment = QProcessEnvironment::systemEnvironment();
    trayEnvironment.insert(QStringLiteral("DISPLAY"), display.display());
    tray.setProcessEnvironment(trayEnvironment);
    if (!QStandardPaths::findExecutable(QStringLiteral("wmsystemtray")).isEmpty()) {
        tray.start(QStringLiteral("wmsystemtray"), {});
        tray.waitForStarted(10000);
    }
    const auto stopTray = qScopeGuard([&tray] {
        if (tray.state() == QProcess::NotRunning)
            return;
        tray.terminate();
        if (!tray.waitForFinished(5000))
            tray.kill();
        tray.waitForFinished(5000);
    });
    RunningApp app(settings, onDisplay);
    const qint64 before = app.idleResidentKiB();
    const bool mappedBefore = mapsWebEngine(app.pid());
    QProcessEnvironment environment = app.environment();
    const auto run = [&](const QString &program, const QStringList &arguments) {
        return runProcess(program, arguments, environment, 30000);
    };
    run(buildDirectory() + "/bin/ashvault", {});
    const QString window =
        QString::fromUtf8(
            run(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--class", "Ashvault"}).out)
            .section('\n', 0, 0)
            .trimmed();
    if (window.isEmpty()) {
        std::printf("webview: the main window did not come up\n");
        return;
    }
    run(QStringLiteral("xdotool"), {"windowfocus", "--sync", window});
    run(QStringLiteral("xdotool"), {"key", "F1"});
    const qint64 after = app.idleResidentKiB();
    const qint64 helpers = descendantsResidentKiB(app.pid());
    std::printf("%-52s %9.1f MB  %-36s %9.1f MB  ratio %6.2f\n", "webview: app with the help open",
                double(after) / 1024.0, "before, idling", double(before) / 1024.0, double(after) / double(before));
    std::printf("webview: the engine's helper processes then hold %.1f MB; the engine mapped before opening: %s, "
                "after: %s\n",
                double(helpers) / 1024.0, mappedBefore ? "yes" : "no", mapsWebEngine(app.pid()) ? "yes" : "no");

    // Closed: the window and its web view go; what the engine keeps for the rest of the run stays.
    if (tray.state() != QProcess::Running) {
        std::printf("webview: after closing: skipped (needs a tray host, wmsystemtray)\n");
        return;
    }
    run(QStringLiteral("xdotool"), {"windowfocus", "--sync", window});
    run(QStringLiteral("xdotool"), {"key", "ctrl+w"});
    for (int i = 0;
         i < 100 &&
         !QString::fromUtf8(run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "Ashvault"}).out)
              .trimmed()
              .isEmpty();
         ++i)
        QThread::msleep(100);
    const qint64 closed = app.idleResidentKiB();
    const qint64 helpersClosed = descendantsResidentKiB(app.pid());
    std::printf("%-52s %9.1f MB  %-36s %9.1f MB  ratio %6.2f\n", "webview: app after the window was closed",
                double(closed) / 1024.0, "before, idling", double(before) / 1024.0, double(closed) / double(before));
    std::printf("webview: the engine's helper processes then hold %.1f MB (%.1f MB with the help open)\n",
                double(helpersClosed) / 1024.0, double(helpers) / 1024.0);
    std::fflush(stdout);
}

// `ashvault restore '*' --to DIR` of 5,000 one-byte backups (the command line holding
// the records itself) against cp -a of the backup folder and one sync.
void benchRestore()
{
    EngineSession session;
    const QByteArray folder = QFile::encodeName(lw->suppURL().toLocalFile());
    QDir().mkpath(QFile::decodeName(folder));
    QStringList names;
    for (int i = 0; i < 5000; ++i) {
        const QString name = QStringLiteral("2021-03-07_09.05.02__note %1.txt").arg(i);
        writeBytes(folder + '/' + name.toUtf8(), "x");
        names << name;
    }
    BackupRecords::update([&](QStringList &backups, QVariantMap &dates) {
        backups = names;
        for (const QString &name : names)
            dates.insert(name, QDateTime::currentDateTimeUtc());
    });
    userDefaults->synchronize();
    sync();

    const QString scratch = QDir::homePath() + "/cp-anchor";
    const double cp = seconds([&] {
        runTool("cp", {"-a", QFile::decodeName(folder), scratch});
        sync();
    });
    const QString target = QDir::homePath() + "/restored";
    QDir().mkpath(target);
    sync();
    QProcess restore;
    restore.setStandardOutputFile(QProcess::nullDevice());
    restore.setStandardErrorFile(QProcess::nullDevice());
    const double ours = seconds([&] {
        restore.start(buildDirectory() + "/bin/ashvault", {"restore", "*", "--to", target});
        restore.waitForFinished(qint64(limitSeconds()) * 1000);
    });
    if (restore.state() != QProcess::NotRunning) {
        restore.kill();
        restore.waitForFinished();
        std::printf("%-52s > %7d s   (stopped)\n", "restore --to DIR, 5,000 one-byte backups", limitSeconds());
        std::fflush(stdout);
        return;
    }
    report("restore --to DIR, 5,000 one-byte backups", ours, "cp -a of the backup folder, then sync", cp);
    if (const qsizetype restored = folderEntryNames(QFile::encodeName(target)).value_or(QList<QByteArray>()).size();
        restored != names.size() || restore.exitCode() != 0)
        note(QStringLiteral("restored %1 of %2 (exit %3)").arg(restored).arg(names.size()).arg(restore.exitCode()));
}

// ---- what Ashvault weighs on the rest of the desktop

// `folders` folders, ten to a level below one top folder: what a trashed node_modules is like.
void makeFolderTree(const QByteArray &top, int folders)
{
    mkdir(top.constData(), 0755);
    std::vector<QByteArray> parents{top};
    for (int made = 0; made < folders;) {
        std::vector<QByteArray> next;
        for (const QByteArray &parent : parents)
            for (int i = 0; i < 10 && made < folders; ++i, ++made) {
                const QByteArray folder = parent + "/d" + QByteArray::number(i);
                mkdir(folder.constData(), 0755);
                next.push_back(folder);
            }
        parents = std::move(next);
    }
}

// The main thread's longest stall while a tree of `folders` folders is moved into an
// observed Trash, until the observation has told of it, and the watches it then holds.
struct WatchFigures
{
    double stallSeconds = 0;
    int watches = 0;
};
WatchFigures watchTreeArriving(int folders, ObservationDepth depth)
{
    const QByteArray home = QFile::encodeName(QDir::homePath());
    const QByteArray trash = home + "/watched-trash-" + QByteArray::number(int(depth));
    const QByteArray tree = home + "/node_modules";
    removeItem(trash);
    removeItem(tree);
    mkdir(trash.constData(), 0700);
    makeFolderTree(tree, folders);
    const int before = inotifyWatchCount();
    std::atomic<bool> told{false};
    QElapsedTimer clock;
    clock.start();
    const auto token = startObserving(
        QFile::decodeName(trash), [&](const QVariantList &) { told = true; }, false, 0.2, depth);
    qint64 last = clock.nsecsElapsed();
    qint64 longest = last; // the start of the observation counts too: it lists the Trash
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(1);
    last = clock.nsecsElapsed();
    rename(tree.constData(), (trash + "/node_modules").constData());
    waitFor(told, 60000);
    // What the observation does after telling (watching the rest of the tree) stalls too.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const WatchFigures figures{double(longest) / 1e9, inotifyWatchCount() - before};
    stopObserving(QFile::decodeName(trash), token);
    return figures;
}

// The Trash watch when a tree of 50,000 folders arrives: the longest stall of the main
// thread beside one walk of the same tree (what a watch of every folder must at least do
// there), and the watches taken. The watch of every folder is shown at 5,000 folders only:
// at 50,000 it would take that many of the watches the whole session shares.
void benchTrashWatch()
{
    const QByteArray tree = QFile::encodeName(QDir::homePath()) + "/walked";
    makeFolderTree(tree, 50000);
    const double walk = best(3, [&] { directorySize(QFile::decodeName(tree)); });
    removeItem(tree);
    for (int round = 0; round < 3; ++round) {
        const WatchFigures top = watchTreeArriving(50000, ObservationDepth::TopLevel);
        report("Trash watch: stall, 50,000 folders arrive", top.stallSeconds, "one walk of 50,000 folders", walk);
        note(QStringLiteral("watches held for that Trash: %1").arg(top.watches));
    }
    const WatchFigures whole = watchTreeArriving(5000, ObservationDepth::WholeTree);
    report("every folder watched: stall, 5,000 arrive", whole.stallSeconds, "one walk of 50,000 folders", walk);
    note(QStringLiteral("watches held when every folder is watched: %1").arg(whole.watches));
}

// Log lines written by a pass over 10,000 items already backed up and one new one, beside
// the lines that pass has news for (one new backup).
void benchLogLines()
{
    EngineSession session;
    const QByteArray trash = QFile::encodeName(StandardFolders::trashFilesFolder());
    for (int i = 0; i < 10000; ++i)
        writeBytes(trash + "/item " + QByteArray::number(i) + ".txt", "x");
    QThread::msleep(1200); // older than the pass's settle time
    setDefaultInt(kBackupStatusKey, 1);
    const QString logPath = QDir::homePath() + "/pass.log";
    lw_log_enablecapturetofile(QUrl::fromLocalFile(logPath), 0, LogInfo);
    std::atomic<bool> ended{false};
    Ashvault engine(nullptr, false);
    QObject::connect(&engine, &Ashvault::passEnded, &engine, [&] { ended = true; });
    waitFor(ended, qint64(limitSeconds()) * 1000);
    const auto linesSoFar = [&] {
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;
    };
    for (int round = 0; round < 3; ++round) {
        writeBytes(trash + "/new " + QByteArray::number(round) + ".txt", "x");
        QThread::msleep(1200);
        const qsizetype before = linesSoFar();
        ended = false;
        engine.backupTrash();
        waitFor(ended, qint64(limitSeconds()) * 1000);
        const qsizetype lines = linesSoFar() - before;
        std::printf("%-52s %9lld lines  %-30s %9d lines  ratio %6.2f\n", "log: a pass over 10,000 items and 1 new",
                    qint64(lines), "new items in the Trash", 1, double(lines));
        std::fflush(stdout);
    }
}

// Another program writing `mebibytes` to a file in the home (the disk the backups are on)
// and making sure of it with one fsync at its end; it prints how long it took, in seconds.
std::unique_ptr<QProcess> startWriter(int mebibytes)
{
    auto writer = std::make_unique<QProcess>();
    writer->setStandardErrorFile(QProcess::nullDevice());
    writer->start(QStringLiteral("sh"),
                  {"-c",
                   QStringLiteral("s=$(date +%s.%N); dd if=/dev/zero of=\"$1\" bs=1M count=%1 conv=fsync "
                                  "2>/dev/null; e=$(date +%s.%N); echo \"$e - $s\" | bc")
                       .arg(mebibytes),
                   "writer", QDir::homePath() + "/other-program.bin"});
    writer->waitForStarted();
    QThread::msleep(300); // its first few hundred MiB waiting in memory for the disk
    return writer;
}

double finishWriter(QProcess &writer)
{
    writer.waitForFinished(-1);
    QFile::remove(QDir::homePath() + "/other-program.bin");
    sync();
    return writer.readAllStandardOutput().trimmed().toDouble();
}

// The pass's flush against another program writing 2 GiB to the same disk: the pass
// alone and beside the writer, against cp -a + sync of the same items alone and beside
// it, and one syncfs beside it (what a batch of the pass waited for when it flushed the
// whole disk); and how long the writer takes alone and beside each.
void benchFlushBesideAWriter()
{
    constexpr int kItems = 5000;
    constexpr int kMebibytes = 2048;
    EngineSession session;
    const QByteArray trash = QFile::encodeName(StandardFolders::trashFilesFolder());
    for (int i = 0; i < kItems; ++i)
        writeBytes(trash + "/item " + QByteArray::number(i) + ".txt", QByteArray(100 + i % 4000, 'x'));
    QThread::msleep(1200);
    sync();
    setDefaultInt(kBackupStatusKey, 1);
    const auto pass = [&] {
        removeItem(BackupRecords::folderPath());
        BackupRecords::update([](QStringList &backups, QVariantMap &dates) {
            backups.clear();
            dates.clear();
        });
        std::atomic<bool> ended{false};
        QElapsedTimer timer;
        timer.start();
        Ashvault engine(nullptr, false);
        QObject::connect(&engine, &Ashvault::passEnded, &engine, [&] { ended = true; });
        waitFor(ended, qint64(limitSeconds()) * 1000);
        return double(timer.nsecsElapsed()) / 1e9;
    };
    const QString scratch = QDir::homePath() + "/cp-anchor";
    const auto cpAndSync = [&] {
        return seconds([&] {
            runTool("cp", {"-a", QFile::decodeName(trash), scratch});
            sync();
        });
    };
    const auto cleanUp = [&] {
        removeItem(QFile::encodeName(scratch));
        removeItem(BackupRecords::folderPath());
        sync();
    };
    for (int round = 0; round < 2; ++round) {
        cleanUp();
        const double passAlone = pass();
        cleanUp();
        const double cpAlone = cpAndSync();
        cleanUp();
        auto writer = startWriter(kMebibytes);
        const double passBeside = pass();
        const double writerWithPass = finishWriter(*writer);
        cleanUp();
        writer = startWriter(kMebibytes);
        const double cpBeside = cpAndSync();
        const double writerWithCp = finishWriter(*writer);
        cleanUp();
        writer = startWriter(kMebibytes);
        const double syncfsBeside = seconds([&] {
            const int fd = open(trash.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            syncfs(fd);
            close(fd);
        });
        finishWriter(*writer);
        cleanUp();
        writer = startWriter(kMebibytes);
        const double writerAlone = finishWriter(*writer);
        report("flush: pass over 5,000 items, alone", passAlone, "cp -a + sync, alone", cpAlone);
        report("flush: the same beside a 2 GiB writer", passBeside, "cp -a + sync beside it", cpBeside);
        report("flush: the same beside a 2 GiB writer", passBeside, "the same pass alone", passAlone);
        report("flush: the writer (with its fsync) beside the pass", writerWithPass, "the writer alone", writerAlone);
        report("flush: the writer beside cp -a + sync", writerWithCp, "the writer alone", writerAlone);
        report("flush: one syncfs beside the writer", syncfsBeside, "the pass beside it, all batches", passBeside);
    }
}

int runCase(const QString &name, const QString &argument)
{
    if (name == u"size")
        benchDirectorySize();
    else if (name == u"startup")
        benchStartupPass(argument.toInt());
    else if (name == u"startup-journalled")
        benchStartupOnJournalledDisk(argument.toInt(), QCoreApplication::applicationFilePath());
    else if (name == u"disks")
        benchTwoTrashes(argument.toInt());
    else if (name == u"unchanged")
        benchUnchangedPass();
    else if (name == u"trim")
        benchTrimming();
    else if (name == u"remove")
        benchRemoval();
    else if (name == u"copy")
        benchCopy();
    else if (name == u"clone")
        benchClone();
    else if (name == u"restore")
        benchRestore();
    else if (name == u"store")
        benchStore();
    else if (name == u"memory")
        benchMemory();
    else if (name == u"webview")
        benchWebView();
    else if (name == u"watch")
        benchTrashWatch();
    else if (name == u"log")
        benchLogLines();
    else if (name == u"flush")
        benchFlushBesideAWriter();
    else
        return 2;
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        // Every case in a process of its own.
        std::printf("Ashvault benchmarks (best of a few runs where repeated; ratio = Ashvault / anchor)\n");
        std::fflush(stdout);
        const QList<QStringList> cases = {{"size"},
                                          {"startup", "5000"},
                                          {"startup", "50000"},
                                          {"startup-journalled", "5000"},
                                          {"startup-journalled", "50000"},
                                          {"disks", "5000"},
                                          {"unchanged"},
                                          {"trim"},
                                          {"remove"},
                                          {"copy"},
                                          {"clone"},
                                          {"restore"},
                                          {"store"},
                                          {"memory"},
                                          {"webview"},
                                          {"watch"},
                                          {"log"},
                                          {"flush"}};
        int failures = 0;
        for (const QStringList &arguments : cases) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
            child.setStandardErrorFile(QProcess::nullDevice()); // the engine logs a line per item
            child.start(QString::fromLocal8Bit(argv[0]), arguments);
            if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
                std::printf("  case %s did not finish cleanly\n", qPrintable(arguments.join(' ')));
                ++failures;
            }
        }
        return failures == 0 ? 0 : 1;
    }
    TemporaryHome home;
    QCoreApplication app(argc, argv);
    return runCase(QString::fromLocal8Bit(argv[1]), argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
}
