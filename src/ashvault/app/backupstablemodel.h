// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class BackupSizeCache;

// The backups table: one row per recorded backup, with its item's original name, the
// folder it was trashed from, when it was deleted (else when it was backed up) and its
// size. Sorting and the search filter work on an order of the records kept here, so a
// row of the view is a position in that order; records() stays in the records' own
// order (oldest first), which is also the order before any column is sorted.
//
// What a row shows is read from the records when the row is first looked at; a sort or
// a filter reads every row once per list and then compares keys made then, so neither
// repeats that reading per comparison or per keystroke.
class BackupsTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    // TrashColumn: whether the item is still in the Trash, or when it left it.
    enum Column { NameColumn, LocationColumn, DeletedColumn, SizeColumn, TrashColumn, ColumnCount };

    BackupsTableModel(const BackupSizeCache *sizes, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // column -1: the records' own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // A new list (a reset); the sort and the filter stay.
    void setRecords(const QStringList &records);
    const QStringList &records() const { return m_records; }
    // Keeps the rows whose name or original location contains the text (any case).
    void setFilterText(const QString &text);
    QString filterText() const { return m_filter; }
    // Keeps only these records' rows (an emptying's backups); nullopt: all.
    void setOnlyRecords(const std::optional<QStringList> &records);
    int sortColumn() const { return m_sortColumn; }

    // The record shown in a row of the view; its position in records().
    QString recordAt(int row) const;
    int recordIndex(int row) const;

    // The widest texts the size column shows (for its width).
    static QStringList sizeTextSamples();
    // The widest texts the Trash column shows; what it shows for an item that left at `left`.
    static QStringList trashTextSamples();
    static QString leftTrashText(const QDateTime &left);

    // Rows first to last of records() were measured (BackupSizeCache::sizesChanged).
    void sizesChanged(int first, int last);

    // Consulted for a row whose size is not known yet, so it is measured first.
    std::function<void(int recordIndex)> onUnmeasuredRow;
    // The text of the whole row as one line ("NAME [1.0 MiB]"), for its tool tip.
    std::function<QString(int recordIndex)> rowSummary;

private:
    struct Info
    {
        bool filled = false;
        bool incomplete = false;
        QString name;          // the item's name, for people
        QString location;      // the folder it was trashed from, the home as "~"; empty when unknown
        QByteArray folderPath; // that folder's path
        QDateTime deleted;
        bool deletionKnown = false;
        bool inTrash = false;
        QDateTime leftTrash;
    };
    struct Keys
    {
        QString name;
        QString location;
    };
    const Info &info(int recordIndex) const;
    // What the records say of one (any thread; BackupDates aside).
    static Info readInfo(const QString &record);
    // The sort and search keys of a list, made in the background for each list (at 100,000
    // backups they take longer than a frame); a sort or search that cannot wait makes them.
    static std::vector<Keys> keysOf(const QStringList &records);
    void adoptKeys(quint64 generation, std::vector<Keys> keys);
    // BackupDates is read in the background for each list (at 100,000 backups it takes
    // longer than a frame); a sort by date that cannot wait reads it at once.
    void setBackupDates(quint64 generation, const QVariantMap &dates, std::vector<qint64> keys);
    // When each record's item was deleted (else backed up), for a sort by date; safe off the main thread.
    static std::vector<qint64> deletionKeys(const QStringList &records, const QVariantMap &dates);
    void ensureBackupDates();
    void adoptBackupDates(const QVariantMap &dates);
    void makeKeys();
    // `provisionalDates`: a sort by date may use the records' order until the dates are read.
    void rebuildOrder(bool provisionalDates = false);
    qint64 sizeKey(int recordIndex) const;

    const BackupSizeCache *m_sizes;
    QStringList m_records;
    mutable std::vector<Info> m_info;   // by position in m_records
    std::optional<QVariantMap> m_dates; // BackupDates, read once per list
    std::vector<qint64> m_deletionKeys; // by position in m_records; empty until known
    quint64 m_generation = 0;           // of the list
    std::vector<Keys> m_keys;           // folded texts; empty until a sort or filter needs them
    std::vector<int> m_order;           // view row → position in m_records
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filter;
    std::optional<QSet<QString>> m_only;
};
