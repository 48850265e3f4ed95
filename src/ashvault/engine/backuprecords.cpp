// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backuprecords.h"

#include "backupjournal.h"
#include "keys.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filesystem.h>
#include <platform/notificationcenter.h>
#include <platform/trash.h>
#include <platform/userdefaults.h>

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <QSet>
#include <QSharedDataPointer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <numeric>

#include <fcntl.h>
#include <unistd.h>

namespace BackupRecords {
namespace {
const QString kIdentityField = QStringLiteral("Identity");
const QString kIncompleteField = QStringLiteral("Incomplete");
const QString kOriginalNameField = QStringLiteral("OriginalName");
const QString kOriginalPathField = QStringLiteral("OriginalPath");
const QString kDeletionDateField = QStringLiteral("DeletionDate");
const QString kOriginalDiskField = QStringLiteral("OriginalDisk");
const QString kLeftTrashField = QStringLiteral("LeftTrash");
const QString kEmptyingDateField = QStringLiteral("Date");
const QString kEmptyingDiskField = QStringLiteral("Disk");
const QString kEmptyingBackupsField = QStringLiteral("Backups");
const QString kEmptyingGoneField = QStringLiteral("Gone");
constexpr qsizetype kEmptyingsKept = 20;
const QString kPutBackBackupField = QStringLiteral("Backup");
const QString kPutBackMarkedField = QStringLiteral("Marked");
const QString kPutBackIdentityField = QStringLiteral("Identity");

// Where an item was, in the info file's encoding; shared, never changed once made.
struct EncodedOrigin : QSharedData
{
    QByteArray path;
    QDateTime deletionDate;
    QByteArray disk; // empty: the home Trash
};

// What the backup pass records of a backup, kept compactly: its identity, and its
// origin when the Trash gave one. Kept beside each of up to 100,000s of records, so
// the origin is one pointer here (null: none).
struct Compact
{
    Identity identity;
    QSharedDataPointer<EncodedOrigin> origin;
    QDateTime leftTrash; // null: in a Trash, or never seen leaving one
};

// A valid absolute path from its encoded form.
std::optional<QByteArray> decodedPath(const QByteArray &encoded)
{
    // The encoding is ASCII; text beyond it was not written by this store.
    if (encoded.isEmpty() ||
        std::any_of(encoded.cbegin(), encoded.cend(), [](char c) { return uchar(c) >= 0x80 || c == '?'; }))
        return std::nullopt;
    const std::optional<QByteArray> decoded = Trash::decodePath(encoded);
    QString problem;
    if (!decoded || !decoded->startsWith('/') || Trash::checkedPath(*decoded, {}, &problem) != decoded)
        return std::nullopt;
    return decoded;
}

std::optional<Origin> originOf(const QByteArray &encodedPath, const QDateTime &deletionDate,
                               const QByteArray &encodedDisk)
{
    const std::optional<QByteArray> path = decodedPath(encodedPath);
    if (!path || !deletionDate.isValid())
        return std::nullopt;
    Origin origin{*path, deletionDate};
    if (!encodedDisk.isEmpty()) {
        // The disk holds the path, or the disk is no disk of it.
        const std::optional<QByteArray> disk = encodedDisk == "/" ? QByteArray("/") : decodedPath(encodedDisk);
        if (!disk || !(*disk == "/" || path->startsWith(*disk + '/')))
            return std::nullopt;
        origin.disk = *disk;
    }
    return origin;
}

// The compact form of a "BackupInfo" entry, when it has one: an identity that reads
// back as written, and either no origin or a valid one in its canonical encoding.
std::optional<Compact> compactOf(const QVariantMap &entry)
{
    const QString text = entry.value(kIdentityField).toString();
    const std::optional<Identity> identity = Identity::fromText(text);
    if (!identity || identity->toText() != text)
        return std::nullopt;
    const QVariant path = entry.value(kOriginalPathField);
    const QVariant date = entry.value(kDeletionDateField);
    const QVariant disk = entry.value(kOriginalDiskField);
    const QVariant left = entry.value(kLeftTrashField);
    if (left.isValid() && left.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime leftTrash = left.toDateTime();
    const qsizetype fields = entry.size() - (left.isValid() ? 1 : 0);
    if (fields == 1)
        return Compact{*identity, {}, leftTrash};
    if (fields != (disk.isValid() ? 4 : 3) || path.typeId() != QMetaType::QString ||
        date.typeId() != QMetaType::QDateTime || (disk.isValid() && disk.typeId() != QMetaType::QString))
        return std::nullopt;
    const QByteArray encoded = path.toString().toLatin1();
    const QByteArray encodedDisk = disk.toString().toLatin1();
    const std::optional<Origin> origin = originOf(encoded, date.toDateTime(), encodedDisk);
    if (!origin || Trash::encodePath(origin->path) != encoded || Trash::encodePath(origin->disk) != encodedDisk)
        return std::nullopt;
    Compact compact{*identity, QSharedDataPointer<EncodedOrigin>(new EncodedOrigin), leftTrash};
    compact.origin->path = encoded;
    compact.origin->deletionDate = date.toDateTime();
    compact.origin->disk = encodedDisk;
    return compact;
}

void insertOrigin(QVariantMap &entry, const Origin &origin)
{
    entry.insert(kOriginalPathField, QString::fromLatin1(Trash::encodePath(origin.path)));
    entry.insert(kDeletionDateField, origin.deletionDate);
    if (!origin.disk.isEmpty())
        entry.insert(kOriginalDiskField, QString::fromLatin1(Trash::encodePath(origin.disk)));
}

QVariantMap entryOf(const Compact &compact)
{
    QVariantMap entry{{kIdentityField, compact.identity.toText()}};
    if (const EncodedOrigin *origin = compact.origin.constData()) {
        entry.insert(kOriginalPathField, QString::fromLatin1(origin->path));
        entry.insert(kDeletionDateField, origin->deletionDate);
        if (!origin->disk.isEmpty())
            entry.insert(kOriginalDiskField, QString::fromLatin1(origin->disk));
    }
    if (compact.leftTrash.isValid())
        entry.insert(kLeftTrashField, compact.leftTrash);
    return entry;
}

// Where each name stands in a list of names: open addressing over positions, 4 bytes a
// slot, so that the index of 100,000 records costs a megabyte, not the several of a
// hash of strings. The first of repeated names is the one found.
class Positions
{
public:
    qsizetype find(const QStringList &names, const QString &name) const
    {
        if (m_slots.isEmpty())
            return -1;
        for (size_t slot = start(name);; slot = (slot + 1) & mask()) {
            const quint32 entry = m_slots.at(qsizetype(slot));
            if (entry == 0)
                return -1;
            if (names.at(entry - 1) == name)
                return entry - 1;
        }
    }
    // The name at `position` (the last of the list), not in the table yet.
    void add(const QStringList &names, qsizetype position)
    {
        if ((m_count + 1) * 2 > m_slots.size()) {
            rebuild(names, position);
            return;
        }
        place(names.at(position), position);
    }
    // After names were removed or replaced: every name up to `last` (all by default).
    void rebuild(const QStringList &names, qsizetype last = -1)
    {
        const qsizetype count = last < 0 ? names.size() : last + 1;
        qsizetype size = 16;
        while (size < count * 2 + 2)
            size *= 2;
        m_slots = QList<quint32>(size, 0);
        m_count = 0;
        for (qsizetype position = 0; position < count; ++position)
            if (find(names, names.at(position)) < 0)
                place(names.at(position), position);
    }

private:
    size_t mask() const { return size_t(m_slots.size()) - 1; }
    size_t start(const QString &name) const { return size_t(qHash(name)) & mask(); }
    void place(const QString &name, qsizetype position)
    {
        size_t slot = start(name);
        while (m_slots.at(qsizetype(slot)) != 0)
            slot = (slot + 1) & mask();
        m_slots[qsizetype(slot)] = quint32(position + 1);
        ++m_count;
    }

    QList<quint32> m_slots; // position + 1; 0 is free
    qsizetype m_count = 0;
};

// The records as the store writes them, in parts (UserDefaults::ValueParts), so that a
// write serialises again only the parts that changed: "Backups" in runs of kPartRecords
// names in their order, "BackupDates" and "BackupInfo" in ranges of names between bounds.
// Every change of the records says here what it touched.
constexpr qsizetype kPartRecords = 1024;
struct PartVersions
{
    quint64 next = 1;
    QList<quint64> runs;          // of each run of "Backups"
    qsizetype runsSameBefore = 0; // the names before this place are as the runs' versions say
    QStringList bounds;           // where each range but the first begins
    QList<quint64> ranges;        // of each range of "BackupDates" and "BackupInfo"
    QSet<QString> touched;        // names whose entries changed since the ranges' versions
    bool allTouched = true;
    bool rebound = true; // the bounds are to be chosen again
};

// The records, in the one form the process keeps them in: the store holds no copy but
// asks for them when it writes or is read (UserDefaults::provideObject). Nothing else
// writes them.
struct Index
{
    QMutex lock;
    bool loaded = false;

    QStringList names;     // "Backups", in their order
    QList<QDateTime> made; // beside each name, its "BackupDates" entry (null: none)
    Positions positions;
    QHash<QString, QDateTime> unnamed; // "BackupDates" entries of no name: damaged records
    // "BackupInfo": beside each name its entry in compact form when it has one (what the
    // backup pass records; empty while no name has one); any other entry (an original
    // name, an incomplete mark, a form this version does not know, an entry of no name)
    // as it was, by name.
    QList<std::optional<Compact>> compact;
    QHash<QString, QVariantMap> otherInfo;
    QSet<QString> deleting;
    QVariantMap putBack;       // "BackupsPutBack" as stored
    QList<Emptying> emptyings; // "Emptyings", oldest first
    bool emptyingsChanged = false;
    QSet<QString> inTrash; // not stored: what the latest pass saw
    // The side keys are written once they have had something to say.
    bool infoStored = false;
    bool deletingStored = false;
    // Each name's first place, ordered by name (while orderKnown): the order of the
    // stored dictionaries. Names added at the end since are merged in when it is needed.
    QList<quint32> order;
    bool orderKnown = false;
    qsizetype ordered = 0; // the places before this one are in the order
    PartVersions parts;
};

Index &index()
{
    // Never destroyed: the store asks it for the records up to its own last write.
    static Index *instance = new Index;
    return *instance;
}

UserDefaults *store() { return UserDefaults::standardUserDefaults(); }

std::atomic<bool> g_announcePending{false};

QVariantList storedList(const QString &key) { return defaultArray(key).value_or(QVariantList()); }
QVariantMap storedMap(const QString &key) { return defaultDict(key).value_or(QVariantMap()); }

qsizetype positionOf(const Index &x, const QString &name) { return x.positions.find(x.names, name); }

bool isRecorded(const Index &x, const QString &name) { return positionOf(x, name) >= 0; }

// With the lock held: what a change of the records touched, for the next write.
void touch(Index &x, const QString &name)
{
    if (!x.parts.allTouched)
        x.parts.touched.insert(name);
}
void touchAll(Index &x)
{
    x.orderKnown = false;
    x.parts.runsSameBefore = 0;
    x.parts.allTouched = true;
    x.parts.touched.clear();
}

// With the lock held: names and dates from their stored form. Only dates are kept as
// dates (anything else there is damage, and its name counts as undated, as it did);
// a name repeated in the list has the one date of its first place.
void setRecords(Index &x, const QStringList &names, const QVariantMap &dates)
{
    x.names = names;
    x.positions.rebuild(x.names);
    x.made = QList<QDateTime>(x.names.size());
    x.compact.clear();
    x.unnamed.clear();
    for (qsizetype i = 0; i < x.names.size(); ++i)
        if (const auto date = dates.constFind(x.names.at(i));
            date != dates.cend() && date.value().typeId() == QMetaType::QDateTime)
            x.made[i] = date.value().toDateTime();
    for (auto it = dates.cbegin(); it != dates.cend(); ++it)
        if (it.value().typeId() == QMetaType::QDateTime && !isRecorded(x, it.key()))
            x.unnamed.insert(it.key(), it.value().toDateTime());
    touchAll(x);
}

// The order by name of the index or of a snapshot, complete: sorted whole when unknown,
// else with the names added at the end since (each a name not recorded before) merged in.
template <typename Records> void completeOrder(Records &x)
{
    const auto byName = [&](quint32 a, quint32 b) { return x.names.at(a) < x.names.at(b); };
    if (x.orderKnown && x.ordered == x.names.size())
        return;
    QList<quint32> added(x.orderKnown ? x.names.size() - x.ordered : x.names.size());
    std::iota(added.begin(), added.end(), quint32(x.names.size() - added.size()));
    std::stable_sort(added.begin(), added.end(), byName);
    if (!x.orderKnown) {
        // A repeated name is at its first place only.
        added.erase(std::unique(added.begin(), added.end(),
                                [&](quint32 a, quint32 b) { return x.names.at(a) == x.names.at(b); }),
                    added.end());
        x.order = std::move(added);
    } else {
        // Each found by halving, the stretches between them copied: a few names among
        // many cost no comparison of every name.
        QList<quint32> merged;
        merged.reserve(x.order.size() + added.size());
        auto from = x.order.cbegin();
        for (const quint32 place : std::as_const(added)) {
            const auto at = std::lower_bound(from, x.order.cend(), place, byName);
            std::copy(from, at, std::back_inserter(merged));
            merged << place;
            from = at;
        }
        std::copy(from, x.order.cend(), std::back_inserter(merged));
        x.order = std::move(merged);
    }
    x.orderKnown = true;
    x.ordered = x.names.size();
}

// The records' containers, shared: copied under the lock in no time, read outside it.
struct Snapshot
{
    QStringList names;
    QList<QDateTime> made;
    QHash<QString, QDateTime> unnamed;
    QList<std::optional<Compact>> compact;
    QHash<QString, QVariantMap> otherInfo;
    QList<quint32> order;
    bool orderKnown = false;
    qsizetype ordered = 0;
};

Snapshot snapshotOf(const Index &x)
{
    return {x.names, x.made, x.unnamed, x.compact, x.otherInfo, x.order, x.orderKnown, x.ordered};
}

// Names from `from` on, up to before `to`; a null bound is open.
struct NameRange
{
    const QString *from = nullptr;
    const QString *to = nullptr;
    bool contains(const QString &name) const { return (!from || !(name < *from)) && (!to || name < *to); }
};

// The range of the part between the bounds (see PartVersions).
NameRange partRange(const QStringList &bounds, qsizetype part)
{
    return {part > 0 ? &bounds.at(part - 1) : nullptr, part < bounds.size() ? &bounds.at(part) : nullptr};
}

// The places in the order of the names in the range.
std::pair<qsizetype, qsizetype> orderRun(const QStringList &names, const QList<quint32> &order, NameRange range)
{
    auto below = [&](quint32 place, const QString &key) { return names.at(place) < key; };
    const auto begin = range.from ? std::lower_bound(order.cbegin(), order.cend(), *range.from, below) : order.cbegin();
    const auto end = range.to ? std::lower_bound(begin, order.cend(), *range.to, below) : order.cend();
    return {begin - order.cbegin(), end - order.cbegin()};
}

// "BackupDates" as stored, of the names in the range.
QVariantMap datesMap(const Snapshot &x, NameRange range = {})
{
    QVariantMap map;
    const auto [begin, end] = orderRun(x.names, x.order, range);
    for (qsizetype k = begin; k < end; ++k)
        if (const quint32 i = x.order.at(k); x.made.at(i).isValid())
            map.insert(map.cend(), x.names.at(i), x.made.at(i));
    for (auto it = x.unnamed.cbegin(); it != x.unnamed.cend(); ++it)
        if (range.contains(it.key()))
            map.insert(it.key(), it.value());
    return map;
}

// One "BackupInfo" entry into the index, for the name at `position` (-1: no name).
void setInfo(Index &x, const QString &name, qsizetype position, const QVariantMap &entry)
{
    touch(x, name);
    if (position >= 0) {
        if (std::optional<Compact> compact = compactOf(entry)) {
            if (x.compact.isEmpty())
                x.compact.resize(x.names.size());
            x.compact[position] = std::move(compact);
            x.otherInfo.remove(name);
            return;
        }
    }
    if (position >= 0 && position < x.compact.size())
        x.compact[position].reset();
    x.otherInfo.insert(name, entry);
}

QVariantMap infoOf(const Index &x, const QString &name)
{
    if (const auto other = x.otherInfo.constFind(name); other != x.otherInfo.cend())
        return other.value();
    const qsizetype position = positionOf(x, name);
    if (position < 0 || position >= x.compact.size() || !x.compact.at(position))
        return {};
    return entryOf(*x.compact.at(position));
}

// "BackupInfo" as stored, of the names in the range.
QVariantMap infoMap(const Snapshot &x, NameRange range = {})
{
    QVariantMap map;
    const auto [begin, end] = orderRun(x.names, x.order, range);
    for (qsizetype k = begin; k < end; ++k)
        if (const quint32 i = x.order.at(k); i < x.compact.size() && x.compact.at(i))
            map.insert(map.cend(), x.names.at(i), entryOf(*x.compact.at(i)));
    for (auto it = x.otherInfo.cbegin(); it != x.otherInfo.cend(); ++it)
        if (range.contains(it.key()))
            map.insert(it.key(), it.value());
    return map;
}

// What the store asks for. The values are built outside the lock, so readers and the
// backup pass wait for no write.
Snapshot snapshot()
{
    Snapshot copy;
    {
        Index &x = index();
        QMutexLocker lock(&x.lock);
        copy = snapshotOf(x);
    }
    completeOrder(copy);
    return copy;
}

// With the lock held: each part's version for the records as they are now.
void renewVersions(Index &x)
{
    PartVersions &p = x.parts;
    const qsizetype runs = (x.names.size() + kPartRecords - 1) / kPartRecords;
    p.runs.resize(runs);
    for (qsizetype run = p.runsSameBefore / kPartRecords; run < runs; ++run)
        p.runs[run] = p.next++;
    p.runsSameBefore = x.names.size();
    completeOrder(x);
    if (!p.rebound && !p.allTouched && !p.touched.isEmpty()) {
        QSet<qsizetype> ranges;
        for (const QString &name : std::as_const(p.touched))
            ranges.insert(std::upper_bound(p.bounds.cbegin(), p.bounds.cend(), name) - p.bounds.cbegin());
        // Ranges grown large, or many left small, are drawn again.
        p.rebound = p.bounds.size() > 2 * (x.order.size() / kPartRecords) + 4;
        for (const qsizetype range : std::as_const(ranges)) {
            const auto [begin, end] = orderRun(x.names, x.order, partRange(p.bounds, range));
            p.rebound = p.rebound || end - begin > 4 * kPartRecords;
            p.ranges[range] = p.next++;
        }
    }
    if (p.rebound) {
        p.bounds.clear();
        for (qsizetype k = kPartRecords; k < x.order.size(); k += kPartRecords)
            p.bounds << x.names.at(x.order.at(k));
        p.ranges.resize(p.bounds.size() + 1);
        p.rebound = false;
        p.allTouched = true;
    }
    if (p.allTouched)
        for (quint64 &version : p.ranges)
            version = p.next++;
    p.allTouched = false;
    p.touched.clear();
}

UserDefaults::ValueParts namesParts()
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    renewVersions(x);
    return {false, x.parts.runs, [names = x.names](qsizetype run) {
                const qsizetype from = run * kPartRecords;
                const qsizetype to = std::min(names.size(), from + kPartRecords);
                QVariantList list;
                list.reserve(to - from);
                for (qsizetype i = from; i < to; ++i)
                    list << names.at(i);
                return QVariant(list);
            }};
}

// "BackupDates" or "BackupInfo" in its ranges.
UserDefaults::ValueParts rangeParts(QVariantMap (*map)(const Snapshot &, NameRange))
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    renewVersions(x);
    return {true, x.parts.ranges,
            [map, bounds = x.parts.bounds, records = std::make_shared<const Snapshot>(snapshotOf(x))](qsizetype range) {
                return QVariant(map(*records, partRange(bounds, range)));
            }};
}

UserDefaults::ValueParts datesParts() { return rangeParts(datesMap); }
UserDefaults::ValueParts infoParts() { return rangeParts(infoMap); }

QVariant namesValue()
{
    const QStringList names = snapshot().names;
    QVariantList list;
    list.reserve(names.size());
    for (const QString &name : names)
        list << name;
    return list;
}

QVariant datesValue() { return datesMap(snapshot()); }
QVariant infoValue() { return infoMap(snapshot()); }

// "Emptyings" from the store: entries that are not what this store writes are left out,
// and so are names that are no record's.
QList<Emptying> storedEmptyings(const Index &x)
{
    QList<Emptying> emptyings;
    for (const QVariant &value : storedList(kEmptyingsKey)) {
        const QVariantMap entry = value.toMap();
        const QVariant date = entry.value(kEmptyingDateField);
        const QVariant disk = entry.value(kEmptyingDiskField);
        if (date.typeId() != QMetaType::QDateTime || (disk.isValid() && disk.typeId() != QMetaType::QString))
            continue;
        Emptying emptying{date.toDateTime(), {}, {}};
        if (disk.isValid()) {
            const QByteArray encoded = disk.toString().toLatin1();
            const std::optional<QByteArray> decoded = encoded == "/" ? QByteArray("/") : decodedPath(encoded);
            if (!decoded)
                continue;
            emptying.disk = *decoded;
        }
        for (const QVariant &name : entry.value(kEmptyingBackupsField).toList())
            if (name.typeId() == QMetaType::QString && isRecorded(x, name.toString()))
                emptying.backups << name.toString();
        for (const QVariant &name : entry.value(kEmptyingGoneField).toList())
            if (name.typeId() == QMetaType::QString)
                emptying.gone << name.toString();
        if (!emptying.backups.isEmpty())
            emptyings << emptying;
    }
    return emptyings.mid(qMax<qsizetype>(0, emptyings.size() - kEmptyingsKept));
}

QVariantList emptyingsValue(const Index &x)
{
    QVariantList list;
    for (const Emptying &emptying : x.emptyings) {
        QVariantMap entry{{kEmptyingDateField, emptying.date},
                          {kEmptyingBackupsField, QVariantList(emptying.backups.cbegin(), emptying.backups.cend())}};
        if (!emptying.disk.isEmpty())
            entry.insert(kEmptyingDiskField, QString::fromLatin1(Trash::encodePath(emptying.disk)));
        if (!emptying.gone.isEmpty())
            entry.insert(kEmptyingGoneField, QVariantList(emptying.gone.cbegin(), emptying.gone.cend()));
        list << entry;
    }
    return list;
}

// The name a backup's item had, from the backup name alone.
QString nameAfterDate(const QString &backupName)
{
    const qsizetype separator = backupName.indexOf(QLatin1String("__"));
    return separator < 0 ? backupName : backupName.mid(separator + 2);
}

// With the lock held: the emptyings keep the names that are still recorded, and the own
// names (`ownNames`, else from the backup name) of those that went; one left with no
// backup goes.
void forgetGoneInEmptyings(Index &x, const QHash<QString, QString> &ownNames = {})
{
    for (Emptying &emptying : x.emptyings) {
        const qsizetype before = emptying.backups.size();
        emptying.backups.removeIf([&](const QString &name) {
            if (isRecorded(x, name))
                return false;
            emptying.gone << ownNames.value(name, nameAfterDate(name));
            return true;
        });
        x.emptyingsChanged = x.emptyingsChanged || emptying.backups.size() != before;
    }
    x.emptyingsChanged =
        x.emptyings.removeIf([](const Emptying &emptying) { return emptying.backups.isEmpty(); }) > 0 ||
        x.emptyingsChanged;
}

// With the lock held: when the recorded backup's item left its Trash (null: it is in one).
void setLeftTrash(Index &x, const QString &name, const QDateTime &left)
{
    const qsizetype position = positionOf(x, name);
    if (position < 0)
        return;
    if (position < x.compact.size() && x.compact.at(position)) {
        x.compact[position]->leftTrash = left;
        touch(x, name);
    } else {
        QVariantMap entry = infoOf(x, name);
        if (left.isValid())
            entry.insert(kLeftTrashField, left);
        else if (entry.remove(kLeftTrashField) == 0)
            return;
        setInfo(x, name, position, entry);
    }
    x.infoStored = true;
}

// With the lock held. The index is read from the store once; from then on every change
// goes through here, so it stays the store's image without comparing.
void refresh(Index &x)
{
    if (x.loaded)
        return;
    x.loaded = true;
    {
        // Copies, not shares: the store's parsed values go as a whole once it lets them
        // go, and their memory can go back to the system instead of staying scattered
        // between strings still in use.
        const QVariantList stored = storedList(kBackupsKey);
        QStringList names;
        names.reserve(stored.size());
        for (const QVariant &value : stored)
            if (value.typeId() == QMetaType::QString) {
                const QString &name = *static_cast<const QString *>(value.constData());
                names << QString(name.constData(), name.size());
            }
        setRecords(x, names, storedMap(kBackupDatesKey));
        QHash<QString, QDateTime> unnamed;
        for (auto it = x.unnamed.cbegin(); it != x.unnamed.cend(); ++it)
            unnamed.insert(QString(it.key().constData(), it.key().size()), it.value());
        x.unnamed = std::move(unnamed);
        const QVariantMap info = storedMap(kBackupInfoKey);
        x.otherInfo.clear();
        for (auto it = info.cbegin(); it != info.cend(); ++it)
            setInfo(x, it.key(), positionOf(x, it.key()), it.value().toMap());
        x.infoStored = defaultObject(kBackupInfoKey).isValid();
        x.deleting.clear();
        const QVariantList deleting = storedList(kBackupsBeingDeletedKey);
        for (const QVariant &value : deleting)
            x.deleting.insert(value.toString());
        x.deletingStored = defaultObject(kBackupsBeingDeletedKey).isValid();
        x.putBack = storedMap(kBackupsPutBackKey);
        x.emptyings = storedEmptyings(x);
    }
    // From here on the records are kept here only.
    store()->adoptObject(kBackupsKey, namesValue, namesParts);
    store()->adoptObject(kBackupDatesKey, datesValue, datesParts);
    if (x.infoStored)
        store()->adoptObject(kBackupInfoKey, infoValue, infoParts);
}

void announce()
{
    if (!g_announcePending.exchange(true))
        dispatch_async_main([] {
            g_announcePending = false;
            notificationCenter->post(kBackupsChangedKey);
        });
}

// With the lock held: the records and their side keys are to be written.
void persist(Index &x)
{
    store()->provideObject(kBackupsKey, namesValue, namesParts);
    store()->provideObject(kBackupDatesKey, datesValue, datesParts);
    if (x.infoStored)
        store()->provideObject(kBackupInfoKey, infoValue, infoParts);
    if (x.emptyingsChanged) {
        x.emptyingsChanged = false;
        setDefaultArray(kEmptyingsKey, emptyingsValue(x));
    }
    if (!x.deleting.isEmpty() || x.deletingStored) {
        x.deletingStored = true;
        QVariantList deleting;
        for (const QString &name : std::as_const(x.deleting))
            deleting << name;
        setDefaultArray(kBackupsBeingDeletedKey, deleting);
    }
}

// Records the name, at the end unless it is recorded already, made at `made`.
void addRecord(Index &x, const QString &name, const QDateTime &made)
{
    touch(x, name);
    const qsizetype position = positionOf(x, name);
    if (position >= 0) {
        x.made[position] = made;
        return;
    }
    x.names << name;
    x.made << made;
    if (!x.compact.isEmpty())
        x.compact.emplaceBack();
    x.positions.add(x.names, x.names.size() - 1);
    x.unnamed.remove(name);
    x.parts.runsSameBefore = std::min(x.parts.runsSameBefore, x.names.size() - 1);
}

void dropSides(Index &x, const QSet<QString> &gone)
{
    for (const QString &name : gone) {
        touch(x, name);
        x.otherInfo.remove(name);
        x.unnamed.remove(name);
        x.inTrash.remove(name);
    }
}

void dropNames(Index &x, const QSet<QString> &gone)
{
    QHash<QString, QString> ownNames;
    for (const Emptying &emptying : std::as_const(x.emptyings))
        for (const QString &name : emptying.backups)
            if (gone.contains(name))
                ownNames.insert(name, infoOf(x, name).value(kOriginalNameField).toString());
    ownNames.removeIf([](const auto &entry) { return entry.value().isEmpty(); });
    // Where each place goes, for the order by name (dropped: none).
    if (x.orderKnown)
        completeOrder(x);
    constexpr quint32 kDropped = std::numeric_limits<quint32>::max();
    QList<quint32> placeAfter(x.orderKnown ? x.names.size() : 0);
    qsizetype kept = 0;
    qsizetype firstDropped = -1;
    for (qsizetype i = 0; i < x.names.size(); ++i) {
        if (gone.contains(x.names.at(i))) {
            if (firstDropped < 0)
                firstDropped = i;
            if (x.orderKnown)
                placeAfter[i] = kDropped;
            continue;
        }
        if (x.orderKnown)
            placeAfter[i] = quint32(kept);
        if (kept != i) {
            x.names[kept] = x.names.at(i);
            x.made[kept] = x.made.at(i);
            if (!x.compact.isEmpty())
                x.compact[kept] = x.compact.at(i);
        }
        ++kept;
    }
    if (kept < x.names.size()) {
        x.parts.runsSameBefore = std::min(x.parts.runsSameBefore, firstDropped);
        if (x.orderKnown) {
            x.order.removeIf([&](quint32 place) { return placeAfter.at(place) == kDropped; });
            for (quint32 &place : x.order)
                place = placeAfter.at(place);
            x.ordered = kept;
        }
        x.names.resize(kept);
        x.made.resize(kept);
        if (!x.compact.isEmpty())
            x.compact.resize(kept);
        x.positions.rebuild(x.names);
    }
    dropSides(x, gone);
    if (!x.emptyings.isEmpty())
        forgetGoneInEmptyings(x, ownNames);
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
    return bytes == other.bytes && entries == other.entries && latestModificationNs == other.latestModificationNs &&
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
    {
        Index &x = index();
        QMutexLocker lock(&x.lock);
        refresh(x);
    }
    return datesValue().toMap();
}

bool contains(const QString &name)
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    return isRecorded(x, name);
}

