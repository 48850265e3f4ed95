// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backupstablemodel.h"

#include "backupsizecache.h"
#include "shownnames.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <ashvault/engine/restoration.h>
#include <lumakit/foundation/bytesizes.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/foundation/strings.h>

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QStyle>
#include <QLocale>
#include <QPalette>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {
// A size whose text is as wide as any: four digits and a decimal ("1023.9 MiB").
constexpr qint64 kWidestSize = 1'073'636'966;

// The desktop's icon for an item of this name: a folder as a folder, a file by the type
// its name says (the theme's, else its generic one, else the style's). Looked up once
// per type.
QIcon itemIcon(const QString &name, bool folder)
{
    // Shared by every call and not locked, so this function must stay on the main thread, where
    // icons belong anyway.
    static QHash<QString, QIcon> byType;
    // Matching by extension alone never opens the file, so painting does not wait for the disk.
    // All folders share one key, whatever their names.
    const QString type = folder ? QStringLiteral("inode/directory")
                                : QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    auto known = byType.constFind(type);
    if (known != byType.constEnd())
        return known.value();
    QIcon icon;
    if (folder) {
        icon = QIcon::fromTheme(QStringLiteral("folder"));
    } else {
        const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
        // The inner lookup is the fallback of the outer one: the type's own icon is preferred,
        // then the generic one of its family.
        icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    }
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    // Even an icon that came from the style is stored, so a type missing from the theme is not
    // looked up again.
    return byType.insert(type, icon).value();
}

QString measuringText() { return BackupsTableModel::tr("Measuring…"); }
QString defunctText() { return BackupsTableModel::tr("DEFUNCT BACKUP"); }
// Not in the folder because the disk that holds the backups is not connected: not lost.
QString unavailableText() { return BackupsTableModel::tr("DISK NOT CONNECTED"); }
} // namespace

QStringList BackupsTableModel::sizeTextSamples()
{
    // Every kind of text the size column can show. A new text in data() must be added here too, or
    // the column may be too narrow for it.
    return {measuringText(), defunctText(), unavailableText(), formattedByteSize(kWidestSize)};
}

BackupsTableModel::BackupsTableModel(const BackupSizeCache *sizes, QObject *parent)
    : QAbstractTableModel(parent), m_sizes(sizes)
{
}

// Counts the rows shown, not the records: a filter makes m_order shorter than m_records. A valid
// parent has no rows, since a table's cells have no children.
int BackupsTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_order.size()); }

QString BackupsTableModel::leftTrashText(const QDateTime &left)
{
    if (!left.isValid())
        return {};
    // Converted before the dates are compared, as the day can differ: 23:30 UTC is already 01:30
    // of the next day at UTC+2.
    const QDateTime local = left.toLocalTime();
    // Today's by the time alone, so the column stays narrow; the tip has the whole date.
    if (local.date() == QDate::currentDate())
        return tr("Left at %1").arg(QLocale().toString(local.time(), QLocale::ShortFormat));
    return tr("Left %1").arg(QLocale().toString(local.date(), QLocale::ShortFormat));
}

QStringList BackupsTableModel::trashTextSamples()
{
    // One sample for each form of the text: 400 days ago can't be today, so it gives the date
    // form, and 23:58 today gives the time form.
    return {tr("In the Trash"), leftTrashText(QDateTime::currentDateTime().addDays(-400)),
            leftTrashText(QDateTime(QDate::currentDate(), QTime(23, 58)))};
}

int BackupsTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

const BackupsTableModel::Info &BackupsTableModel::info(int recordIndex) const
{
    // Takes a position in m_records, not a row. The entry is filled on first use, so a long list
    // only pays for the records somebody asks about; setRecords() empties them all.
    Info &row = m_info[size_t(recordIndex)];
    if (row.filled)
        return row;
    const QString &record = m_records.at(recordIndex);
    row = readInfo(record);
    // A known deletion date wins; the backup's own date only stands in for it. If the dates have
    // not arrived yet, the field stays unset and adoptBackupDates() fills it in later.
    if (!row.deletionKnown && m_dates)
        row.deleted = m_dates->value(record).toDateTime();
    return row;
}

