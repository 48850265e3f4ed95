#include "ashvault.h"

#include "backupjournal.h"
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
#include <platform/directoryobserver.h>
#include <platform/mounttable.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/trash.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype kMaximumNameBytes = 255;
constexpr qsizetype kBatchItems = 2000;
constexpr qint64 kBatchMilliseconds = 500;
constexpr qsizetype kTrimBatch = 64;

// The file system's clock at full precision: a time cut to milliseconds lies up to a
// millisecond behind a change just made, which then looked as if it lay ahead.
qint64 nowNs()
{
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

quint64 mebibytesToBytes(qint64 mebibytes)
{
    if (mebibytes <= 0)
        return 0;
    if (quint64(mebibytes) > std::numeric_limits<quint64>::max() / quint64(kBytesPerMebibyte))
        return std::numeric_limits<quint64>::max();
    return quint64(mebibytes) * quint64(kBytesPerMebibyte);
}

// The separators of "yyyy-MM-dd_HH.mm.ss__": the shape of a backup name.
bool hasBackupNameShape(const QString &name)
{
    return name.size() >= 23 && name.at(4) == QLatin1Char('-') && name.at(7) == QLatin1Char('-') &&
           name.at(10) == QLatin1Char('_') && name.at(19) == QLatin1Char('_') &&
           name.at(20) == QLatin1Char('_');
}

// The filter's settings, read afresh for each question, or once for a whole pass.
struct FilterSettings
{
    bool skipTypes = false;
    QStringList types;
    bool skipLarge = false;
    quint64 largeLimit = 0;

    static FilterSettings current()
    {
        FilterSettings settings;
        settings.skipTypes = Settings::skipTypes.isOn();
        // Every single whitespace character separates, so doubled or edge blanks make empty words.
        static const QRegularExpression whitespace(QStringLiteral("\\s"));
        if (settings.skipTypes)
            settings.types = Settings::skipTypesList.value().split(whitespace);
        settings.skipLarge = Settings::skipLarge.isOn();
        if (settings.skipLarge)
            settings.largeLimit = mebibytesToBytes(Settings::skipLargeThreshold.value());
        return settings;
    }
};

bool shouldSkipName(const QString &name, const FilterSettings &settings)
{
    if (name == QLatin1String(".DS_Store"))
        return true;
    // A backup moved back into the Trash, or one being put back.
    if (hasBackupNameShape(name) || name.startsWith(QLatin1String(partialCopyPrefix())))
        return true;
    if (settings.skipTypes) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
        if (settings.types.contains(extension))
            return true;
    }
    return false;
}

// The filter: the cheap name tests first, the size walk (kept for the caller) last.
bool skipItem(const QByteArray &path, std::optional<TreeSummary> &measured, const FilterSettings &settings)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (shouldSkipName(nameFromBytes(name), settings))
        return true;
    if (settings.skipLarge) {
        if (!measured)
            measured = summarizeTree(path);
        if (measured->bytes > settings.largeLimit)
            return true;
    }
    return false;
}

BackupRecords::Identity identityOf(const TreeSummary &summary, quint64 inode)
{
    return {summary.bytes, summary.entries, summary.latestModificationNs, inode};
}

// Trimmed backups are remembered by what their item was, without the inode, which a
// record adopted from the folder does not know.
QString trimmedKey(const BackupRecords::Identity &identity, const QString &itemName)
{
    BackupRecords::Identity withoutInode = identity;
    withoutInode.inode = 0;
    return withoutInode.toText() + QLatin1Char('/') + itemName;
}

// How long after an item arrives its info file is still looked for: desktops write it
// first, but a tool that moves items in by hand may write it late.
constexpr qint64 kLateInfoNs = 600'000'000'000;