Match match(const QString &name, const Identity &identity)
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    if (x.deleting.contains(name))
        return Match::Other; // its item is on its way out: the name is not to be used yet
    if (!isRecorded(x, name))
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
    return nameAfterDate(backupName);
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

std::optional<Origin> origin(const QString &name)
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    const QVariantMap entry = infoOf(x, name);
    const QVariant path = entry.value(kOriginalPathField);
    const QVariant date = entry.value(kDeletionDateField);
    const QVariant disk = entry.value(kOriginalDiskField);
    if (path.typeId() != QMetaType::QString || date.typeId() != QMetaType::QDateTime ||
        (disk.isValid() && disk.typeId() != QMetaType::QString))
        return std::nullopt;
    return originOf(path.toString().toLatin1(), date.toDateTime(), disk.toString().toLatin1());
}

namespace {
// Changes what is kept beside one recorded backup, and stores it, in the journal too.
void changeInfo(const QString &name, const std::function<void(QVariantMap &entry)> &change)
{
    Index &x = index();
    NewRecord record;
    record.name = name;
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        const qsizetype position = positionOf(x, name);
        if (position < 0)
            return;
        QVariantMap entry = infoOf(x, name);
        change(entry);
        x.infoStored = true;
        setInfo(x, name, position, entry);
        persist(x);
        record.made = x.made.at(position);
        record.originalName = entry.value(kOriginalNameField).toString();
        record.incomplete = entry.value(kIncompleteField).toLongLong() != 0;
    }
    record.origin = origin(name);
    BackupJournal::recordMade(folderPath(), {record});
    announce();
}
} // namespace

