// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ashvault.h"

#include "backupfilter.h"
#include "backupjournal.h"
#include "backuppass.h"
#include "backuprecords.h"
#include "keys.h"
#include "restoration.h"
#include "settings.h"
#include "trashdisks.h"

#include <lumakit/core/alertsink.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/diagnostics/serverlogging.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filesystem.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/services/correcttimer.h>
#include <platform/bundle.h>
#include <platform/directoryobserver.h>
#include <platform/mounttable.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/userdefaults.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype kMaximumNameBytes = 255;
constexpr qsizetype kTrimBatch = 64;

// A settings file found damaged with no good copy to fall back on starts the store empty,
// automatic backup off with the rest. Backups in the folder say it was on: it stays on.
void keepBackupOnAfterReset(const QByteArray &folder)
{
    static std::once_flag once;
    std::call_once(once, [&folder] {
        if (UserDefaults::standardUserDefaults()->recovery() != UserDefaults::Recovery::Reset ||
            Settings::backupStatus.isOn())
            return;
        const std::optional<QList<QByteArray>> entries = folderEntryNames(folder);
        if (!entries || std::none_of(entries->cbegin(), entries->cend(), [](const QByteArray &entry) {
                return !entry.startsWith('.') && hasBackupNameShape(nameFromBytes(entry));
            }))
            return;
        lw_log_level(LogNotice, QStringLiteral("the settings were reset and the backup folder holds backups: "
                                               "automatic backup stays on"));
        Settings::backupStatus.set(true);
    });
}
} // namespace

Ashvault::Ashvault(QObject *parent, bool observeTrash) : QObject(parent)
{
    const QByteArray folder = BackupRecords::folderPath();
    // The backups hold what the private Trash held: they are the user's alone.
    struct stat status;
    if (stat(folder.constData(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & 077) != 0) {
        if (chmod(folder.constData(), 0700) == 0)
            lw_log_level(LogNotice, QStringLiteral("made the backup folder private to its owner (was %@)"),
                         QString::number(status.st_mode & 0777, 8));
        else
            lw_log_level(LogWarning, QStringLiteral("Warning: could not make the backup folder private: %@"),
                         qt_error_string(errno));
    }
    ++m_backgroundTasks;
    dispatch_async_back([this] {
        ensureStartupMaintenance();
        --m_backgroundTasks;
    });

    keepBackupOnAfterReset(folder);
    refreshStatus();

    if (observeTrash) {
        m_observation = watchTrash(StandardFolders::trashFilesFolder());
        // Other disks: mounted, unmounted, a first deletion there, the user's choice.
        m_topWatcher = new QFileSystemWatcher(this);
        const auto disksChanged = [this] {
            refreshDiskObservations();
            trashDidChange();
        };
        connect(m_topWatcher, &QFileSystemWatcher::directoryChanged, this, disksChanged);
        m_mountWatcher = new MountWatcher(this);
        connect(m_mountWatcher, &MountWatcher::changed, this, disksChanged);
        m_disksToken =
            notificationCenter->addObserver(kTrashDisksChangedKey, [disksChanged](const auto &) { disksChanged(); });
        m_putBackToken =
            notificationCenter->addObserver(kPutBackSourceRemovedKey, [this](const auto &) { trashDidChange(); });
        refreshDiskObservations();
    }

    // What reached the Trash while backup was off is backed up as soon as it is on again,
    // not only once something else changes there.
    m_wasOn = Settings::backupStatus.isOn();
    m_statusToken = notificationCenter->addObserver(kBackupStatusChangedKey, [this](const auto &) {
        const bool on = Settings::backupStatus.isOn();
        if (on && !m_wasOn)
            trashDidChange();
        m_wasOn = on;
    });

    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &Ashvault::trashDidChange);

    backupTrash();

    armDailyTimer();

    sendPing(QStringLiteral("ping"), QStringLiteral("ping-start"));
}