BackupsTableModel::Info BackupsTableModel::readInfo(const QString &record)
{
    // Uses nothing but its argument, because keysOf() also calls it on a background queue. Reading
    // members here would race with the main thread.
    Info row;
    row.filled = true;
    row.incomplete = BackupRecords::isIncomplete(record);
    row.name = shownItemName(record);
    if (const std::optional<BackupRecords::Origin> origin = BackupRecords::origin(record)) {
        row.folderPath = folderOfPath(origin->path);
        row.location = shownHomePath(row.folderPath);
        row.deleted = origin->deletionDate;
        // An origin can be known without a valid date, so this is tested separately. The flag
        // later decides between the "Deleted" and the "Backed up" tip, and greys the date.
        row.deletionKnown = origin->deletionDate.isValid();
    }
    row.inTrash = BackupRecords::isInTrash(record);
    row.leftTrash = BackupRecords::leftTrash(record);
    return row;
}

std::vector<BackupsTableModel::Keys> BackupsTableModel::keysOf(const QStringList &records)
{
    // Runs in the background and returns one entry per record in the same order, so that a
    // position in m_records also finds its keys. Case is folded here once rather than at every
    // comparison.
    std::vector<Keys> keys;
    keys.reserve(size_t(records.size()));
    for (const QString &record : records) {
        const Info row = readInfo(record);
        keys.push_back({row.name.toCaseFolded(), row.location.toCaseFolded()});
    }
    return keys;
}

void BackupsTableModel::adoptKeys(quint64 generation, std::vector<Keys> keys)
{
    // Keys of an earlier list are dropped by the generation. Keys that makeKeys() has built in the
    // meantime are kept, since both ways give the same result.
    if (generation == m_generation && m_keys.empty() && keys.size() == size_t(m_records.size()))
        m_keys = std::move(keys);
}

void BackupsTableModel::adoptBackupDates(const QVariantMap &dates)
{
    m_dates = dates;
    // Only rows already filled need correcting; info() looks up the date itself for those filled
    // from now on.
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        Info &row = m_info[size_t(i)];
        if (row.filled && !row.deletionKnown)
            row.deleted = m_dates->value(m_records.at(i)).toDateTime();
    }
}

std::vector<qint64> BackupsTableModel::deletionKeys(const QStringList &records, const QVariantMap &dates)
{
    std::vector<qint64> keys(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const std::optional<BackupRecords::Origin> origin = BackupRecords::origin(records.at(i));
        // The same choice as in info(): the deletion date if valid, else the backup's date. The
        // two must agree, or the column would be sorted by other dates than it shows.
        const QDateTime when =
            origin && origin->deletionDate.isValid() ? origin->deletionDate : dates.value(records.at(i)).toDateTime();
        keys[size_t(i)] = when.toMSecsSinceEpoch();
    }
    return keys;
}

void BackupsTableModel::setBackupDates(quint64 generation, const QVariantMap &dates, std::vector<qint64> keys)
{
    if (generation != m_generation)
        return;
    if (!m_dates)
        adoptBackupDates(dates);
    const bool provisional = m_sortColumn == DeletedColumn && m_deletionKeys.empty();
    if (m_deletionKeys.empty())
        m_deletionKeys = std::move(keys);
    if (provisional) {
        sort(m_sortColumn, m_sortOrder); // the order by date, now that the dates are known
    } else if (!m_order.empty()) {
        // The order stands, but cells that fall back on the backup's date may have been painted
        // without it.
        Q_EMIT dataChanged(index(0, DeletedColumn), index(int(m_order.size()) - 1, DeletedColumn));
    }
}

void BackupsTableModel::ensureBackupDates()
{
    // Inside a reset or a layout change: the views read everything again afterwards.
    if (!m_dates)
        adoptBackupDates(BackupRecords::backupDates());
    if (m_deletionKeys.empty())
        m_deletionKeys = deletionKeys(m_records, *m_dates);
}

