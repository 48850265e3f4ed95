// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backuppass.h"

#include "ashvault.h"
#include "backupjournal.h"
#include "keys.h"
#include "restoration.h"

#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/filenames.h>
#include <platform/mounttable.h>
#include <platform/notificationcenter.h>
#include <platform/trash.h>

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype kBatchItems = 2000;
// Departures from one Trash this soon after its last emptying belong to that emptying: a
// Trash of thousands of items takes several passes to empty.
constexpr qint64 kEmptyingJoinSeconds = 30;
constexpr qint64 kBatchMilliseconds = 500;

// How long after an item arrives its info file is still looked for: desktops write it
// first, but a tool that moves items in by hand may write it late.
constexpr qint64 kLateInfoNs = 600'000'000'000;

// The file system's clock at full precision: a time cut to milliseconds lies up to a
// millisecond behind a change just made, which then looked as if it lay ahead.
qint64 nowNs()
{
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Where the Trash says the item `name` came from. nullopt, with *settled false, while
// it has no info file (yet); a present but unusable one is logged once and settles it.
std::optional<BackupRecords::Origin> trashOrigin(const TrashDisks::Source &trashSource, const QByteArray &name,
                                                 bool *settled)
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

// What summarizeTree says of an item that is not a folder, from the listing's look at it:
// a change since then shows in the summary taken after its copy.
TreeSummary summaryOfEntry(const ItemStat &stat)
{
    TreeSummary summary;
    summary.exists = true;
    summary.entries = 1;
    summary.bytes = stat.size;
    summary.latestModificationNs = stat.modificationTimeNs;
    summary.latestChangeNs = stat.changeTimeNs;
    return summary;
}
} // namespace

BackupRecords::Identity identityOf(const TreeSummary &summary, quint64 inode)
{
    return {summary.bytes, summary.entries, summary.latestModificationNs, inode};
}

BackupRecords::Identity identityOf(const QByteArray &path, const ItemStat &stat, std::optional<TreeSummary> *summary)
{
    if (stat.type != ItemStat::Type::Directory)
        return {stat.size, 1, stat.modificationTimeNs, stat.inode};
    const TreeSummary measured = summarizeTree(path);
    if (summary)
        *summary = measured;
    return identityOf(measured, stat.inode);
}

std::optional<BackupRecords::Identity> identityOf(const QByteArray &path)
{
    const std::optional<ItemStat> stat = statItem(path);
    if (!stat)
        return std::nullopt;
    return identityOf(path, *stat);
}

QString TrimmedWhileInTrash::keyOf(const BackupRecords::Identity &identity, const QString &itemName)
{
    BackupRecords::Identity withoutInode = identity;
    withoutInode.inode = 0;
    return withoutInode.toText() + QLatin1Char('/') + itemName;
}

void TrimmedWhileInTrash::remember(const QStringList &keys)
{
    QMutexLocker lock(&m_lock);
    for (const QString &key : keys)
        if (!key.isEmpty())
            m_items.insert(key, false);
}

bool TrimmedWhileInTrash::holds(const BackupRecords::Identity &identity, const QString &itemName)
{
    QMutexLocker lock(&m_lock);
    const auto trimmed = m_items.find(keyOf(identity, itemName));
    if (trimmed == m_items.end())
        return false;
    if (!trimmed.value())
        lw_log_level(LogNotice, QStringLiteral("skipping backup of file - trimmed while still in the Trash: %@"),
                     itemName);
    trimmed.value() = true;
    return true;
}

void TrimmedWhileInTrash::keepOnly(const QSet<QString> &presentNames)
{
    QMutexLocker lock(&m_lock);
    m_items.removeIf([&](const auto &entry) {
        return !presentNames.contains(entry.key().mid(entry.key().indexOf(QLatin1Char('/')) + 1));
    });
}

BackupPass::BackupPass(Memory &memory, Tuning tuning)
    : m_memory(memory), m_tuning(std::move(tuning)), m_folder(BackupRecords::folderPath()),
      m_listedAt(QDateTime::currentDateTimeUtc()), m_filter(BackupFilter::current())
{
}

BackupPass::~BackupPass()
{
    if (m_folderFd >= 0)
        close(m_folderFd);
}