// The application keeps its engine to the end; tests make several in turn. Background
// work holds the engine, so it is stopped and waited for here.
Ashvault::~Ashvault()
{
    m_stopping = true;
    while (m_backgroundTasks.load() > 0)
        QThread::msleep(2);
    if (m_observation)
        stopObserving(QString(), m_observation);
    for (const auto &observation : std::as_const(m_diskObservations))
        stopObserving(QString(), observation);
    if (m_disksToken != 0)
        notificationCenter->removeObserver(m_disksToken);
    if (m_putBackToken != 0)
        notificationCenter->removeObserver(m_putBackToken);
    if (m_statusToken != 0)
        notificationCenter->removeObserver(m_statusToken);
}

void Ashvault::ensureStartupMaintenance()
{
    std::call_once(m_startupMaintenance, [] {
        putRightWhatACrashLeft();
        // Reading the records left freed buffers the allocator would keep while the app idles.
        ::malloc_trim(0);
    });
}

namespace {
QMutex g_folderWork;
std::atomic<int> g_folderWorkWaiting{0};
} // namespace

void Ashvault::inFolderOrder(const std::function<void()> &work)
{
    ++g_folderWorkWaiting;
    QMutexLocker turn(&g_folderWork);
    --g_folderWorkWaiting;
    work();
}

int Ashvault::folderWorkWaitingForTesting() { return g_folderWorkWaiting.load(); }

void Ashvault::putRightWhatACrashLeft()
{
    // A deletion from the window in the first moments must not leave the adoption a
    // backup whose record is gone but whose item is not yet.
    inFolderOrder([] {
        const QByteArray folder = BackupRecords::folderPath();
        if (!checkBackupDisk()) {
            // What stands in for the folder is not it: nothing there is removed or adopted.
            Restoration::removeInterruptedCopies();
            return;
        }
        const int leftovers = removeLeftoverPartials(folder);
        if (leftovers > 0)
            lw_log_level(LogNotice, QStringLiteral("removed %i unfinished copies left by an interrupted backup"),
                         leftovers);
        BackupRecords::finishInterruptedRemovals(folder);
        adoptUnrecordedBackups(folder);
        Restoration::removeInterruptedCopies();
    });
}

void Ashvault::adoptUnrecordedBackups(const QByteArray &folder)
{
    // A crash between a copy getting its name and its record reaching the settings, or a
    // settings file lost, leaves backups nobody lists, trims or expires: they are recorded
    // now, with what the journal beside them says of each, in their place by date.
    const std::optional<QList<QByteArray>> entries = folderEntryNames(folder);
    if (!entries)
        return;
    const BackupJournal::Contents journal = BackupJournal::read(folder);
    QSet<QString> present;
    QList<BackupRecords::NewRecord> adopted;
    for (const QByteArray &entry : *entries) {
        const QString name = nameFromBytes(entry);
        present.insert(name);
        if (entry.startsWith('.') || !hasBackupNameShape(name) || BackupRecords::contains(name))
            continue;
        const QByteArray path = folder + '/' + entry;
        const std::optional<ItemStat> item = statItem(path);
        if (!item)
            continue;
        BackupRecords::NewRecord record = journal.backups.value(name);
        record.name = name;
        // Not in the journal: its name was given by the rename that completed it, so its
        // change time is when it was made.
        if (!record.made.isValid())
            record.made = QDateTime::fromMSecsSinceEpoch(item->changeTimeNs / 1000000, Qt::UTC);
        record.identity = identityOf(summarizeTree(path), 0);
        lw_log_level(LogNotice, QStringLiteral("recording a backup found without a record: %@%@"), name,
                     record.origin ? QStringLiteral(" (its origin from the journal)") : QString());
        adopted << record;
    }
    BackupRecords::insertByDate(adopted);
    BackupJournal::compact(folder, journal, present);
}