// Where the Trash says the item `name` came from. nullopt, with *settled false, while
// it has no info file (yet); a present but unusable one is logged once and settles it.
std::optional<BackupRecords::Origin> trashOrigin(const TrashDisks::Source &trashSource,
                                                 const QByteArray &name, bool *settled)
{
    const QByteArray &trashRoot = trashSource.root;
    struct stat st = {};
    const QByteArray infoPath = trashRoot + "/info/" + name + ".trashinfo";
    if (lstat(infoPath.constData(), &st) != 0 && (errno == ENOENT || errno == ENAMETOOLONG)) {
        // A name with no room left for the info file's suffix never has one.
        *settled = errno == ENAMETOOLONG;
        return std::nullopt;
    }
    *settled = true;
    const std::optional<Trash::Info> info = Trash::readInfo(trashRoot, name, trashSource.topDir);
    if (!info)
        return std::nullopt;
    return BackupRecords::Origin{info->originalPath, info->deletionDate, trashSource.topDir};
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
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
                         errorText(errno));
    }
    ++m_backgroundTasks;
    dispatch_async_back([this] {
        ensureStartupMaintenance();
        --m_backgroundTasks;
    });

    refreshStatus();

    if (observeTrash) {
        m_observation = startObserving(
            StandardFolders::trashFilesFolder(), [this](const QVariantList &) { trashDidChange(); }, false);
        // Other disks: mounted, unmounted, a first deletion there, the user's choice.
        m_topWatcher = new QFileSystemWatcher(this);
        const auto disksChanged = [this] {
            refreshDiskObservations();
            trashDidChange();
        };
        connect(m_topWatcher, &QFileSystemWatcher::directoryChanged, this, disksChanged);
        m_mountWatcher = new MountWatcher(this);
        connect(m_mountWatcher, &MountWatcher::changed, this, disksChanged);
        m_disksToken = notificationCenter->addObserver(kTrashDisksChangedKey,
                                                       [disksChanged](const auto &) { disksChanged(); });
        m_putBackToken = notificationCenter->addObserver(kPutBackSourceRemovedKey,
                                                         [this](const auto &) { trashDidChange(); });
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

void Ashvault::putRightWhatACrashLeft()
{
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
        if (const QString shared = QFile::decodeName(disk.mount.mountPoint + "/.Trash");
            QFileInfo(shared).isDir())
            tops << shared;
        if (!disk.covered)
            continue;
        for (const QByteArray &trashFolder : disk.trashes) {
            covered.insert(trashFolder);
            if (!m_diskObservations.contains(trashFolder))
                m_diskObservations.insert(trashFolder,
                                          startObserving(
                                              QFile::decodeName(trashFolder + "/files"),
                                              [this](const QVariantList &) { trashDidChange(); }, false));
        }
    }
    m_diskObservations.removeIf([&](const auto &entry) { return !covered.contains(entry.key()); });
    if (const QStringList watched = m_topWatcher->directories(); !watched.isEmpty())
        m_topWatcher->removePaths(watched);
    if (!tops.isEmpty())
        m_topWatcher->addPaths(tops);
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
    const QByteArray mark =
        "~" + QCryptographicHash::hash(itemName, QCryptographicHash::Sha1).toHex().left(8);
    const qsizetype room = kMaximumNameBytes - head.size() - mark.size() - tail.size() - extension.size();
    return head + utf8Prefix(stem, room) + mark + tail + extension;
}