void setOrigin(const QString &name, const Origin &origin)
{
    changeInfo(name, [&origin](QVariantMap &entry) { insertOrigin(entry, origin); });
}

void setOriginalName(const QString &name, const QString &originalName)
{
    changeInfo(name, [&originalName](QVariantMap &entry) { entry.insert(kOriginalNameField, originalName); });
}

namespace {
void changePutBack(const std::function<bool(QVariantMap &)> &change)
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    if (change(x.putBack))
        setDefaultDict(kBackupsPutBackKey, x.putBack);
}
} // namespace

void markPutBack(const QString &trashName, const QString &record)
{
    changePutBack([&](QVariantMap &marks) {
        marks.insert(trashName, QVariantMap{{kPutBackBackupField, record},
                                            {kPutBackMarkedField, QDateTime::currentDateTimeUtc()}});
        return true;
    });
}

void notePutBackItems(const QHash<QString, Identity> &items)
{
    if (items.isEmpty())
        return;
    changePutBack([&](QVariantMap &marks) {
        bool changed = false;
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            const auto mark = marks.find(it.key());
            if (mark == marks.end())
                continue;
            QVariantMap fields = mark.value().toMap();
            fields.insert(kPutBackIdentityField, it.value().toText());
            mark.value() = fields;
            changed = true;
        }
        return changed;
    });
}

