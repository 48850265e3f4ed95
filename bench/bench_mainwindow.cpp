// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window with 10,000 and with 100,000 backups: the longest time the event
// loop is blocked while the window opens, its rows fill in with sizes, the list is
// scrolled, sorted by each column and searched as the user types, beside what it costs
// to list the backup folder and to measure every backup. Goals: the longest stall while
// opening, sorting or searching at most 50 ms with 10,000 backups, and while opening
// 100 ms with 100,000.
#include "testsupport.h"

#include <ashvault/app/mainwindowcontroller.h>
#include <ashvault/app/windowlayouts.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/filesystem.h>
#include <lumakit/services/interfacefiles.h>
#include <platform/userdefaults.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {
constexpr int kFolderEvery = 10;    // every tenth backup is a folder …
constexpr int kFilesPerFolder = 20; // … of this many files

void touch(const QByteArray &path, qint64 size)
{
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || (size > 0 && ftruncate(fd, size) != 0))
        std::perror(path.constData());
    if (fd >= 0)
        close(fd);
}

// The longest gap between two ticks of a 1 ms timer: how long the event loop was blocked.
class StallMeter final
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            m_longest = std::max(m_longest, now - m_last);
            m_mostCpu = std::max(m_mostCpu, cpu - m_lastCpu);
            m_last = now;
            m_lastCpu = cpu;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_lastCpu = threadCpuNs();
        m_mostCpu = 0;
        m_timer.start();
    }
    // Milliseconds; the work that runs inside one event counts in full.
    double longestMs() const { return double(m_longest) / 1e6; }
    // The most processor time the main thread spent between two ticks: on a busy
    // machine the stalls stretch while this stays what the work itself costs.
    double mostCpuMs() const { return double(m_mostCpu) / 1e6; }

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpu = 0;
    qint64 m_mostCpu = 0;
};

// Runs the event loop until the condition holds (or the limit passes); false on timeout.
bool spinUntil(const std::function<bool()> &condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void report(const char *name, double ms, const char *anchor, double anchorMs)
{
    std::printf("%-52s %9.1f ms   %-36s %9.1f ms   ratio %6.2f\n", name, ms, anchor, anchorMs, ms / anchorMs);
    std::fflush(stdout);
}

// Makes backups `from` to `to` - 1 in the backup folder and records all of them.
void makeBackups(const QByteArray &folder, QStringList &names, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const QString name = QStringLiteral("2021-03-07_09.%1.%2__item %3.dat")
                                 .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i);
        const QByteArray path = folder + '/' + QFile::encodeName(name);
        if (i % kFolderEvery == 0) {
            mkdir(path.constData(), 0755);
            for (int f = 0; f < kFilesPerFolder; ++f)
                touch(path + "/part" + QByteArray::number(f), 4096 * (f + 1));
        } else {
            touch(path, 1024 * (i % 997 + 1));
        }
        names << name;
    }
    // Two in three know where they were trashed from, across a few hundred folders.
    QList<BackupRecords::NewRecord> records;
    const QDateTime made = QDateTime::currentDateTimeUtc();
    for (int i = from; i < to; ++i) {
        BackupRecords::NewRecord record;
        record.name = names.at(i);
        record.made = made;
        if (i % 3 != 0)
            record.origin = BackupRecords::Origin{"/home/user/Documents/project " + QByteArray::number(i * 7 % 311) +
                                                      "/item " + QByteArray::number(i) + ".dat",
                                                  made.addSecs(-qint64(i) * 7919 % (3600 * 24 * 365))};
        records << record;
    }
    BackupRecords::append(records);
    userDefaults->synchronize();
}

