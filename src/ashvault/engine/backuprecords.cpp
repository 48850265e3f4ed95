#include "backuprecords.h"

#include "keys.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filesystem.h>
#include <platform/notificationcenter.h>
#include <platform/userdefaults.h>

#include <QFile>
#include <QMutex>
#include <QSet>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace BackupRecords {
namespace {
const QString kIdentityField = QStringLiteral("Identity");
const QString kIncompleteField = QStringLiteral("Incomplete");
const QString kOriginalNameField = QStringLiteral("OriginalName");

// The records as the store holds them, indexed; nothing else writes them.
struct Index
{
    QMutex lock;
    bool loaded = false;

    QStringList names;
    QSet<QString> nameSet;
    QVariantMap dates;
    QVariantMap info;
    QSet<QString> deleting;
};

Index &index()
{
    static Index instance;
    return instance;
}

std::atomic<bool> g_announcePending{false};

QVariantList storedList(const QString &key)
{
    return defaultArray(key).value_or(QVariantList());
}
QVariantMap storedMap(const QString &key)
{
    return defaultDict(key).value_or(QVariantMap());
}

// With the lock held. The index is read from the store once; from then on every change
// goes through here, so it stays the store's image without comparing.
void refresh(Index &x)
{
    if (x.loaded)
        return;
    x.loaded = true;
    x.names.clear();
    for (const QVariant &value : storedList(kBackupsKey))
        if (value.typeId() == QMetaType::QString)
            x.names << value.toString();
    x.nameSet = QSet<QString>(x.names.cbegin(), x.names.cend());
    x.dates = storedMap(kBackupDatesKey);
    x.info = storedMap(kBackupInfoKey);
    x.deleting.clear();
    for (const QVariant &value : storedList(kBackupsBeingDeletedKey))
        x.deleting.insert(value.toString());
}

void announce()
{
    if (!g_announcePending.exchange(true))
        dispatch_async_main([] {
            g_announcePending = false;
            notificationCenter->post(kBackupsChangedKey);
        });
}

// With the lock held: writes the records and their side keys.
void persist(Index &x)
{
    QVariantList names;
    names.reserve(x.names.size());
    for (const QString &name : std::as_const(x.names))
        names << name;
    setDefaultArray(kBackupsKey, names);
    setDefaultDict(kBackupDatesKey, x.dates);
    // Side keys are written once they have something to say.
    if (!x.info.isEmpty() || defaultObject(kBackupInfoKey).isValid())
        setDefaultDict(kBackupInfoKey, x.info);
    QVariantList deleting;
    for (const QString &name : std::as_const(x.deleting))
        deleting << name;
    if (!deleting.isEmpty() || defaultObject(kBackupsBeingDeletedKey).isValid())
        setDefaultArray(kBackupsBeingDeletedKey, deleting);
}

void dropNames(Index &x, const QSet<QString> &gone)
{
    x.names.removeIf([&](const QString &name) { return gone.contains(name); });
    for (const QString &name : gone) {
        x.nameSet.remove(name);
        x.dates.remove(name);
        x.info.remove(name);
    }
}

QVariantMap infoOf(const Index &x, const QString &name)
{
    return x.info.value(name).toMap();
}
} // namespace

QString Identity::toText() const
{
    return QStringLiteral("%1:%2:%3:%4").arg(bytes).arg(entries).arg(latestModificationNs).arg(inode);
}

std::optional<Identity> Identity::fromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 4)
        return std::nullopt;
    bool ok[4];
    Identity identity;
    identity.bytes = parts[0].toULongLong(&ok[0]);
    identity.entries = parts[1].toULongLong(&ok[1]);
    identity.latestModificationNs = parts[2].toLongLong(&ok[2]);
    identity.inode = parts[3].toULongLong(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
        return std::nullopt;
    return identity;
}

bool Identity::sameItem(const Identity &other) const
{
    return bytes == other.bytes && entries == other.entries &&
           latestModificationNs == other.latestModificationNs &&
           (inode == 0 || other.inode == 0 || inode == other.inode);
}

QStringList backups()
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    return x.names;
}

QVariantMap backupDates()
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    return x.dates;
}

bool contains(const QString &name)
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    return x.nameSet.contains(name);
}

Match match(const QString &name, const Identity &identity)
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    if (x.deleting.contains(name))
        return Match::Other; // its item is on its way out: the name is not to be used yet
    if (!x.nameSet.contains(name))
        return Match::Absent;
    const QVariant stored = infoOf(x, name).value(kIdentityField);
    if (!stored.isValid())
        return Match::Same; // recorded before identities were kept: the name is the identity
    const std::optional<Identity> recorded = Identity::fromText(stored.toString());
    return recorded && recorded->sameItem(identity) ? Match::Same : Match::Other;
}

QString originalName(const QString &backupName)
{
    {
        Index &x = index();
        QMutexLocker lock(&x.lock);
        refresh(x);
        const QString recorded = infoOf(x, backupName).value(kOriginalNameField).toString();
        if (!recorded.isEmpty())
            return recorded;
    }
    const qsizetype separator = backupName.indexOf(QLatin1String("__"));
    return separator < 0 ? backupName : backupName.mid(separator + 2);
}

bool isIncomplete(const QString &name)
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    return infoOf(x, name).value(kIncompleteField).toLongLong() != 0;
}

std::optional<Identity> identity(const QString &name)
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    return Identity::fromText(infoOf(x, name).value(kIdentityField).toString());
}