bool PutBackMark::holds(const std::optional<Identity> &found) const
{
    // No inode is no item of a Trash: a mark that says so is not one this program made.
    return item && found && item->inode != 0 && item->inode == found->inode && item->sameItem(*found);
}

void unmarkPutBack(const QString &trashName)
{
    changePutBack([&](QVariantMap &marks) { return marks.remove(trashName) > 0; });
}

std::optional<QString> putBackSource(const QString &trashName)
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    if (x.putBack.isEmpty())
        return std::nullopt;
    const auto mark = x.putBack.constFind(trashName);
    if (mark == x.putBack.cend())
        return std::nullopt;
    return mark.value().toMap().value(kPutBackBackupField).toString();
}

QHash<QString, PutBackMark> putBackMarks()
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    QHash<QString, PutBackMark> marks;
    for (auto it = x.putBack.cbegin(); it != x.putBack.cend(); ++it) {
        const QVariantMap fields = it.value().toMap();
        marks.insert(it.key(), {fields.value(kPutBackBackupField).toString(),
                                Identity::fromText(fields.value(kPutBackIdentityField).toString())});
    }
    return marks;
}

void forgetPutBack(const QSet<QString> &present, const QDateTime &listedAt)
{
    changePutBack([&](QVariantMap &marks) {
        const qsizetype before = marks.size();
        marks.removeIf([&](const auto &mark) {
            const QDateTime marked = mark.value().toMap().value(kPutBackMarkedField).toDateTime();
            return !present.contains(mark.key()) && (!marked.isValid() || marked < listedAt);
        });
        return marks.size() != before;
    });
}

