// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What a backup's item measures: whether it exists in the backup folder, and its
// file-or-directory size in bytes.
struct BackupSize
{
    bool exists = false;
    quint64 bytes = 0;
    bool folder = false; // the item is a folder (its icon)

    bool operator==(const BackupSize &) const = default;
};

// Sizes of the listed backups, by row, measured on the background queue, so that a
// window listing a hundred thousand backups never measures, hashes or walks the list
// on the main thread. Measurements are kept per backup name in the background: a
// refresh checks each known backup with one lstat and measures it again only when
// that changed (a backup is not modified after it is made, so its top item tells).
// The public interface belongs to the main thread.
class BackupSizeCache final : public QObject
{
    Q_OBJECT
public:
    explicit BackupSizeCache(QByteArray folder, QObject *parent = nullptr);
    ~BackupSizeCache() override;

    // nullopt until the row of the current list has been measured.
    std::optional<BackupSize> size(int row) const;

    // Measures every name of the list in order, and then reports the list's total.
    // Replaces a refresh still under way. Rows already measured under an earlier list
    // get their known size back first, in one step.
    void refresh(const QStringList &names);
    // Measures the row before the rest of the running refresh (rows being looked at).
    void prioritize(int row);
    // True while a refresh has not reported its total yet.
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // Rows first to last (of the current list) whose size became known or changed.
    void sizesChanged(int first, int last);
    // The refresh's list: its length and the sizes of its items added up.
    void totalReady(qsizetype count, quint64 bytes);

private:
    struct Shared;
    using Sizes = QList<std::optional<BackupSize>>;
    void adopt(quint64 generation, const Sizes &known);
    void apply(quint64 generation, const QList<std::pair<int, BackupSize>> &batch);
    void finish(quint64 generation, qsizetype count, quint64 bytes);

    std::shared_ptr<Shared> m_shared;
    Sizes m_sizes; // by row of the current list
    std::vector<bool> m_prioritized;
    quint64 m_generation = 0;
    bool m_busy = false;
};