void update(const std::function<void(QStringList &, QVariantMap &)> &change)
{
    Index &x = index();
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        change(x.names, x.dates);
        x.nameSet = QSet<QString>(x.names.cbegin(), x.names.cend());
        x.info.removeIf([&](const auto &entry) { return !x.nameSet.contains(entry.key()); });
        persist(x);
    }
    announce();
}

void append(const QString &name, const QDateTime &made)
{
    update([&](QStringList &names, QVariantMap &dates) {
        if (!names.contains(name))
            names << name;
        dates.insert(name, made);
    });
}

void append(const QList<NewRecord> &records)
{
    if (records.isEmpty())
        return;
    Index &x = index();
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        for (const NewRecord &record : records) {
            if (!x.nameSet.contains(record.name)) {
                x.names << record.name;
                x.nameSet.insert(record.name);
            }
            x.dates.insert(record.name, record.made);
            QVariantMap info{{kIdentityField, record.identity.toText()}};
            if (!record.originalName.isEmpty())
                info.insert(kOriginalNameField, record.originalName);
            if (record.incomplete)
                info.insert(kIncompleteField, qint64(1));
            x.info.insert(record.name, info);
        }
        persist(x);
    }
    announce();
}

void remove(const QStringList &names)
{
    const QSet<QString> gone(names.cbegin(), names.cend());
    Index &x = index();
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        dropNames(x, gone);
        persist(x);
    }
    announce();
}

QList<std::optional<quint64>> removeBackupsNow(const QStringList &names)
{
    QList<std::optional<quint64>> freed(names.size());
    const QByteArray folder = folderPath();
    Index &x = index();
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        const QSet<QString> gone(names.cbegin(), names.cend());
        dropNames(x, gone);
        // Dates without a name are what damaged records leave; they go with any removal.
        x.dates.removeIf([&](const auto &entry) { return !x.nameSet.contains(entry.key()); });
        x.deleting.unite(gone);
        persist(x);
    }
    // The records must be on disk without these names before any item goes.
    userDefaults->synchronize();
    announce();

    const int folderFd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QSet<QString> finished;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const std::optional<QByteArray> component = recordNameToComponent(name);
        if (!component) {
            itemPath(folder, name); // logs the refusal
            finished.insert(name);
            continue;
        }
        if (folderFd < 0 || !statItem(folderFd, *component)) {
            finished.insert(name);
            continue;
        }
        // Hidden first: no backup name ever stands for a half-removed item.
        const QByteArray hidden = kDeletingPrefix + uniqueTemporaryName().mid(partialCopyPrefix().size());
        if (renameat(folderFd, component->constData(), folderFd, hidden.constData()) < 0) {
            lw_log_level(LogError, QStringLiteral("Error: could not delete backup %@: %@"), name,
                         QString::fromLocal8Bit(strerror(errno)));
            continue; // stays listed as being deleted; the next start tries again
        }
        finished.insert(name);
        QString error;
        quint64 removed = 0;
        if (!removeItem(folderFd, hidden, &error, &removed)) {
            lw_log_level(LogError, QStringLiteral("Error: could not delete backup %@: %@"), name, error);
            continue; // the hidden leftover goes at the next start; what it still holds is not freed
        }
        freed[i] = removed;
    }
    if (folderFd >= 0)
        close(folderFd);

    QMutexLocker lock(&x.lock);
    refresh(x);
    x.deleting.subtract(finished);
    persist(x);
    return freed;
}

QStringList beingDeleted()
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    return QStringList(x.deleting.cbegin(), x.deleting.cend());
}

void finishInterruptedRemovals(const QByteArray &folder)
{
    const QStringList interrupted = beingDeleted();
    if (!interrupted.isEmpty()) {
        lw_log_level(LogNotice, QStringLiteral("finishing the interrupted deletion of %lli backups"),
                     qint64(interrupted.size()));
        removeBackupsNow(interrupted);
    }
    const int leftovers = removeLeftoverPartials(folder, kDeletingPrefix);
    if (leftovers > 0)
        lw_log_level(LogNotice, QStringLiteral("removed %i backups left half-deleted by an interruption"),
                     leftovers);
}

void deleteBackups(const QStringList &names, std::function<void(int missing)> done)
{
    dispatch_async_back([names, done = std::move(done)] {
        const QList<std::optional<quint64>> freed = removeBackupsNow(names);
        int missing = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (freed.at(i))
                lw_log_level(LogNotice, QStringLiteral("deleted backup: %@"), names.at(i));
            else
                ++missing;
        }
        dispatch_async_main([missing, done] {
            if (done)
                done(missing);
        });
    });
}

QByteArray folderPath()
{
    const QByteArray path = QFile::encodeName(lw->suppURL().toLocalFile());
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    char resolved[PATH_MAX];
    if (const std::optional<ItemStat> item = statItem(trimmed);
        item && item->type == ItemStat::Type::Symlink && realpath(trimmed.constData(), resolved))
        return QByteArray(resolved);
    return trimmed;
}

std::optional<QByteArray> itemPath(const QByteArray &folder, const QString &recordName)
{
    const std::optional<QByteArray> component = recordNameToComponent(recordName);
    if (!component) {
        lw_log_level(LogError,
                     QStringLiteral("Error: backup record is not a single file name, skipping it: %@"),
                     recordName);
        return std::nullopt;
    }
    return folder + '/' + *component;
}

} // namespace BackupRecords