void update(const std::function<void(QStringList &, QVariantMap &)> &change)
{
    Index &x = index();
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        Snapshot before = snapshotOf(x);
        completeOrder(before);
        QStringList names = x.names;
        QVariantMap dates = datesMap(before);
        const QVariantMap info = infoMap(before);
        change(names, dates);
        setRecords(x, names, dates);
        // The information of names that stay stays with them.
        x.otherInfo.clear();
        for (auto it = info.cbegin(); it != info.cend(); ++it)
            if (const qsizetype position = positionOf(x, it.key()); position >= 0)
                setInfo(x, it.key(), position, it.value().toMap());
        forgetGoneInEmptyings(x);
        persist(x);
    }
    announce();
}

void append(const QString &name, const QDateTime &made)
{
    Index &x = index();
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        addRecord(x, name, made);
        persist(x);
    }
    announce();
}

namespace {
// With the lock held: what is kept beside a new record.
void setNewInfo(Index &x, const NewRecord &record)
{
    QVariantMap info{{kIdentityField, record.identity.toText()}};
    x.infoStored = true;
    if (record.origin)
        insertOrigin(info, *record.origin);
    if (!record.originalName.isEmpty())
        info.insert(kOriginalNameField, record.originalName);
    if (record.incomplete)
        info.insert(kIncompleteField, qint64(1));
    setInfo(x, record.name, positionOf(x, record.name), info);
}
} // namespace