void runCase(QApplication &app, const QByteArray &folder, const QStringList &names, double goalMs)
{
    // Anchors: one listing of the backup folder, and measuring every backup in a row.
    QElapsedTimer clock;
    clock.start();
    qsizetype listed = 0;
    if (DIR *dir = opendir(folder.constData())) {
        while (readdir(dir))
            ++listed;
        closedir(dir);
    }
    const double listMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    quint64 total = 0;
    for (const QString &name : std::as_const(names))
        total += quint64(fileOrDirectorySize(QFile::decodeName(folder + '/' + QFile::encodeName(name))));
    const double measureMs = double(clock.nsecsElapsed()) / 1e6;
    // What the table reads once per list when a row without an origin is shown.
    clock.restart();
    const qsizetype dated = BackupRecords::backupDates().size();
    std::printf("reading BackupDates (%lld dates): %.1f ms\n", static_cast<long long>(dated),
                double(clock.nsecsElapsed()) / 1e6);

    std::printf("main window with %lld backups (%lld entries listed, %.1f MB in all); goal: opening stalls at most "
                "%.0f ms\n",
                static_cast<long long>(names.size()), static_cast<long long>(listed), double(total) / 1048576.0,
                goalMs);

    // The application has been running a while before anyone opens its window: what it
    // does once its event loop runs is done.
    prepareForFirstWindow(); // as the application does once it runs
    spinUntil([] { return false; }, 200);
    StallMeter meter;
    QObject owner;
    for (const char *round : {"first opening", "second opening"}) {
        // Opening: the layout is loaded and shown inside one event, as a menu command would.
        meter.start();
        QMainWindow *window = nullptr;
        clock.restart();
        QTimer::singleShot(0, &app, [&] {
            window = qobject_cast<QMainWindow *>(loadInterfaceFile(QStringLiteral("MainWindow"), &owner));
            window->findChild<QStackedWidget *>()->setCurrentIndex(1); // the backups page
            window->show();
        });
        spinUntil([&] { return window && window->isVisible(); }, 10000);
        spinUntil([] { return false; }, 100);
        const double openStall = meter.longestMs();
        const double openCpu = meter.mostCpuMs();

        // Filling: every row's size and the total arrive from the background queue,
        // while the user jumps around the list.
        auto *controller = window->findChild<MainWindowController *>();
        auto *table = window->findChild<QTableView *>();
        QScrollBar *bar = table->verticalScrollBar();
        meter.start();
        clock.restart();
        QElapsedTimer sinceJump;
        sinceJump.start();
        int jump = 0;
        const bool filled = spinUntil(
            [&] {
                if (sinceJump.elapsed() >= 20) {
                    bar->setValue(int(qint64(bar->maximum()) * (jump++ * 37 % 100) / 100));
                    sinceJump.restart();
                }
                return !controller->isMeasuring();
            },
            120000);
        const double fillMs = double(clock.nsecsElapsed()) / 1e6;
        const double fillStall = meter.longestMs();
        if (!filled)
            std::printf("  sizes did not arrive within two minutes\n");

        // Scrolling: a page at a time from top to bottom, each step painted.
        meter.start();
        clock.restart();
        bar->setValue(0);
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            table->viewport()->repaint();
            QCoreApplication::processEvents();
        }
        const double scrollMs = double(clock.nsecsElapsed()) / 1e6;
        const double scrollStall = meter.longestMs();

        // Sorting: a click on each column's header, both ways, each in an event of its own;
        // the first one reads every row.
        // The meter sees a stall at its next tick: each step is waited for, then a while more.
        const auto stallOf = [&meter](QObject *context, const std::function<void()> &work, double *cpuMs) {
            meter.start();
            bool done = false;
            QTimer::singleShot(0, context, [&] {
                work();
                done = true;
            });
            spinUntil([&] { return done; }, 60000);
            spinUntil([] { return false; }, 30);
            *cpuMs = std::max(*cpuMs, meter.mostCpuMs());
            return meter.longestMs();
        };
        double firstSortStall = 0;
        double sortStall = 0;
        double sortCpu = 0;
        for (int column = 0; column < 4; ++column)
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                const double stall = stallOf(
                    table, [table, column, order] { table->sortByColumn(column, order); }, &sortCpu);
                if (column == 0 && order == Qt::AscendingOrder)
                    firstSortStall = stall;
                sortStall = std::max(sortStall, stall);
            }
        // Searching: "item 42" typed a key at a time, then cleared, each change in an event
        // of its own, as keys arrive.
        auto *search = window->findChild<QLineEdit *>(QStringLiteral("searchField"));
        double searchStall = 0;
        double searchCpu = 0;
        const QString typed = QStringLiteral("item 42");
        for (qsizetype length = 1; length <= typed.size() + 1; ++length) {
            const QString text = length > typed.size() ? QString() : typed.left(length);
            searchStall = std::max(searchStall, stallOf(
                                                    search, [search, text] { search->setText(text); }, &searchCpu));
        }

        std::printf("%s (filled in %.0f ms, scrolled in %.0f ms): %s\n", round, fillMs, scrollMs,
                    qPrintable(window->findChild<QLabel *>(QStringLiteral("totalsLabel"))->text()));
        report("  longest stall while opening", openStall, "listing the backup folder", listMs);
        std::printf("  %-50s %9.1f ms   goal %.0f ms: %s\n", "longest stall while opening", openStall, goalMs,
                    openStall <= goalMs ? "met" : "MISSED");
        std::printf("  %-50s %9.1f ms\n", "most processor time in one stall while opening", openCpu);
        report("  longest stall while sizes fill in", fillStall, "listing the backup folder", listMs);
        report("  longest stall while scrolling", scrollStall, "listing the backup folder", listMs);
        report("  time until every size is shown", fillMs, "measuring every backup in a row", measureMs);
        report("  longest stall of the first sort", firstSortStall, "listing the backup folder", listMs);
        report("  longest stall while sorting by each column", sortStall, "listing the backup folder", listMs);
        report("  longest stall while searching as typed", searchStall, "listing the backup folder", listMs);
        std::printf("  %-50s %9.1f ms\n", "most processor time in one stall while sorting", sortCpu);
        std::printf("  %-50s %9.1f ms\n", "most processor time in one stall while searching", searchCpu);
        const double worst = std::max(sortStall, searchStall);
        if (names.size() <= 10000)
            std::printf("  %-50s %9.1f ms   goal 50 ms: %s\n", "longest stall while sorting or searching", worst,
                        worst <= 50 ? "met" : "MISSED");
        delete window;
    }
}
} // namespace

int main(int argc, char **argv)
{
    TemporaryHome home;
    QApplication app(argc, argv);
    registerEngineDefaults();
    new Lumakit;
    registerWindowInterfaces();

    // 9 in 10 backups are files, 1 in 10 a folder of 20 files.
    const QByteArray folder = QFile::encodeName(lw->suppURL().toLocalFile());
    QDir().mkpath(QFile::decodeName(folder));
    QStringList names;
    // An argument limits the run to the cases up to that many backups.
    const int most = argc > 1 ? std::atoi(argv[1]) : 100000;
    for (const auto &[count, goalMs] : {std::pair{10000, 50.0}, std::pair{100000, 100.0}}) {
        if (count > most)
            break;
        makeBackups(folder, names, int(names.size()), count);
        runCase(app, folder, names, goalMs);
    }
    userDefaults->synchronize();
    return 0;
}
