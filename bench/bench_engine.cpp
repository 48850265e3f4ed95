// Engine costs against their anchors: folder size against du, a pass over an
// unchanged Trash against a plain listing of it, trimming against one walk.
#include "testsupport.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/filesystem.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/userdefaults.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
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

void runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(-1);
}

void touch(const QByteArray &path, qint64 size = 0)
{
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (size > 0 && ftruncate(fd, size) != 0)
        std::perror("ftruncate");
    close(fd);
}

void report(const char *name, double measured, const char *anchor, double anchored)
{
    std::printf("%-46s %9.3f s   %-34s %9.3f s   ratio %6.2f\n", name, measured, anchor, anchored,
                measured / anchored);
    std::fflush(stdout);
}

void benchDirectorySize(const QByteArray &root)
{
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

void benchUnchangedPass(Ashvault &engine)
{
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
        int ended = 0;
        const auto token = notificationCenter->addObserver(kBackupsChangedKey, [&](const auto &) { ++ended; });
        engine.backupTrash();
        while (ended == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        notificationCenter->removeObserver(token);
    };
    pass();
    const double ours = best(3, pass);
    const double find = best(3, [&] {
        runTool("find", {StandardFolders::trashFilesFolder(), "-maxdepth", "1", "-printf", "%T@ %f\\n"});
    });
    report("pass over an unchanged Trash of 10,000 items", ours, "find TRASH -maxdepth 1 -printf", find);
}

void benchTrimming(Ashvault &engine)
{
    const QByteArray folder = QFile::encodeName(lw->suppURL().toLocalFile());
    QStringList names;
    for (int i = 0; i < 2000; ++i) {
        const QString name = QString("2021-03-07_09.05.02__backup %1").arg(i, 4, 10, QChar('0'));
        // A small tree per backup, so each one costs a real walk.
        const QByteArray path = folder + "/" + name.toUtf8();
        mkdir(path.constData(), 0755);
        for (int f = 0; f < 10; ++f)
            touch(path + "/f" + QByteArray::number(f), f == 0 ? kBytesPerMebibyte : 10);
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
    // Deleting is most of trimming's work: the same 1,000 backups removed by rm are the fair anchor.
    const QByteArray scratch = QFile::encodeName(QDir::homePath()) + "/scratch";
    mkdir(scratch.constData(), 0755);
    QStringList doomed;
    for (int i = 0; i < 1000; ++i) {
        const QByteArray path = scratch + "/backup " + QByteArray::number(i);
        mkdir(path.constData(), 0755);
        for (int f = 0; f < 10; ++f)
            touch(path + "/f" + QByteArray::number(f), f == 0 ? kBytesPerMebibyte : 10);
        doomed << QFile::decodeName(path);
    }
    // Freshly made files cost more to delete while the journal still holds them: let both settle.
    sync();
    const double trim = seconds([&] { engine.trimBackups(); });
    const double rm = seconds([&] { runTool("rm", QStringList{"-rf"} + doomed); });
    std::printf("  trimmed %lld of 2,000 backups\n", qint64(2000 - BackupRecords::backups().size()));
    report("trimming 1,000 of 2,000 backups", trim, "one walk of the backup folder", walk);
    report("trimming 1,000 of 2,000 backups", trim, "rm -rf of 1,000 such backups", rm);
}
} // namespace

int main(int argc, char **argv)
{
    TemporaryHome home;
    QApplication app(argc, argv);
    registerEngineDefaults();
    new Lumakit;
    StandardFolders::ensureTrashFolders();
    // The pass logs a line per item; keep the terminal for the results.
    if (!freopen("/dev/null", "w", stderr))
        return 1;

    std::printf("Ashvault benchmarks (best of 3 where repeated)\n");
    benchDirectorySize(QFile::encodeName(home.path()) + "/tree");

    setDefaultInt(kBackupStatusKey, 0);
    Ashvault engine(nullptr, false);
    engine.settleSeconds = 0;
    setDefaultInt(kBackupStatusKey, 1);
    benchUnchangedPass(engine);
    setDefaultInt(kBackupStatusKey, 0);
    benchTrimming(engine);
    UserDefaults::standardUserDefaults()->synchronize();
    return 0;
}