void append(const QList<NewRecord> &records)
{
    if (records.isEmpty())
        return;
    Index &x = index();
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        for (const NewRecord &record : records) {
            addRecord(x, record.name, record.made);
            setNewInfo(x, record);
        }
        persist(x);
    }
    announce();
}

void insertByDate(QList<NewRecord> records)
{
    if (records.isEmpty())
        return;
    // Oldest first, so each lands after those of the batch made before it; copies of one
    // pass may share the instant, and then their names (date first) order them.
    std::sort(records.begin(), records.end(), [](const NewRecord &a, const NewRecord &b) {
        return a.made != b.made ? a.made < b.made : a.name < b.name;
    });
    Index &x = index();
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        records.removeIf([&x](const NewRecord &record) { return isRecorded(x, record.name); });
        // The earliest date of the records from each place on (never falling from place to place).
        const qsizetype count = x.names.size();
        QList<QDateTime> earliestFrom(count + 1);
        for (qsizetype i = count - 1; i >= 0; --i) {
            const QDateTime &made = x.made.at(i);
            const QDateTime &later = earliestFrom.at(i + 1);
            earliestFrom[i] = made.isValid() && (!later.isValid() || made < later) ? made : later;
        }
        const auto placeFor = [&](const QDateTime &made) {
            // The first place from which every dated record is newer; the one before it is
            // the last made at or before `made`.
            return std::partition_point(
                       earliestFrom.cbegin(), earliestFrom.cbegin() + count,
                       [&](const QDateTime &earliest) { return earliest.isValid() && earliest <= made; }) -
                   earliestFrom.cbegin();
        };
        QStringList names;
        QList<QDateTime> made;
        QList<std::optional<Compact>> compact;
        const bool withCompact = !x.compact.isEmpty();
        qsizetype next = 0;
        const auto takeUpTo = [&](qsizetype place) {
            for (; next < place; ++next) {
                names << x.names.at(next);
                made << x.made.at(next);
                if (withCompact)
                    compact << x.compact.at(next);
            }
        };
        for (const NewRecord &record : std::as_const(records)) {
            takeUpTo(placeFor(record.made));
            names << record.name;
            made << record.made;
            if (withCompact)
                compact.emplaceBack();
            x.unnamed.remove(record.name);
        }
        takeUpTo(count);
        x.names = std::move(names);
        x.made = std::move(made);
        x.compact = std::move(compact);
        x.positions.rebuild(x.names);
        touchAll(x);
        for (const NewRecord &record : std::as_const(records))
            setNewInfo(x, record);
        persist(x);
    }
    announce();
}