void Ashvault::refreshDiskObservations()
{
    const QList<TrashDisks::Disk> disks = TrashDisks::find(MountTable::read(), true);
    QStringList tops;
    QSet<QByteArray> covered;
    for (const TrashDisks::Disk &disk : disks) {
        tops << QFile::decodeName(disk.mount.mountPoint);
        if (const QString shared = QFile::decodeName(disk.mount.mountPoint + "/.Trash"); QFileInfo(shared).isDir())
            tops << shared;
        if (!disk.covered)
            continue;
        for (const QByteArray &trashFolder : disk.trashes) {
            covered.insert(trashFolder);
            if (!m_diskObservations.contains(trashFolder))
                m_diskObservations.insert(trashFolder, watchTrash(QFile::decodeName(trashFolder + "/files")));
        }
    }
    m_diskObservations.removeIf([&](const auto &entry) { return !covered.contains(entry.key()); });
    if (const QStringList watched = m_topWatcher->directories(); !watched.isEmpty())
        m_topWatcher->removePaths(watched);
    if (!tops.isEmpty())
        m_topWatcher->addPaths(tops);
}

// The top level only: one inotify watch per Trash, however deep the trashed trees (the
// watches are the session's, shared with every editor and file manager), and nothing to
// list when a tree arrives. A pass measures each item whole when its top entry changed,
// and one still arriving is looked at again until it settles; a change inside an item
// already backed up waits for the next pass.
// A batch may still be on its way when the engine goes: the handler holds it weakly.
std::shared_ptr<DirectoryObservation> Ashvault::watchTrash(const QString &filesFolder)
{
    return startObserving(
        filesFolder,
        [self = QPointer(this)](const QVariantList &) {
            if (self)
                self->trashDidChange();
        },
        false, 2.0, ObservationDepth::TopLevel);
}

void Ashvault::trashDidChange()
{
    if (!m_backupsRunning.load())
        backupTrash();
    else
        deferBackup();
}

void Ashvault::deferBackup()
{
    // The running pass, when it ends, starts exactly one more, however long it takes.
    m_deferRunning = true;
}

void Ashvault::backupTrash()
{
    if (!Settings::backupStatus.isOn())
        return;
    // A pass takes what reached the Trash while backup was off: no other is owed for it.
    m_wasOn = true;
    if (m_backupsRunning.load()) {
        deferBackup();
        return;
    }
    m_backupsRunning = true;
    Q_EMIT passStarted();
    ++m_backgroundTasks;
    dispatch_async_back([this] {
        runPassBody();
        --m_backgroundTasks;
    });
}

QString Ashvault::backupDatePart(const QDateTime &modified)
{
    if (!modified.isValid())
        return kUnknownDatePart;
    return QLocale::c().toString(modified.toLocalTime(), QStringLiteral("yyyy-MM-dd_HH.mm.ss"));
}

QByteArray Ashvault::backupNameFor(const QByteArray &datePart, const QByteArray &itemName, int variant)
{
    const QByteArray head = datePart + "__";
    if (variant <= 1 && head.size() + itemName.size() <= kMaximumNameBytes)
        return head + itemName;
    const QByteArray tail = variant > 1 ? "~" + QByteArray::number(variant) : QByteArray();
    QByteArray stem = itemName;
    QByteArray extension;
    const qsizetype dot = itemName.lastIndexOf('.');
    if (dot > 0 && itemName.size() - dot <= 32) {
        stem = itemName.left(dot);
        extension = itemName.mid(dot);
    }
    if (head.size() + stem.size() + tail.size() + extension.size() <= kMaximumNameBytes)
        return head + stem + tail + extension;
    // Too long: a prefix, then a mark made from the whole name so that two long names
    // with the same prefix stay apart.
    const QByteArray mark = "~" + QCryptographicHash::hash(itemName, QCryptographicHash::Sha1).toHex().left(8);
    const qsizetype room = kMaximumNameBytes - head.size() - mark.size() - tail.size() - extension.size();
    return head + utf8Prefix(stem, room) + mark + tail + extension;
}