QVariant BackupsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_order.size()))
        return {};
    // From here on everything is looked up by the record's position. With m_order {4, 0, 2}, row 0
    // shows record 4.
    const int recordIndex = m_order[size_t(index.row())];
    const int column = index.column();
    if (role == Qt::UserRole)
        return m_records.at(recordIndex);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column == SizeColumn ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter);
    // Answered before info() is called, so these two roles need not read the record. The cache is
    // asked by record position, so it must have been given the same list in the same order.
    if (column == SizeColumn && (role == Qt::DisplayRole || role == Qt::ForegroundRole)) {
        const std::optional<BackupSize> size = m_sizes->size(recordIndex);
        // Tells the owner that a row without a size is being looked at, which allows it to be
        // measured earlier. It gets the record's position, not the row.
        if (!size && onUnmeasuredRow)
            onUnmeasuredRow(recordIndex);
        if (role == Qt::ForegroundRole)
            return size ? QVariant() : QApplication::palette().color(QPalette::PlaceholderText);
        if (!size)
            return measuringText();
        if (!size->exists)
            return Ashvault::backupDiskAway() ? unavailableText() : defunctText();
        return formattedByteSize(qint64(size->bytes));
    }
    const Info &row = info(recordIndex);
    if (role == Qt::DecorationRole && column == NameColumn) {
        const std::optional<BackupSize> size = m_sizes->size(recordIndex);
        // An item not measured yet gets the icon its name suggests; sizesChanged() repaints the
        // name column once it is known to be a folder.
        return itemIcon(row.name, size && size->folder);
    }
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case NameColumn:
            return row.incomplete ? tr("%1 (incomplete)").arg(row.name) : row.name;
        case LocationColumn:
            return row.location;
        case DeletedColumn:
            return QLocale().toString(row.deleted.toLocalTime(), QLocale::ShortFormat);
        case TrashColumn:
            if (row.inTrash)
                return tr("In the Trash");
            return leftTrashText(row.leftTrash);
        default:
            return {};
        }
    case Qt::ToolTipRole: {
        if (column == DeletedColumn)
            return row.deletionKnown
                       ? tr("Deleted %1").arg(QLocale().toString(row.deleted.toLocalTime(), QLocale::LongFormat))
                       : tr("Backed up %1; when it was deleted is not known")
                             .arg(QLocale().toString(row.deleted.toLocalTime(), QLocale::LongFormat));
        if (column == LocationColumn && row.location.isEmpty())
            return tr("Where it was before it was trashed is not known");
        if (column == TrashColumn)
            return row.inTrash ? tr("Its item is still in the Trash")
                   : row.leftTrash.isValid()
                       ? tr("Its item left the Trash %1, when the Trash was emptied or it was deleted from there")
                             .arg(QLocale().toString(row.leftTrash.toLocalTime(), QLocale::LongFormat))
                       : tr("Not in the Trash, or not seen there since Ashvault started");
        if (column == LocationColumn)
            return shownPath(row.folderPath); // the full path; the cell shows the home as "~"
        // Reached by the name and size columns only, as the others have returned above. Without a
        // rowSummary callback the tip is the plain name.
        return rowSummary ? rowSummary(recordIndex) : row.name;
    }
    case Qt::ForegroundRole:
        if (column == DeletedColumn && !row.deletionKnown)
            return QApplication::palette().color(QPalette::PlaceholderText);
        return {};
    default:
        return {};
    }
}

QVariant BackupsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == SizeColumn ? Qt::AlignRight | Qt::AlignVCenter
                                                         : Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return tr("Name");
    case LocationColumn:
        return tr("Original Location");
    case DeletedColumn:
        return tr("Deleted");
    case SizeColumn:
        return tr("Size");
    case TrashColumn:
        return tr("Trash");
    default:
        return {};
    }
}

QString BackupsTableModel::recordAt(int row) const
{
    const int position = recordIndex(row);
    return position < 0 ? QString() : m_records.at(position);
}

int BackupsTableModel::recordIndex(int row) const
{
    return row >= 0 && row < int(m_order.size()) ? m_order[size_t(row)] : -1;
}