void setDates(const QHash<QString, QDateTime> &dates)
{
    if (dates.isEmpty())
        return;
    Index &x = index();
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        for (auto it = dates.cbegin(); it != dates.cend(); ++it)
            if (const qsizetype position = positionOf(x, it.key()); position >= 0 && !x.made.at(position).isValid()) {
                x.made[position] = it.value();
                touch(x, it.key());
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

QList<std::optional<quint64>> removeBackupsNow(const QStringList &names, const RemovalProgress &progress)
{
    QList<std::optional<quint64>> freed(names.size());
    const QByteArray folder = folderPath();
    Index &x = index();
    bool sourceOfPutBack = false;
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        const QSet<QString> gone(names.cbegin(), names.cend());
        dropNames(x, gone);
        // Dates without a name are what damaged records leave; they go with any removal.
        for (auto it = x.unnamed.cbegin(); it != x.unnamed.cend(); ++it)
            touch(x, it.key());
        x.unnamed.clear();
        x.deleting.unite(gone);
        persist(x);
        sourceOfPutBack = std::any_of(x.putBack.cbegin(), x.putBack.cend(), [&](const QVariant &mark) {
            return gone.contains(mark.toMap().value(kPutBackBackupField).toString());
        });
    }
    // The records must be on disk without these names before any item goes.
    userDefaults->synchronize();
    announce();
    if (sourceOfPutBack)
        dispatch_async_main([] { notificationCenter->post(kPutBackSourceRemovedKey); });

    const int folderFd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QSet<QString> finished;
    quint64 freedSoFar = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto reported = qScopeGuard([&] {
            if (freed.at(i))
                freedSoFar += *freed.at(i);
            if (progress)
                progress(i + 1, freedSoFar);
        });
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
    BackupJournal::recordRemoved(folder, QStringList(finished.cbegin(), finished.cend()));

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
        lw_log_level(LogNotice, QStringLiteral("removed %i backups left half-deleted by an interruption"), leftovers);
}

QDateTime leftTrash(const QString &name)
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    // Read straight from the compact form where there is one: the window asks it per row.
    if (!x.otherInfo.contains(name))
        if (const qsizetype position = positionOf(x, name); position >= 0 && position < x.compact.size())
            return x.compact.at(position) ? x.compact.at(position)->leftTrash : QDateTime();
    return infoOf(x, name).value(kLeftTrashField).toDateTime();
}