BackupPass::Outcome BackupPass::run()
{
    findTrashes();
    listCandidates();
    // The backup folder's disk away (an empty mount point in its place): nothing is written
    // there; the mount table's next change brings the next pass.
    if (!Ashvault::checkBackupDisk()) {
        lw_log_level(LogInfo,
                     QStringLiteral("backup paused, the disk that holds the backups is not connected: %lli items "
                                    "in the Trash wait for it"),
                     qint64(m_candidates.size()));
        m_outcome.paused = true;
        m_outcome.reported = BackupFailures::current();
        m_outcome.skipped = BackupFailures::skipped();
        return m_outcome;
    }
    openBackupFolder();
    m_sinceCommit.start();
    for (const Candidate &candidate : std::as_const(m_candidates)) {
        if (m_tuning.stopping && m_tuning.stopping->load())
            break;
        const Copy copied = backUp(candidate);
        if (copied == Copy::Cancelled)
            break;
        if (copied == Copy::Done && (m_batch.size() >= kBatchItems || m_sinceCommit.elapsed() >= kBatchMilliseconds))
            commitBatch();
    }
    commitBatch();
    noteEmptyings();
    forgetWhatLeft();
    m_outcome.failing = !m_failures.isEmpty();
    m_outcome.reported = m_failures + m_incomplete;
    m_outcome.skipped = m_skipped;
    return m_outcome;
}