void BackupsTableModel::setRecords(const QStringList &records)
{
    beginResetModel();
    m_records = records;
    m_info.assign(size_t(records.size()), Info());
    m_dates.reset();
    m_deletionKeys.clear();
    // Marks this list. Background results carry the number back and are ignored if another list
    // has been set since.
    const quint64 generation = ++m_generation;
    // The dates and what a sort by them compares come from the background; until then a
    // new list sorted by date shows the records' own order that way (the newest backups
    // first), re-sorted once they are there.
    if (!records.isEmpty()) {
        // The list is captured by value, so the task never touches the model's members. The
        // guarded pointer is tested only on the main thread, as the model may be gone by the time
        // the result arrives.
        dispatch_async_back([self = QPointer(this), generation, records] {
            QVariantMap dates = BackupRecords::backupDates();
            std::vector<qint64> keys = deletionKeys(records, dates);
            dispatch_async_main([self, generation, dates = std::move(dates), keys = std::move(keys)]() mutable {
                if (self)
                    self->setBackupDates(generation, dates, std::move(keys));
            });
        });
        dispatch_async_back([self = QPointer(this), generation, records] {
            std::vector<Keys> keys = keysOf(records);
            dispatch_async_main([self, generation, keys = std::move(keys)]() mutable {
                if (self)
                    self->adoptKeys(generation, std::move(keys));
            });
        });
    }
    m_keys.clear();
    rebuildOrder(true);
    endResetModel();
}

void BackupsTableModel::setFilterText(const QString &text)
{
    // A reset loses the view's selection and current row, so an unchanged text must not cause one.
    if (text == m_filter)
        return;
    beginResetModel();
    m_filter = text;
    rebuildOrder();
    endResetModel();
}

void BackupsTableModel::setOnlyRecords(const std::optional<QStringList> &records)
{
    beginResetModel();
    if (records)
        m_only = QSet<QString>(records->cbegin(), records->cend());
    else
        m_only.reset();
    rebuildOrder();
    endResetModel();
}