std::optional<Emptying> recordEmptying(const Emptying &emptying, qint64 mergeSeconds)
{
    Index &x = index();
    Emptying kept;
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        // Not one that was undone meanwhile: leaving again is another emptying.
        const bool joins = mergeSeconds > 0 && !x.emptyings.isEmpty() && x.emptyings.last().disk == emptying.disk &&
                           x.emptyings.last().date.secsTo(emptying.date) <= mergeSeconds &&
                           std::none_of(x.emptyings.last().backups.cbegin(), x.emptyings.last().backups.cend(),
                                        [&x](const QString &name) { return x.inTrash.contains(name); });
        Emptying recorded = joins ? x.emptyings.takeLast() : Emptying{emptying.date, emptying.disk, {}};
        const QSet<QString> already(recorded.backups.cbegin(), recorded.backups.cend());
        bool added = false;
        for (const QString &name : emptying.backups) {
            if (!isRecorded(x, name) || already.contains(name))
                continue;
            recorded.backups << name;
            setLeftTrash(x, name, recorded.date);
            x.inTrash.remove(name);
            added = true;
        }
        recorded.gone += emptying.gone;
        if (!recorded.backups.isEmpty())
            x.emptyings << recorded;
        if (!added)
            return joins ? std::optional(recorded) : std::nullopt;
        if (x.emptyings.size() > kEmptyingsKept)
            x.emptyings.remove(0, x.emptyings.size() - kEmptyingsKept);
        x.emptyingsChanged = true;
        persist(x);
        kept = recorded;
    }
    announce();
    return kept;
}

QList<Emptying> emptyings()
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    QList<Emptying> newestFirst(x.emptyings.crbegin(), x.emptyings.crend());
    return newestFirst;
}

void setInTrash(const QSet<QString> &names)
{
    Index &x = index();
    bool changed = false;
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        changed = names != x.inTrash;
        bool cleared = false;
        for (const QString &name : names)
            if (infoOf(x, name).contains(kLeftTrashField)) {
                setLeftTrash(x, name, {});
                cleared = true;
            }
        x.inTrash = names;
        if (cleared)
            persist(x);
        changed = changed || cleared;
    }
    if (changed)
        announce();
}

bool isInTrash(const QString &name)
{
    Index &x = index();
    QMutexLocker lock(&x.lock);
    refresh(x);
    return x.inTrash.contains(name);
}

void noteBackInTrash(const QStringList &names)
{
    if (names.isEmpty())
        return;
    Index &x = index();
    {
        QMutexLocker lock(&x.lock);
        refresh(x);
        for (const QString &name : names) {
            setLeftTrash(x, name, {});
            x.inTrash.insert(name);
        }
        persist(x);
    }
    announce();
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
        lw_log_level(LogError, QStringLiteral("Error: backup record is not a single file name, skipping it: %@"),
                     recordName);
        return std::nullopt;
    }
    return folder + '/' + *component;
}

quint64 measuredBytes(const QByteArray &folder, const QStringList &recordNames)
{
    quint64 bytes = 0;
    for (const QString &name : recordNames)
        if (const std::optional<QByteArray> path = itemPath(folder, name))
            bytes += summarizeTree(*path).bytes;
    return bytes;
}

} // namespace BackupRecords