void Ashvault::runPassBody()
{
    if (m_passStartHook)
        m_passStartHook();
    ensureStartupMaintenance();
    BackupPass pass(m_passMemory, {settleSeconds, settleLimitSeconds, &m_stopping, m_passStepHook, m_copyHook});
    const BackupPass::Outcome outcome = pass.run();
    if (outcome.paused) {
        dispatch_async_main([self = QPointer(this), outcome] {
            if (self)
                self->passFinished(false, false, outcome.reported, outcome.skipped);
        });
        return;
    }

    if (outcome.copied && !m_stopping.load())
        trimBackups();

    // Main-thread work holds the engine weakly: tests make and drop engines in turn. The
    // failures are told when the pass has ended, trimming included: what hears of them
    // takes the engine for idle.
    dispatch_async_main([self = QPointer(this), outcome] {
        if (self)
            self->passFinished(outcome.retryLater, outcome.failing, outcome.reported, outcome.skipped);
    });
}

void Ashvault::passFinished(bool retryLater, bool failing, const QList<BackupFailure> &reported,
                            const QList<BackupFailure> &skipped)
{
    m_backupsRunning = false;
    BackupFailures::replace(reported);
    BackupFailures::replaceSkipped(skipped);
    notificationCenter->post(kBackupsChangedKey);
    Q_EMIT passEnded();
    scheduleRetry(failing);
    if (m_deferRunning.exchange(false)) {
        backupTrash();
        return;
    }
    if (retryLater)
        dispatch_after_main(
            [self = QPointer(this)] {
                if (self)
                    self->trashDidChange();
            },
            2.0f);
}

void Ashvault::scheduleRetry(bool failing)
{
    // Items that could not be backed up are tried again while they stay in the Trash,
    // less often the longer it goes on: a full disk or an unwritable folder gets fixed.
    if (!failing) {
        m_retryDelay = 0;
        m_retryTimer->stop();
        return;
    }
    const qint64 configured = Settings::backupRetrySeconds.value();
    const int first = configured > 0 ? int(std::min<qint64>(configured, retryLastSeconds)) : retryFirstSeconds;
    m_retryDelay = m_retryDelay == 0 ? first : std::min(2 * m_retryDelay, retryLastSeconds);
    m_retryTimer->start(std::chrono::seconds(m_retryDelay));
}