void BackupsTableModel::sort(int column, Qt::SortOrder order)
{
    // A negative column is let through: it is how the header asks for the records' own order after
    // the third click.
    if (column >= ColumnCount)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal above, because views and selection models may create persistent
    // indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> beforeRecords;
    beforeRecords.reserve(size_t(before.size()));
    // Remembered by record, since m_order is about to change and the old row numbers then mean
    // nothing.
    for (const QModelIndex &index : before)
        beforeRecords.push_back(recordIndex(index.row()));

    m_sortColumn = column;
    m_sortOrder = order;
    rebuildOrder();

    // The inverse of m_order. If the order goes from {0, 1, 2} to {2, 1, 0}, record 0 is now found
    // at row 2, so a selection on it moves from row 0 to row 2. Records not shown keep -1, which
    // index() turns into an invalid index.
    std::vector<int> rowOf(size_t(m_records.size()), -1);
    for (size_t row = 0; row < m_order.size(); ++row)
        rowOf[size_t(m_order[row])] = int(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int position = beforeRecords[size_t(i)];
        after << (position < 0 ? QModelIndex() : index(rowOf[size_t(position)], before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void BackupsTableModel::sizesChanged(int first, int last)
{
    if (m_order.empty())
        return;
    // Unsorted and unfiltered, a record's row is its position; otherwise its rows are
    // anywhere. A row that moves while the user looks at it would be worse than a sort by
    // size that reflects the sizes known when it was asked for.
    // The name's icon too: a folder is known once measured.
    if (m_sortColumn < 0 && m_filter.isEmpty() && last < int(m_order.size()))
        Q_EMIT dataChanged(index(first, NameColumn), index(last, SizeColumn));
    else
        Q_EMIT dataChanged(index(0, NameColumn), index(int(m_order.size()) - 1, SizeColumn));
}

void BackupsTableModel::makeKeys()
{
    // Does nothing if the background was quicker. Otherwise the whole list is read here on the
    // main thread, which also fills every row's info.
    if (!m_keys.empty() || m_records.isEmpty())
        return;
    m_keys.resize(size_t(m_records.size()));
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        const Info &row = info(int(i));
        m_keys[size_t(i)] = {row.name.toCaseFolded(), row.location.toCaseFolded()};
    }
    // Whatever the background makes of this list now arrives too late and is let go.
}

qint64 BackupsTableModel::sizeKey(int recordIndex) const
{
    // Not measured yet before missing items, before the smallest.
    const std::optional<BackupSize> size = m_sizes->size(recordIndex);
    // Ascending, an unmeasured item (-2), a missing one (-1), an empty file (0) and one of 500
    // bytes come in that order; descending turns it round.
    if (!size)
        return -2;
    return size->exists ? qint64(size->bytes) : -1;
}

void BackupsTableModel::rebuildOrder(bool provisionalDates)
{
    // Fills m_order with the positions of the records to show: first the text filter, then the
    // restriction to given records, then the sort. Callers must wrap it in a model reset or a
    // layout change, as it tells the views nothing.
    m_order.clear();
    m_order.reserve(size_t(m_records.size()));
    if (m_filter.isEmpty()) {
        m_order.resize(size_t(m_records.size()));
        std::iota(m_order.begin(), m_order.end(), 0);
    } else {
        makeKeys();
        const QString needle = m_filter.toCaseFolded();
        for (qsizetype i = 0; i < m_records.size(); ++i) {
            const Keys &keys = m_keys[size_t(i)];
            if (keys.name.contains(needle) || keys.location.contains(needle))
                m_order.push_back(int(i));
        }
    }
    // Comes before the return for an unsorted list, so the restriction also applies there. Erasing
    // keeps the remaining positions in order.
    if (m_only)
        std::erase_if(m_order, [&](int i) { return !m_only->contains(m_records.at(i)); });
    if (m_sortColumn < 0)
        return;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Names and locations as people sort them: note-2 before note-10.
    const auto naturally = [&](const auto &keyOf) {
        std::sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const int order = naturalCompare(keyOf(a), keyOf(b));
            if (order != 0)
                return descending ? order > 0 : order < 0;
            // Names that compare equal fall back on their position, which gives std::sort a
            // definite order and the same result every time.
            return a < b;
        });
    };
    // Equal keys keep the records' order, whichever way the column goes.
    const auto ordered = [&](const auto &keyOf) {
        std::sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const auto &x = keyOf(a);
            const auto &y = keyOf(b);
            if (x < y)
                return !descending;
            if (y < x)
                return descending;
            return a < b;
        });
    };
    switch (m_sortColumn) {
    case NameColumn:
        makeKeys();
        naturally([&](int i) -> const QString & { return m_keys[size_t(i)].name; });
        break;
    case LocationColumn:
        makeKeys();
        naturally([&](int i) -> const QString & { return m_keys[size_t(i)].location; });
        break;
    case DeletedColumn:
        if (m_deletionKeys.empty() && provisionalDates) {
            // Stands in for the dates with the position itself: three records sorted descending
            // show as 2, 1, 0. The parameter is a reference because the comparison keeps a
            // reference to the result, which would dangle with a copy.
            ordered([](const int &i) -> const int & { return i; });
            break;
        }
        ensureBackupDates();
        ordered([&](int i) -> const qint64 & { return m_deletionKeys[size_t(i)]; });
        break;
    case SizeColumn: {
        // Sizes are read once before sorting, so each comparison is a plain look at an array and
        // not a call to the cache.
        std::vector<qint64> bytes(size_t(m_records.size()));
        for (qsizetype i = 0; i < m_records.size(); ++i)
            bytes[size_t(i)] = sizeKey(int(i));
        ordered([&](int i) -> const qint64 & { return bytes[size_t(i)]; });
        break;
    }
    case TrashColumn: {
        // Still in the Trash last, after those that left it, by when.
        std::vector<qint64> left(size_t(m_records.size()));
        for (qsizetype i = 0; i < m_records.size(); ++i) {
            const Info &row = info(int(i));
            // With one item still in the Trash, one that left it and one never seen there,
            // ascending order is the unseen (-1), the one that left (its time), then the one still
            // there (the maximum).
            left[size_t(i)] = row.inTrash               ? std::numeric_limits<qint64>::max()
                              : row.leftTrash.isValid() ? row.leftTrash.toMSecsSinceEpoch()
                                                        : -1;
        }
        ordered([&](int i) -> const qint64 & { return left[size_t(i)]; });
        break;
    }
    default:
        break;
    }
}