void Ashvault::runPassBody()
{
    if (m_passStartHook)
        m_passStartHook();
    ensureStartupMaintenance();

    const QByteArray folder = BackupRecords::folderPath();
    const QDateTime listedAt = QDateTime::currentDateTimeUtc();
    const FilterSettings filter = FilterSettings::current();

    // The home Trash and those of the covered disks. A removable disk's Trash with items
    // the user has not chosen to protect is offered once.
    QList<TrashDisks::Source> sources{{QFile::encodeName(StandardFolders::trashFolder()), {}}};
    for (const TrashDisks::Disk &disk : TrashDisks::find(MountTable::read())) {
        for (const QByteArray &trashFolder : disk.trashes) {
            if (disk.covered) {
                sources << TrashDisks::Source{trashFolder, disk.mount.mountPoint};
            } else if (disk.removable && !disk.chosen && !TrashDisks::wasOffered(disk.mount.mountPoint) &&
                       !folderEntryNames(trashFolder + "/files").value_or(QList<QByteArray>()).isEmpty()) {
                TrashDisks::setOffered(disk.mount.mountPoint);
                dispatch_async_main([mountPoint = QFile::decodeName(disk.mount.mountPoint)] {
                    notificationCenter->post(kTrashDiskOfferedKey, nullptr,
                                             QVariantMap{{QStringLiteral("MountPoint"), mountPoint}});
                });
            }
        }
    }

    // The items trashed last are copied last, so trimming, which removes the oldest
    // backups first, keeps the newest items.
    struct Candidate
    {
        qsizetype source;
        QByteArray name;
        ItemStat stat;
    };
    QList<Candidate> items;
    for (qsizetype source = 0; source < sources.size(); ++source) {
        const QByteArray files = sources.at(source).files();
        // A disk unmounted since the look has no listing: its part of the pass is empty.
        for (const QByteArray &name : folderEntryNames(files).value_or(QList<QByteArray>()))
            if (const std::optional<ItemStat> itemStat = statItem(files + '/' + name))
                items << Candidate{source, name, *itemStat};
    }
    // Taken after the listing: an item put back is marked before it appears, so every
    // such item the listing holds has its mark here.
    const QHash<QString, QString> putBack = BackupRecords::putBackMarks();
    std::stable_sort(items.begin(), items.end(), [](const Candidate &a, const Candidate &b) {
        return a.stat.changeTimeNs < b.stat.changeTimeNs;
    });

    // The backup folder's disk away (an empty mount point in its place): nothing is written
    // there; the mount table's next change brings the next pass.
    if (!checkBackupDisk()) {
        lw_log_level(LogInfo,
                     QStringLiteral("backup paused, the disk that holds the backups is not connected: %lli items "
                                    "in the Trash wait for it"),
                     qint64(items.size()));
        dispatch_async_main([self = QPointer(this)] {
            if (self)
                self->passFinished(false, false);
        });
        return;
    }
    if (!QFile::exists(QFile::decodeName(folder)))
        mkdir(folder.constData(), 0700);
    const int folderFd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int folderError = folderFd < 0 ? errno : 0;
    const auto closeFolder = qScopeGuard([folderFd] {
        if (folderFd >= 0)
            close(folderFd);
    });

    bool copied = false;
    bool retryLater = false;
    QList<BackupFailure> failures;
    QList<BackupFailure> incomplete;
    QList<PendingCopy> batch;
    QSet<QByteArray> reserved;
    QSet<QByteArray> present;
    QElapsedTimer sinceCommit;
    sinceCommit.start();
    const qint64 settleNs = qint64(settleSeconds * 1e9);
    const qint64 settleLimitNs = qint64(settleLimitSeconds * 1e9);

    for (const Candidate &candidate : std::as_const(items)) {
        if (m_stopping.load())
            break;
        const QByteArray &name = candidate.name;
        const TrashDisks::Source &trashSource = sources.at(candidate.source);
        const QByteArray source = trashSource.files() + '/' + name;
        present.insert(source);
        const QString itemName = nameFromBytes(name);
        if (const auto mark = putBack.constFind(nameFromBytes(source)); mark != putBack.cend()) {
            // The mark stands for its backup: with the backup gone (expired, trimmed,
            // deleted), the item is an ordinary Trash item again.
            const std::optional<QByteArray> backup = recordNameToComponent(mark.value());
            struct stat st = {};
            if (backup && BackupRecords::contains(mark.value()) && folderFd >= 0 &&
                fstatat(folderFd, backup->constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                lw_log_level(LogInfo,
                             QStringLiteral("skipping backup of file - put back from its backup: %@"), itemName);
                continue;
            }
            lw_log_level(LogNotice,
                         QStringLiteral("%@ was put back from backup %@, which is gone: backing it up again"),
                         itemName, mark.value());
            BackupRecords::unmarkPutBack(mark.key());
        }
        // What the item is now: while its top entry is as last measured, so is the rest
        // (and so is its date, whose local-time formatting is the costly part of a look).
        std::optional<TreeSummary> summary;
        BackupRecords::Identity identity;
        QByteArray datePart;
        const auto seen = m_seen.constFind(source);
        if (seen != m_seen.cend() && seen->inode == candidate.stat.inode &&
            seen->changeNs == candidate.stat.changeTimeNs &&
            seen->modificationNs == candidate.stat.modificationTimeNs) {
            identity = seen->identity;
            datePart = seen->datePart;
        } else {
            if (candidate.stat.type != ItemStat::Type::Directory) {
                identity = {candidate.stat.size, 1, candidate.stat.modificationTimeNs, candidate.stat.inode};
            } else {
                summary = summarizeTree(source);
                identity = identityOf(*summary, candidate.stat.inode);
            }
            datePart =
                backupDatePart(QDateTime::fromMSecsSinceEpoch(candidate.stat.modificationTimeNs / 1000000))
                    .toLatin1();
        }
        SeenItem &seenItem = m_seen[source];
        if (seenItem.inode != candidate.stat.inode || seenItem.firstSeenNs == 0)
            seenItem = {candidate.stat.inode, 0, 0, {}, {}, nowNs(), false};
        seenItem.changeNs = candidate.stat.changeTimeNs;
        seenItem.modificationNs = candidate.stat.modificationTimeNs;
        seenItem.identity = identity;
        seenItem.datePart = datePart;

        // The backup name: the first of "date__name", "date__name~2"… that is free or
        // already holds this very item.
        QByteArray backupName;
        bool haveIt = false;
        for (int variant = 1; variant <= 1000 && backupName.isEmpty(); ++variant) {
            const QByteArray candidateName = backupNameFor(datePart, name, variant);
            if (reserved.contains(candidateName))
                continue;
            switch (BackupRecords::match(nameFromBytes(candidateName), identity)) {
            case BackupRecords::Match::Same:
                haveIt = true;
                backupName = candidateName;
                break;
            case BackupRecords::Match::Absent:
                // Unrecorded but there (put into the folder by hand since the start, which
                // adopts such entries): taken all the same, or the item would wait for it for ever.
                if (struct stat st = {}; folderFd < 0 || (fstatat(folderFd, candidateName.constData(), &st,
                                                                  AT_SYMLINK_NOFOLLOW) != 0 &&
                                                          errno == ENOENT))
                    backupName = candidateName;
                break;
            case BackupRecords::Match::Other:
                break;
            }
        }
        if (haveIt) {
            lw_log_level(LogNotice, QStringLiteral("skipping backup of file - we already have it: %@"),
                         itemName);
            const QString recordName = nameFromBytes(backupName);
            // A backup adopted after a crash knows its name only, which here is not the item's.
            if (backupName != datePart + "__" + name && BackupRecords::originalName(recordName) != itemName)
                BackupRecords::setOriginalName(recordName, itemName);
            // An info file written after the item arrived still reaches its backup.
            if (!seenItem.originSettled) {
                if (BackupRecords::origin(recordName))
                    seenItem.originSettled = true;
                else if (const auto origin = trashOrigin(trashSource, name, &seenItem.originSettled))
                    BackupRecords::setOrigin(recordName, *origin);
                else if (nowNs() - seenItem.firstSeenNs > kLateInfoNs)
                    seenItem.originSettled = true;
            }
            if (BackupRecords::isIncomplete(recordName))
                incomplete << BackupFailure{
                    itemName, QStringLiteral("Backed up without the entries that could not be read")};
            continue;
        }
        if (backupName.isEmpty()) {
            failures << BackupFailure{itemName, QStringLiteral("Too many different items of this name")};
            continue;
        }
        {
            QMutexLocker lock(&m_trimmedLock);
            const auto trimmed = m_trimmedWhileInTrash.find(trimmedKey(identity, itemName));
            if (trimmed != m_trimmedWhileInTrash.end()) {
                if (!trimmed.value())
                    lw_log_level(
                        LogNotice,
                        QStringLiteral("skipping backup of file - trimmed while still in the Trash: %@"),
                        itemName);
                trimmed.value() = true;
                continue;
            }
        }
        if (skipItem(source, summary, filter)) {
            lw_log_level(LogNotice, QStringLiteral("skipping backup of file - filtered: %@"), itemName);
            continue;
        }

        if (!summary)
            summary = summarizeTree(source);
        if (!summary->exists)
            continue;
        // An item still arriving (a desktop copying it into the Trash piece by piece) is
        // left for a later pass, but not for ever: one written to without end, or one whose
        // change times lie ahead of the clock, is copied as it stands. Once: while it goes
        // on changing, every pass would add another whole copy of it (and trimming would
        // make room for them by removing other backups); its next backup is of it settled.
        const qint64 now = nowNs();
        bool asItStands = false;
        if (summary->latestChangeNs > now - settleNs && summary->latestChangeNs <= now) {
            Unsettled &unsettled = m_unsettled[source];
            if (unsettled.sinceNs == 0)
                unsettled.sinceNs = now;
            if (unsettled.copiedAsItStands || now - unsettled.sinceNs < settleLimitNs) {
                lw_log_level(LogInfo, QStringLiteral("waiting for %@ to settle before backing it up"),
                             itemName);
                retryLater = true;
                continue;
            }
            asItStands = true;
            lw_log_level(LogWarning, QStringLiteral("Warning: %@ keeps changing; backing it up as it stands"),
                         itemName);
        } else if (m_unsettled.remove(source) == 0 && summary->latestChangeNs > now) {
            m_unsettled.insert(source, {now, false}); // noted, so the line below is written once
            lw_log_level(LogInfo, QStringLiteral("%@ has change times ahead of the clock; backing it up now"),
                         itemName);
        }

        CopyOptions options;
        options.keepPartial = true;
        options.skipUnreadable = true;
        options.cancel = &m_stopping;
        CopyResult result;
        if (folderFd >= 0) {
            result = copyItem(source, folderFd, backupName, options);
        } else {
            result.error = folderError;
            result.reason =
                QStringLiteral("The backup folder cannot be opened: %1").arg(errorText(folderError));
        }
        if (!result.ok) {
            if (result.error == ECANCELED)
                break;
            if (!statItem(source)) {
                lw_log_level(LogWarning,
                             QStringLiteral("Warning: %@ left the Trash before it could be copied"),
                             itemName);
                continue;
            }
            if (result.error == EEXIST) {
                // Something unrecorded stands under that name: the next pass picks another.
                reserved.insert(backupName);
                retryLater = true;
                continue;
            }
            lw_log_level(LogError, QStringLiteral("Error: could not back up %@: %@"), itemName,
                         result.reason);
            failures << BackupFailure{itemName, result.reason};
            continue;
        }
        if (m_passStepHook)
            m_passStepHook(PassStep::Copied, source);
        // The copy read the whole item. Gone from the Trash since: this copy is all that is
        // left of it and is kept. Still there but changed: it is still arriving.
        const TreeSummary after = summarizeTree(source);
        if (after.exists && after != *summary && !asItStands) {
            removeItem(folderFd, result.partialName);
            lw_log_level(
                LogWarning,
                QStringLiteral("Warning: %@ changed while it was copied; it will be backed up later"),
                itemName);
            retryLater = true;
            continue;
        }
        for (const QByteArray &entry : std::as_const(result.unreadable))
            lw_log_level(LogWarning,
                         QStringLiteral("Warning: could not read %@; the backup of %@ is incomplete"),
                         displayPath(entry), itemName);
        if (!result.unreadable.isEmpty())
            incomplete << BackupFailure{
                itemName,
                makeString(
                    QStringLiteral("Backed up without %lli entries that could not be read, such as %@"),
                    qint64(result.unreadable.size()), displayPath(result.unreadable.first()))};

        PendingCopy pending;
        pending.partialName = result.partialName;
        pending.backupName = backupName;
        pending.folder = candidate.stat.type == ItemStat::Type::Directory;
        pending.itemName = itemName;
        pending.record.name = nameFromBytes(backupName);
        pending.record.identity = identity;
        pending.record.incomplete = !result.unreadable.isEmpty();
        if (backupName != datePart + "__" + name)
            pending.record.originalName = itemName;
        pending.record.origin = trashOrigin(trashSource, name, &seenItem.originSettled);
        batch << pending;
        reserved.insert(backupName);
        if (asItStands)
            m_unsettled[source].copiedAsItStands = true;
        if (batch.size() >= kBatchItems || sinceCommit.elapsed() >= kBatchMilliseconds) {
            commitBatch(folder, folderFd, batch, copied);
            sinceCommit.restart();
        }
    }
    commitBatch(folder, folderFd, batch, copied);

    // What left the Trash is forgotten.
    m_seen.removeIf([&](const auto &entry) { return !present.contains(entry.key()); });
    m_unsettled.removeIf([&](const auto &entry) { return !present.contains(entry.key()); });
    if (!m_stopping.load()) {
        QSet<QString> presentNames;
        QSet<QString> presentPaths;
        for (const QByteArray &path : std::as_const(present)) {
            presentNames.insert(nameFromBytes(path.mid(path.lastIndexOf('/') + 1)));
            presentPaths.insert(nameFromBytes(path));
        }
        BackupRecords::forgetPutBack(presentPaths, listedAt);
        QMutexLocker lock(&m_trimmedLock);
        m_trimmedWhileInTrash.removeIf([&](const auto &entry) {
            return !presentNames.contains(entry.key().mid(entry.key().indexOf(QLatin1Char('/')) + 1));
        });
    }

    const bool failing = !failures.isEmpty();
    BackupFailures::replace(failures + incomplete);

    if (copied && !m_stopping.load())
        trimBackups();

    // Main-thread work holds the engine weakly: tests make and drop engines in turn.
    dispatch_async_main([self = QPointer(this), retryLater, failing] {
        if (self)
            self->passFinished(retryLater, failing);
    });
}

void Ashvault::commitBatch(const QByteArray &folder, int folderFd, QList<PendingCopy> &batch, bool &copied)
{
    if (batch.isEmpty())
        return;
    // Every copy's data and entries reach the disk before any of them gets its backup
    // name, and the names before the records: a power cut leaves no record of a copy
    // that is not all there. What the records will say of each goes into the journal
    // first, with the copies: a backup is never on disk without it.
    for (PendingCopy &pending : batch)
        pending.record.made = QDateTime::currentDateTimeUtc();
    QList<BackupRecords::NewRecord> journalled;
    for (const PendingCopy &pending : std::as_const(batch))
        journalled << pending.record;
    BackupJournal::recordMade(folder, journalled);
    if (syncfs(folderFd) < 0)
        lw_log_level(LogWarning, QStringLiteral("Warning: could not flush the backups to disk: %@"),
                     errorText(errno));
    if (m_passStepHook)
        m_passStepHook(PassStep::BeforeCommit, {});
    QList<BackupRecords::NewRecord> records;
    QStringList made;
    QStringList notMade;
    for (PendingCopy &pending : batch) {
        const int error = renameNoReplace(folderFd, pending.partialName, pending.backupName, pending.folder);
        if (error != 0) {
            removeItem(folderFd, pending.partialName);
            lw_log_level(LogError, QStringLiteral("Error: could not back up %@: %@"), pending.itemName,
                         errorText(error));
            notMade << pending.record.name;
            continue;
        }
        records << pending.record;
        made << pending.itemName;
    }
    fsync(folderFd);
    BackupJournal::recordRemoved(folder, notMade);
    BackupRecords::append(records);
    for (const QString &itemName : std::as_const(made))
        lw_log_level(LogNotice, QStringLiteral("making backup of file: %@"), itemName);
    copied = copied || !records.isEmpty();
    batch.clear();
}

void Ashvault::passFinished(bool retryLater, bool failing)
{
    m_backupsRunning = false;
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
    const int first =
        configured > 0 ? int(std::min<qint64>(configured, retryLastSeconds)) : retryFirstSeconds;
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
    return skipItem(path, measured, FilterSettings::current());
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
    for (qsizetype next = 0; !plan.foreignOverLimit && projected > plan.limit && next < recorded.size();
         ++next) {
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
    // A pass and the daily run may both get here; two trimmers would each delete the oldest.
    static QMutex trimming;
    ++m_trimsRunning;
    const auto running = qScopeGuard([this] { --m_trimsRunning; });
    ensureStartupMaintenance();
    QMutexLocker lock(&trimming);
    // Backups on a disk that is away are neither measured nor removed.
    if (!checkBackupDisk())
        return;

    const QByteArray folder = BackupRecords::folderPath();
    if (Settings::trimBackups.isOn()) {
        const qint64 thresholdMiB = Settings::trimBackupsThreshold.value();
        const TrimPlan plan = planTrim(thresholdMiB);
        const auto alertStillTooLarge = [] {
            dispatch_after_main(
                [] {
                    raiseAlert(QString(),
                               QStringLiteral("Error: all backups have been trimmed but the backup folder is "
                                              "still larger than the threshold. you seem to have stored "
                                              "files there. please remove them."),
                               {QStringLiteral("D'Oh")});
                },
                0.1f);
        };
        if (plan.foreignOverLimit) {
            // Deleting every backup would not bring the folder under the limit: none is deleted.
            quint64 recordedTotal = 0;
            for (const QString &name : BackupRecords::backups())
                recordedTotal += plan.sizes.value(name);
            lw_log_level(
                LogWarning,
                QStringLiteral("Warning: the backup folder holds %llu MiB besides the backups, over the "
                               "limit of %li MiB; no backup is trimmed"),
                (plan.total - recordedTotal) / quint64(kBytesPerMebibyte), thresholdMiB);
            alertStillTooLarge();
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
                    lw_log_level(LogNotice,
                                 QStringLiteral("size above threshold, we have to trim: %llu > %li"),
                                 projected / quint64(kBytesPerMebibyte), thresholdMiB);
                    lw_log_level(LogNotice, QStringLiteral("deleting backup of file for trimming: %@"),
                                 oldest);
                    if (!plan.sizes.contains(oldest))
                        lw_log_level(LogError, QStringLiteral("Error: backup doesn't exist: %@"), oldest);
                    projected -= std::min(projected, plan.sizes.value(oldest));
                    chosen << oldest;
                    const std::optional<BackupRecords::Identity> identity = BackupRecords::identity(oldest);
                    keys << (identity ? trimmedKey(*identity, BackupRecords::originalName(oldest))
                                      : QString());
                }
                const QList<std::optional<quint64>> freed = BackupRecords::removeBackupsNow(chosen);
                QMutexLocker remember(&m_trimmedLock);
                for (qsizetype i = 0; i < chosen.size(); ++i) {
                    // A deletion that failed freed nothing.
                    if (freed.at(i)) {
                        total -= std::min(total, *freed.at(i));
                        trimmed.count += 1;
                        trimmed.bytes += *freed.at(i);
                    }
                    if (!keys.at(i).isEmpty())
                        m_trimmedWhileInTrash.insert(keys.at(i), false);
                }
            }
            if (total > plan.limit && BackupRecords::backups().isEmpty())
                alertStillTooLarge();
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
                lw_log_level(LogWarning, QStringLiteral("Warning: backup %@ had no date; dated by its file's change time"),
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
            for (const std::optional<quint64> &freed :
                 BackupRecords::removeBackupsNow(expired.mid(start, kTrimBatch)))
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
void Ashvault::sendPing(const QString &value, const QString &kind)
{
    KTServerLogging::log(value, kind);
}