bool Ashvault::finishWork(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while ((m_backupsRunning.load() || m_trimsRunning.load() > 0) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_backupsRunning.load() && m_trimsRunning.load() == 0;
}

bool Ashvault::shouldSkipBackup(const QUrl &url) const
{
    return shouldSkipBackup(QFile::encodeName(url.toLocalFile()));
}

bool Ashvault::shouldSkipBackup(const QByteArray &path) const
{
    std::optional<TreeSummary> measured;
    return BackupFilter::current().skips(path, measured);
}

Ashvault::TrimPlan Ashvault::planTrim(qint64 limitMiB)
{
    TrimPlan plan;
    plan.limit = mebibytesToBytes(limitMiB);
    const QByteArray folder = BackupRecords::folderPath();
    for (const QByteArray &entry : folderEntryNames(folder).value_or(QList<QByteArray>())) {
        if (entry == BackupJournal::kFileName)
            continue; // Ashvault's own, not a file the user stored there
        const quint64 size = summarizeTree(folder + '/' + entry).bytes;
        plan.sizes.insert(nameFromBytes(entry), size);
        plan.total += size;
    }
    if (plan.total <= plan.limit)
        return plan;
    const QStringList recorded = BackupRecords::backups();
    quint64 recordedTotal = 0;
    for (const QString &name : recorded)
        recordedTotal += plan.sizes.value(name);
    plan.foreignOverLimit = plan.total - recordedTotal > plan.limit;
    quint64 projected = plan.total;
    for (qsizetype next = 0; !plan.foreignOverLimit && projected > plan.limit && next < recorded.size(); ++next) {
        const quint64 size = plan.sizes.value(recorded.at(next));
        plan.doomed << recorded.at(next);
        plan.doomedBytes += size;
        projected -= std::min(projected, size);
    }
    return plan;
}

QStringList Ashvault::expiredBackups(qint64 days, QStringList *damaged)
{
    const double limit = double(days) * double(kSecondsPerDay);
    const QVariantMap dates = BackupRecords::backupDates();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList expired;
    for (const QString &backupName : BackupRecords::backups()) {
        const QVariant date = dates.value(backupName);
        if (date.typeId() != QMetaType::QDateTime || !date.toDateTime().isValid()) {
            if (damaged)
                *damaged << backupName;
            continue;
        }
        if (double(date.toDateTime().msecsTo(now)) / 1000.0 > limit)
            expired << backupName;
    }
    return expired;
}

void Ashvault::trimBackups()
{
    ++m_trimsRunning;
    const auto running = qScopeGuard([this] { --m_trimsRunning; });
    ensureStartupMaintenance();
    // A pass and the daily run may both get here, and the user may be deleting: two
    // trimmers would each delete the oldest, and a trimmer that measured a backup being
    // deleted would take it for a stranger's files and delete one backup too many.
    inFolderOrder([this] { runTrimBody(); });
}

void Ashvault::runTrimBody()
{
    // Backups on a disk that is away are neither measured nor removed.
    if (!checkBackupDisk())
        return;

    const QByteArray folder = BackupRecords::folderPath();
    if (Settings::trimBackups.isOn()) {
        const qint64 thresholdMiB = Settings::trimBackupsThreshold.value();
        const TrimPlan plan = planTrim(thresholdMiB);
        const auto alertStillTooLarge = [](const QString &message) {
            dispatch_after_main([message] { raiseAlert(QString(), message, {tr("D'Oh")}); }, 0.1f);
        };
        if (plan.foreignOverLimit) {
            // Deleting every backup would not bring the folder under the limit: none is deleted.
            quint64 recordedTotal = 0;
            for (const QString &name : BackupRecords::backups())
                recordedTotal += plan.sizes.value(name);
            lw_log_level(LogWarning,
                         QStringLiteral("Warning: the backup folder holds %llu MiB besides the backups, over the "
                                        "limit of %li MiB; no backup is trimmed"),
                         (plan.total - recordedTotal) / quint64(kBytesPerMebibyte), thresholdMiB);
            alertStillTooLarge(tr("Error: no backup has been trimmed: files that %1 did not make fill the backup "
                                  "folder %2 beyond the threshold. please remove them.")
                                   .arg(Bundle::name(), displayPath(folder)));
        } else if (plan.total > plan.limit) {
            // The plan's order, going on past it should a deletion free less than measured.
            const QStringList recorded = BackupRecords::backups();
            BackupsTotal trimmed;
            quint64 total = plan.total;
            qsizetype next = 0;
            while (total > plan.limit && next < recorded.size() && !m_stopping.load()) {
                QStringList chosen;
                QStringList keys;
                quint64 projected = total;
                while (projected > plan.limit && next < recorded.size() && chosen.size() < kTrimBatch) {
                    const QString oldest = recorded.at(next++);
                    lw_log_level(LogNotice, QStringLiteral("size above threshold, we have to trim: %llu > %li"),
                                 projected / quint64(kBytesPerMebibyte), thresholdMiB);
                    lw_log_level(LogNotice, QStringLiteral("deleting backup of file for trimming: %@"), oldest);
                    if (!plan.sizes.contains(oldest))
                        lw_log_level(LogError, QStringLiteral("Error: backup doesn't exist: %@"), oldest);
                    projected -= std::min(projected, plan.sizes.value(oldest));
                    chosen << oldest;
                    const std::optional<BackupRecords::Identity> identity = BackupRecords::identity(oldest);
                    keys << (identity ? TrimmedWhileInTrash::keyOf(*identity, BackupRecords::originalName(oldest))
                                      : QString());
                }
                const QList<std::optional<quint64>> freed = BackupRecords::removeBackupsNow(chosen);
                m_passMemory.trimmed.remember(keys);
                for (qsizetype i = 0; i < chosen.size(); ++i) {
                    // A deletion that failed freed nothing.
                    if (freed.at(i)) {
                        total -= std::min(total, *freed.at(i));
                        trimmed.count += 1;
                        trimmed.bytes += *freed.at(i);
                    }
                }
            }
            if (total > plan.limit && BackupRecords::backups().isEmpty())
                alertStillTooLarge(tr("Error: all backups have been trimmed but the backup folder is still larger "
                                      "than the threshold. you seem to have stored files there. please remove them."));
            announceTrimmed(QStringLiteral("size"), trimmed);
        }
    }

    if (Settings::deleteOld.isOn()) {
        QStringList damaged;
        QStringList expired = expiredBackups(Settings::deleteOldThreshold.value(), &damaged);
        // A record without a date (a damaged settings file) still stands for the user's file:
        // it keeps its place and is dated by its item's change time, when the rename that
        // completed the backup set it, as adoption dates one. Only a record whose name is no
        // file name, or whose item is gone, goes.
        QHash<QString, QDateTime> redated;
        for (qsizetype i = 0; i < damaged.size(); ++i) {
            lw_log_level(LogError, QStringLiteral("Error: damaged backup entry has no date: backup"));
            const std::optional<QByteArray> item = BackupRecords::itemPath(folder, damaged.at(i));
            if (const std::optional<ItemStat> found = item ? statItem(*item) : std::nullopt) {
                redated.insert(damaged.at(i), QDateTime::fromMSecsSinceEpoch(found->changeTimeNs / 1000000, Qt::UTC));
                lw_log_level(LogWarning,
                             QStringLiteral("Warning: backup %@ had no date; dated by its file's change time"),
                             damaged.at(i));
                damaged.removeAt(i--);
            }
        }
        if (!redated.isEmpty()) {
            BackupRecords::setDates(redated);
            expired = expiredBackups(Settings::deleteOldThreshold.value());
        }
        for (const QString &backupName : expired) {
            const QString itemName = BackupRecords::originalName(backupName);
            lw_log_level(LogNotice, QStringLiteral("deleting backup of file: %@ for expiry"), itemName);
            const std::optional<QByteArray> item = BackupRecords::itemPath(folder, backupName);
            if (item && !statItem(*item))
                lw_log_level(LogError, QStringLiteral("Error: backup doesn't exist: %@"), itemName);
        }
        // Only these names go: a pass may have added one meanwhile.
        if (!damaged.isEmpty())
            BackupRecords::remove(damaged);
        BackupsTotal removed;
        for (qsizetype start = 0; start < expired.size() && !m_stopping.load(); start += kTrimBatch)
            for (const std::optional<quint64> &freed : BackupRecords::removeBackupsNow(expired.mid(start, kTrimBatch)))
                if (freed) {
                    removed.count += 1;
                    removed.bytes += *freed;
                }
        announceTrimmed(QStringLiteral("age"), removed);
    }
}

void Ashvault::armDailyTimer()
{
    // Trimming walks the backup folder: it runs in the background, never freezing the window.
    // A day that ended while the machine slept is made up for once, on waking.
    const auto daily = [this] {
        ++m_backgroundTasks;
        dispatch_async_back([this] {
            if (!m_stopping.load())
                trimBackups();
            --m_backgroundTasks;
        });
        sendPing(QStringLiteral("ping"), QStringLiteral("ping-daily"));
        armDailyTimer();
    };
    if (m_trimTimer)
        m_trimTimer->deleteLater();
    m_trimTimer = new KTCorrectTimer(KTCorrectTimer::now().addSecs(kSecondsPerDay), daily, daily, this);
}

void Ashvault::announceTrimmed(const QString &reason, const BackupsTotal &removed)
{
    if (removed.count == 0)
        return;
    dispatch_async_main([reason, removed] {
        notificationCenter->post(kBackupsTrimmedKey, nullptr,
                                 {{QStringLiteral("Reason"), reason},
                                  {QStringLiteral("Count"), qint64(removed.count)},
                                  {QStringLiteral("Bytes"), qint64(removed.bytes)}});
    });
}

// Usage pings go to the report server when one is configured.
void Ashvault::sendPing(const QString &value, const QString &kind) { KTServerLogging::log(value, kind); }