// The home Trash and those of the covered disks. A removable disk's Trash with items the
// user has not chosen to protect is offered once.
void BackupPass::findTrashes()
{
    m_sources = TrashDisks::home();
    for (const TrashDisks::Disk &disk : TrashDisks::find(MountTable::read())) {
        for (const QByteArray &trashFolder : disk.trashes) {
            if (disk.covered) {
                m_sources << TrashDisks::Source{trashFolder, disk.mount.mountPoint};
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
}

// The items trashed last are copied last, so trimming, which removes the oldest backups
// first, keeps the newest items.
void BackupPass::listCandidates()
{
    for (qsizetype source = 0; source < m_sources.size(); ++source) {
        const QByteArray files = m_sources.at(source).files();
        // A disk unmounted since the look has no listing: its part of the pass is empty.
        const std::optional<QList<QByteArray>> names = folderEntryNames(files);
        if (names)
            m_listedTrashes.insert(files);
        m_listedFolders << statItem(files);
        for (const QByteArray &name : names.value_or(QList<QByteArray>())) {
            m_listed.insert(files + '/' + name);
            if (const std::optional<ItemStat> itemStat = statItem(files + '/' + name))
                m_candidates << Candidate{source, name, *itemStat};
        }
    }
    // Taken after the listing: an item put back is marked before it appears, so every
    // such item the listing holds has its mark here.
    m_putBack = BackupRecords::putBackMarks();
    std::stable_sort(m_candidates.begin(), m_candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.stat.changeTimeNs < b.stat.changeTimeNs; });
}

void BackupPass::openBackupFolder()
{
    if (!QFile::exists(QFile::decodeName(m_folder)))
        mkdir(m_folder.constData(), 0700);
    m_folderFd = open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_folderError = m_folderFd < 0 ? errno : 0;
    m_flushWaitsOnly = m_folderFd >= 0 && flushWaitsOnly(m_folderFd);
}

BackupPass::Copy BackupPass::backUp(const Candidate &candidate)
{
    const QByteArray source = m_sources.at(candidate.source).files() + '/' + candidate.name;
    m_present.insert(source);
    if (m_goneSources.contains(candidate.source))
        return Copy::Skipped;
    Look look = lookAt(candidate);
    if (isPutBackFromItsBackup(candidate, look))
        return Copy::Skipped;
    bool haveIt = false;
    const QByteArray backupName = chooseBackupName(look, candidate.name, &haveIt);
    if (haveIt) {
        noteAlreadyBackedUp(candidate, look, backupName);
        return Copy::Skipped;
    }
    if (backupName.isEmpty()) {
        m_failures << BackupFailure::because(
            look.itemName, QT_TRANSLATE_NOOP("BackupFailure", "Too many different items of this name"));
        return Copy::Skipped;
    }
    if (m_memory.trimmed.holds(look.identity, look.itemName))
        return Copy::Skipped;
    // Anything but a folder is measured by the listing already.
    if (!look.summary && candidate.stat.type != ItemStat::Type::Directory)
        look.summary = summaryOfEntry(candidate.stat);
    if (const BackupFilter::Skip skip = m_filter.skipOf(look.path, look.summary); skip != BackupFilter::Skip::No) {
        if (firstToTell(look.path, Filtered))
            lw_log_level(LogNotice, QStringLiteral("skipping backup of file - filtered: %@"), look.itemName);
        if (skip != BackupFilter::Skip::Internal)
            m_skipped << BackupFilter::skipped(skip, look.itemName);
        return Copy::Skipped;
    }
    if (!look.summary)
        look.summary = summarizeTree(look.path);
    if (!look.summary->exists)
        return Copy::Skipped;
    bool asItStands = false;
    if (waitsToSettle(look, &asItStands))
        return Copy::Skipped;
    return copy(candidate, look, backupName, asItStands);
}

// The mark stands for its backup, and only for the very item put back: one edited,
// replaced or made anew at that path since (with no pass there to see the path empty) is
// news, and so is the item once its backup is gone (expired, trimmed, deleted). A mark
// that does not say what was put back (an older version's) cannot tell, so it is taken as
// not matching: a second backup costs room, a missed one loses the item.
bool BackupPass::isPutBackFromItsBackup(const Candidate &candidate, const Look &look)
{
    const auto mark = m_putBack.constFind(nameFromBytes(look.path));
    if (mark == m_putBack.cend())
        return false;
    const QString &record = mark->backup;
    if (!mark->holds(look.identity)) {
        // A put-back notes its item a moment after the item takes its name: one that has just
        // arrived waits for a later pass.
        if (!mark->item && candidate.stat.changeTimeNs > nowNs() - qint64(m_tuning.settleSeconds * 1e9)) {
            m_outcome.retryLater = true;
            return true;
        }
        lw_log_level(LogNotice,
                     mark->item ? QStringLiteral("%@ was put back from backup %@ and has changed since: backing it up")
                                : QStringLiteral("%@ was put back from backup %@ by an earlier version, which did not "
                                                 "note what it put back: backing it up"),
                     look.itemName, record);
        BackupRecords::unmarkPutBack(mark.key());
        return false;
    }
    const std::optional<QByteArray> backup = recordNameToComponent(record);
    struct stat st = {};
    if (backup && BackupRecords::contains(record) && m_folderFd >= 0 &&
        fstatat(m_folderFd, backup->constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (firstToTell(look.path, PutBack))
            lw_log_level(LogInfo, QStringLiteral("skipping backup of file - put back from its backup: %@"),
                         look.itemName);
        m_memory.backedUp.insert(look.path, record);
        return true;
    }
    lw_log_level(LogNotice, QStringLiteral("%@ was put back from backup %@, which is gone: backing it up again"),
                 look.itemName, record);
    BackupRecords::unmarkPutBack(mark.key());
    return false;
}

// What the item is now: while its top entry is as last measured, so is the rest (and so
// is its date, whose local-time formatting is the costly part of a look).
BackupPass::Look BackupPass::lookAt(const Candidate &candidate)
{
    Look look;
    look.path = m_sources.at(candidate.source).files() + '/' + candidate.name;
    look.itemName = nameFromBytes(candidate.name);
    const ItemStat &stat = candidate.stat;
    const auto seen = m_memory.seen.constFind(look.path);
    if (seen != m_memory.seen.cend() && seen->inode == stat.inode && seen->changeNs == stat.changeTimeNs &&
        seen->modificationNs == stat.modificationTimeNs) {
        look.identity = seen->identity;
        look.datePart = seen->datePart;
    } else {
        look.identity = identityOf(look.path, stat, &look.summary);
        // Items trashed together share their second; its local time is worked out once.
        const qint64 ms = stat.modificationTimeNs / 1000000;
        const qint64 second = ms / 1000 - (ms % 1000 < 0);
        if (m_datePartSecond != second || m_datePart.isEmpty()) {
            m_datePart = Ashvault::backupDatePart(QDateTime::fromSecsSinceEpoch(second)).toLatin1();
            m_datePartSecond = second;
        }
        look.datePart = m_datePart;
    }
    SeenItem &seenItem = m_memory.seen[look.path];
    if (seenItem.inode != stat.inode || seenItem.firstSeenNs == 0)
        seenItem = {stat.inode, 0, 0, {}, {}, nowNs(), false, 0};
    seenItem.changeNs = stat.changeTimeNs;
    seenItem.modificationNs = stat.modificationTimeNs;
    seenItem.identity = look.identity;
    seenItem.datePart = look.datePart;
    return look;
}

QByteArray BackupPass::chooseBackupName(const Look &look, const QByteArray &name, bool *haveIt) const
{
    for (int variant = 1; variant <= 1000; ++variant) {
        const QByteArray candidateName = Ashvault::backupNameFor(look.datePart, name, variant);
        if (m_reserved.contains(candidateName))
            continue;
        switch (BackupRecords::match(nameFromBytes(candidateName), look.identity)) {
        case BackupRecords::Match::Same:
            *haveIt = true;
            return candidateName;
        case BackupRecords::Match::Absent:
            // Unrecorded but there (put into the folder by hand since the start, which
            // adopts such entries): taken all the same, or the item would wait for it for ever.
            if (struct stat st = {};
                m_folderFd < 0 ||
                (fstatat(m_folderFd, candidateName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT))
                return candidateName;
            break;
        case BackupRecords::Match::Other:
            break;
        }
    }
    return {};
}

void BackupPass::noteAlreadyBackedUp(const Candidate &candidate, const Look &look, const QByteArray &backupName)
{
    if (firstToTell(look.path, HaveIt))
        lw_log_level(LogNotice, QStringLiteral("skipping backup of file - we already have it: %@"), look.itemName);
    const QString recordName = nameFromBytes(backupName);
    m_memory.backedUp.insert(look.path, recordName);
    // A backup adopted after a crash knows its name only, which here is not the item's.
    if (backupName != look.datePart + "__" + candidate.name && BackupRecords::originalName(recordName) != look.itemName)
        BackupRecords::setOriginalName(recordName, look.itemName);
    // An info file written after the item arrived still reaches its backup.
    SeenItem &seenItem = m_memory.seen[look.path];
    if (!seenItem.originSettled) {
        if (BackupRecords::origin(recordName))
            seenItem.originSettled = true;
        else if (const auto origin =
                     trashOrigin(m_sources.at(candidate.source), candidate.name, &seenItem.originSettled))
            BackupRecords::setOrigin(recordName, *origin);
        else if (nowNs() - seenItem.firstSeenNs > kLateInfoNs)
            seenItem.originSettled = true;
    }
    if (BackupRecords::isIncomplete(recordName))
        m_incomplete << BackupFailure::because(
            look.itemName, QT_TRANSLATE_NOOP("BackupFailure", "Backed up without the entries that could not be read"));
}

bool BackupPass::firstToTell(const QByteArray &path, Skip reason)
{
    quint8 &told = m_memory.seen[path].told;
    const bool first = !(told & reason);
    told |= reason;
    return first;
}

// An item still arriving (a desktop copying it into the Trash piece by piece) is left for a
// later pass, but not for ever: one written to without end, or one whose change times lie
// ahead of the clock, is copied as it stands. Once: while it goes on changing, every pass
// would add another whole copy of it (and trimming would make room for them by removing
// other backups); its next backup is of it settled.
bool BackupPass::waitsToSettle(const Look &look, bool *asItStands)
{
    const qint64 now = nowNs();
    const qint64 latestChangeNs = look.summary->latestChangeNs;
    if (latestChangeNs > now - qint64(m_tuning.settleSeconds * 1e9) && latestChangeNs <= now) {
        Unsettled &unsettled = m_memory.unsettled[look.path];
        if (unsettled.sinceNs == 0)
            unsettled.sinceNs = now;
        if (unsettled.copiedAsItStands || now - unsettled.sinceNs < qint64(m_tuning.settleLimitSeconds * 1e9)) {
            lw_log_level(LogInfo, QStringLiteral("waiting for %@ to settle before backing it up"), look.itemName);
            m_outcome.retryLater = true;
            return true;
        }
        *asItStands = true;
        lw_log_level(LogWarning, QStringLiteral("Warning: %@ keeps changing; backing it up as it stands"),
                     look.itemName);
    } else if (m_memory.unsettled.remove(look.path) == 0 && latestChangeNs > now) {
        m_memory.unsettled.insert(look.path, {now, false}); // noted, so the line below is written once
        lw_log_level(LogInfo, QStringLiteral("%@ has change times ahead of the clock; backing it up now"),
                     look.itemName);
    }
    return false;
}

// Only the home Trash's folder is held open: one held on another disk would keep the
// user from unmounting it while the pass goes on.
int BackupPass::sourceFolder(qsizetype source)
{
    if (m_sourceFolders.size() < size_t(m_sources.size()))
        m_sourceFolders.resize(size_t(m_sources.size()));
    if (!m_sources.at(source).topDir.isEmpty())
        return -1;
    FileDescriptor &folder = m_sourceFolders[size_t(source)];
    if (!folder.isOpen())
        folder.reset(open(m_sources.at(source).files().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder.get();
}

bool BackupPass::isSourceAsListed(qsizetype source) const
{
    const std::optional<ItemStat> listed = m_listedFolders.value(source);
    const std::optional<ItemStat> now = statItem(m_sources.at(source).files());
    return listed && now && now->type == ItemStat::Type::Directory && now->inode == listed->inode &&
           now->device == listed->device;
}

BackupPass::Copy BackupPass::copy(const Candidate &candidate, const Look &look, const QByteArray &backupName,
                                  bool asItStands)
{
    CopyOptions options;
    options.keepPartial = true;
    options.flushLater = true;
    options.writeOutEarly = m_flushWaitsOnly;
    options.skipUnreadable = true;
    options.cancel = m_tuning.stopping;
    options.testHook = m_tuning.copyHook;
    CopyResult result;
    BackupFailure failure;
    if (m_folderFd >= 0) {
        const auto copyOnce = [&] {
            const int from = sourceFolder(candidate.source);
            return from >= 0 ? copyItem(from, candidate.name, look.path, m_folderFd, backupName, options)
                             : copyItem(look.path, m_folderFd, backupName, options);
        };
        result = copyOnce();
        if (!result.ok && result.error == ENOENT && m_sourceFolders[size_t(candidate.source)].isOpen() &&
            !isSourceAsListed(candidate.source)) {
            // The Trash's folder was removed and made again since it was listed: what it
            // holds now is in the new one.
            m_sourceFolders[size_t(candidate.source)].reset();
            result = copyOnce();
        } else if (!result.ok && (result.error == EMFILE || result.error == ENFILE) && !m_batch.isEmpty()) {
            // The copies waiting for their flush hold descriptors (a low `ulimit -n`): once
            // flushed, they leave room for this one.
            commitBatch();
            result = copyOnce();
        }
        failure = {look.itemName, result.reason};
    } else {
        failure = BackupFailure::because(look.itemName,
                                         QT_TRANSLATE_NOOP("BackupFailure", "The backup folder cannot be opened: %1"),
                                         {qt_error_string(m_folderError)});
        result.error = m_folderError;
        result.reason = failure.reason;
    }
    if (!result.ok) {
        if (result.error == ECANCELED)
            return Copy::Cancelled;
        if (!statItem(look.path)) {
            if (!isSourceAsListed(candidate.source)) {
                // Its disk unmounted, or the Trash removed: one line, not one for each item left.
                m_goneSources.insert(candidate.source);
                lw_log_level(LogWarning,
                             QStringLiteral("Warning: the Trash %@ went away during the backup; what it holds then "
                                            "is looked at again"),
                             displayPath(m_sources.at(candidate.source).files()));
                m_outcome.retryLater = true;
                return Copy::Skipped;
            }
            lw_log_level(LogWarning, QStringLiteral("Warning: %@ left the Trash before it could be copied"),
                         look.itemName);
            return Copy::Skipped;
        }
        if (result.error == EEXIST) {
            // Something unrecorded stands under that name: the next pass picks another.
            m_reserved.insert(backupName);
            m_outcome.retryLater = true;
            return Copy::Skipped;
        }
        lw_log_level(LogError, QStringLiteral("Error: could not back up %@: %@"), look.itemName,
                     result.reason.english());
        m_failures << failure;
        return Copy::Skipped;
    }
    if (m_tuning.stepHook)
        m_tuning.stepHook(Step::Copied, look.path);
    // The copy read the whole item. Gone from the Trash since: this copy is all that is left
    // of it and is kept. Still there but changed: it is still arriving.
    const TreeSummary after = summarizeTree(look.path);
    if (after.exists && after != *look.summary && !asItStands) {
        removeItem(m_folderFd, result.partialName);
        lw_log_level(LogWarning, QStringLiteral("Warning: %@ changed while it was copied; it will be backed up later"),
                     look.itemName);
        m_outcome.retryLater = true;
        return Copy::Skipped;
    }
    for (const QByteArray &entry : std::as_const(result.unreadable))
        lw_log_level(LogWarning, QStringLiteral("Warning: could not read %@; the backup of %@ is incomplete"),
                     displayPath(entry), look.itemName);
    if (!result.unreadable.isEmpty())
        m_incomplete << BackupFailure::because(
            look.itemName,
            QT_TRANSLATE_N_NOOP("BackupFailure", "Backed up without %n entries that could not be read, such as %1"),
            {displayPath(result.unreadable.first())}, int(result.unreadable.size()));

    PendingCopy pending;
    pending.source = look.path;
    pending.copied = std::move(result);
    pending.backupName = backupName;
    pending.folder = candidate.stat.type == ItemStat::Type::Directory;
    pending.itemName = look.itemName;
    pending.record.name = nameFromBytes(backupName);
    pending.record.identity = look.identity;
    pending.record.incomplete = !pending.copied.unreadable.isEmpty();
    if (backupName != look.datePart + "__" + candidate.name)
        pending.record.originalName = look.itemName;
    pending.record.origin =
        trashOrigin(m_sources.at(candidate.source), candidate.name, &m_memory.seen[look.path].originSettled);
    m_batch << pending;
    m_reserved.insert(backupName);
    if (asItStands)
        m_memory.unsettled[look.path].copiedAsItStands = true;
    return Copy::Done;
}

// Every copy's data and entries reach the disk before any of them gets its backup name,
// and the names before the records: a power cut leaves no record of a copy that is not
// all there. What the records will say of each goes into the journal first, with the
// copies: a backup is never on disk without it. Each copy is flushed on its own (its
// writing began as it was made), never the whole disk, which would wait for whatever
// every other program has written there too.
void BackupPass::commitBatch()
{
    if (m_batch.isEmpty())
        return;
    m_sinceCommit.restart();
    QList<BackupRecords::NewRecord> journalled;
    for (PendingCopy &pending : m_batch) {
        pending.record.made = QDateTime::currentDateTimeUtc();
        journalled << pending.record;
    }
    QList<const CopyResult *> copies;
    for (const PendingCopy &pending : std::as_const(m_batch))
        copies << &pending.copied;
    QList<int> flushErrors = flushCopies(m_folderFd, copies);
    // The journal's sync puts the copies on the disk with its lines (see flushCopies).
    if (const int error = BackupJournal::recordMadeSynced(m_folder, journalled))
        flushErrors.fill(error);
    qsizetype index = 0;
    if (m_tuning.stepHook)
        m_tuning.stepHook(Step::BeforeCommit, {});
    QList<BackupRecords::NewRecord> records;
    QStringList made;
    QStringList notMade;
    for (PendingCopy &pending : m_batch) {
        const QByteArray &partialName = pending.copied.partialName;
        int error = flushErrors.at(index++);
        if (error == 0 && m_tuning.copyHook)
            error = m_tuning.copyHook(CopyStep::Rename, pending.source);
        if (error == 0)
            error = renameNoReplace(m_folderFd, partialName, pending.backupName, pending.folder);
        if (error != 0) {
            // Retried as any failure is, not only once the Trash changes again.
            removeItem(m_folderFd, partialName);
            lw_log_level(LogError, QStringLiteral("Error: could not back up %@: %@"), pending.itemName,
                         qt_error_string(error));
            m_failures << BackupFailure{pending.itemName, qt_error_string(error)};
            notMade << pending.record.name;
            continue;
        }
        records << pending.record;
        made << pending.itemName;
        m_memory.seen[pending.source].told |= HaveIt; // its backup is news enough
        m_memory.backedUp.insert(pending.source, pending.record.name);
    }
    fsync(m_folderFd);
    BackupJournal::recordRemoved(m_folder, notMade);
    BackupRecords::append(records);
    for (const QString &itemName : std::as_const(made))
        lw_log_level(LogNotice, QStringLiteral("making backup of file: %@"), itemName);
    m_outcome.copied = m_outcome.copied || !records.isEmpty();
    m_batch.clear();
}

// What left the Trash is forgotten.
void BackupPass::forgetWhatLeft()
{
    m_memory.seen.removeIf([&](const auto &entry) { return !m_present.contains(entry.key()); });
    m_memory.unsettled.removeIf([&](const auto &entry) { return !m_present.contains(entry.key()); });
    if (m_tuning.stopping && m_tuning.stopping->load())
        return;
    QSet<QString> presentNames;
    QSet<QString> presentPaths;
    for (const QByteArray &path : std::as_const(m_present)) {
        presentNames.insert(nameFromBytes(nameOfPath(path)));
        presentPaths.insert(nameFromBytes(path));
    }
    BackupRecords::forgetPutBack(presentPaths, Restoration::putBackMarksSettledBefore(m_listedAt));
    m_memory.trimmed.keepOnly(presentNames);
}

namespace {
// Whether what stands at the item's original path is the item, put back there by the
// desktop: the same inode and no newer (a restore within the disk is a rename), or for anything but a
// folder, moved there from another disk, the same size and time. Something else of that
// name (a folder made again since) is not the item.
bool isBackWhereItWas(const QString &backup)
{
    const std::optional<BackupRecords::Origin> origin = BackupRecords::origin(backup);
    const std::optional<BackupRecords::Identity> identity = BackupRecords::identity(backup);
    const std::optional<ItemStat> there = origin ? statItem(origin->path) : std::nullopt;
    if (!there || !identity)
        return there.has_value();
    // An inode number freed by the emptying may serve a new item at once: that one is newer.
    if (identity->inode != 0 && there->inode == identity->inode &&
        there->modificationTimeNs <= identity->latestModificationNs)
        return true;
    return there->type != ItemStat::Type::Directory && identity->entries == 1 && there->size == identity->bytes &&
           there->modificationTimeNs == identity->latestModificationNs;
}
} // namespace

void BackupPass::noteEmptyings()
{
    QSet<QString> stillInTrash;
    QHash<QByteArray, QStringList> emptied; // Trash's top folder → its backups that left
    for (auto it = m_memory.backedUp.begin(); it != m_memory.backedUp.end();) {
        const QByteArray trashFiles = folderOfPath(it.key());
        if (m_listed.contains(it.key()) || !m_listedTrashes.contains(trashFiles)) {
            // There, or in a Trash not seen this time (its disk away): it stands.
            stillInTrash.insert(it.value());
            ++it;
            continue;
        }
        const QString backup = it.value();
        it = m_memory.backedUp.erase(it);
        if (!BackupRecords::contains(backup))
            continue;
        const auto source = std::find_if(m_sources.cbegin(), m_sources.cend(),
                                         [&](const TrashDisks::Source &trash) { return trash.files() == trashFiles; });
        emptied[source == m_sources.cend() ? QByteArray() : source->topDir] << backup;
    }
    QSet<QString> presentItems; // identities of what the Trashes hold, once something left
    if (!emptied.isEmpty())
        for (auto it = m_memory.seen.cbegin(); it != m_memory.seen.cend(); ++it)
            if (m_listed.contains(it.key()))
                presentItems.insert(it->identity.toText());
    for (auto it = emptied.begin(); it != emptied.end(); ++it) {
        // Restored by the desktop, or moved to another name in a Trash (put back again, or
        // restored and trashed anew): not emptied.
        it->removeIf([&](const QString &backup) {
            if (stillInTrash.contains(backup) ||
                presentItems.contains(BackupRecords::identity(backup).value_or(BackupRecords::Identity()).toText()))
                return true;
            if (!isBackWhereItWas(backup))
                return false;
            lw_log_level(LogInfo, QStringLiteral("%@ left the Trash for where it was deleted from"),
                         BackupRecords::originalName(backup));
            return true;
        });
        if (it->isEmpty())
            continue;
        const std::optional<BackupRecords::Emptying> emptying =
            BackupRecords::recordEmptying({QDateTime::currentDateTimeUtc(), it.key(), *it}, kEmptyingJoinSeconds);
        if (!emptying)
            continue;
        quint64 bytes = 0;
        for (const QString &backup : emptying->backups)
            bytes += BackupRecords::identity(backup).value_or(BackupRecords::Identity()).bytes;
        lw_log_level(LogNotice, QStringLiteral("the Trash %@ was emptied of %lli backed-up items"),
                     it.key().isEmpty() ? QStringLiteral("of the home folder") : displayPath(it.key()),
                     qint64(it->size()));
        dispatch_async_main([emptying = *emptying, bytes] {
            notificationCenter->post(kTrashEmptiedKey, nullptr,
                                     QVariantMap{{QStringLiteral("Date"), emptying.date},
                                                 {QStringLiteral("Disk"), QFile::decodeName(emptying.disk)},
                                                 {QStringLiteral("Count"), qint64(emptying.backups.size())},
                                                 {QStringLiteral("Bytes"), qint64(bytes)}});
        });
    }
    BackupRecords::setInTrash(stillInTrash);
}
