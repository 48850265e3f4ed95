// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backupsizecache.h"

#include <ashvault/engine/backuprecords.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filesystem.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QSet>

#include <atomic>
#include <deque>

namespace {
// Results go to the main thread in batches: often enough for rows to fill in while
// the user looks, rarely enough that applying them never stalls the window.
constexpr qint64 kBatchMilliseconds = 40;
// Either limit sends a batch: 2000 finished rows, or 40 ms since the last flush.
constexpr qsizetype kBatchEntries = 2000;

// What one record name was last found to be; it outlives a refresh, so the next one can skip work.
struct CacheEntry
{
    // Stays empty when the item could not be statted, and an empty one is never matched against
    // later.
    std::optional<ItemStat> stat; // what the item's lstat said when it was measured
    BackupSize size;
    bool refused = false; // a record name that is no single file name: never measured
};
} // namespace

// The part the background work uses. It is held by shared pointer, so a refresh still running can
// finish its item after the cache object is gone.
struct BackupSizeCache::Shared
{
    // Set in the constructor before any work is started and not written again, so it is read
    // without the mutex.
    QByteArray folder;
    // Raised by each refresh and by the destructor; background work carrying an older number stops
    // at its next check.
    std::atomic<quint64> generation{0};
    QMutex mutex; // guards the members below
    QHash<QString, CacheEntry> entries;
    // Row numbers of the current list, not names, which is why a new refresh has to clear them.
    std::deque<int> urgent;

    // Looks the name up, stats and walks the item without the lock, then stores the result under
    // it again. Holding the mutex during a long tree walk would block prioritize(), and with it
    // the window.
    BackupSize measure(const QString &name)
    {
        CacheEntry known;
        bool haveKnown = false;
        {
            QMutexLocker lock(&mutex);
            if (const auto it = entries.constFind(name); it != entries.cend()) {
                known = *it;
                haveKnown = true;
            }
        }
        if (haveKnown && known.refused)
            return known.size;

        CacheEntry fresh;
        const std::optional<QByteArray> path = BackupRecords::itemPath(folder, name);
        if (!path) {
            fresh.refused = true;
        } else if ((fresh.stat = statItem(*path))) {
            // An unchanged stat reuses the stored size: refreshing 500 unchanged backups costs 500
            // stats and no tree walk.
            if (haveKnown && known.stat == fresh.stat) {
                fresh.size = known.size;
            } else {
                const TreeSummary summary = summarizeTree(*path);
                fresh.size = {summary.exists, summary.bytes, fresh.stat->type == ItemStat::Type::Directory};
            }
        }
        // An item that has vanished is stored too, with an empty stat and a default size,
        // replacing what was known before.
        QMutexLocker lock(&mutex);
        entries.insert(name, fresh);
        return fresh.size;
    }

    std::optional<int> takeUrgent()
    {
        QMutexLocker lock(&mutex);
        if (urgent.empty())
            return std::nullopt;
        const int row = urgent.front();
        urgent.pop_front();
        return row;
    }

    // The sizes measured before, by row of the new list.
    QList<std::optional<BackupSize>> known(const QStringList &names)
    {
        // Rows start without a size and stay so when the name is new or refused. Nothing is
        // statted here, so these sizes may be out of date until measure() has checked them.
        QList<std::optional<BackupSize>> sizes(names.size());
        QMutexLocker lock(&mutex);
        for (qsizetype row = 0; row < names.size(); ++row)
            if (const auto it = entries.constFind(names.at(row)); it != entries.cend() && !it->refused)
                sizes[row] = it->size;
        return sizes;
    }
};

BackupSizeCache::BackupSizeCache(QByteArray folder, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->folder = std::move(folder);
}

BackupSizeCache::~BackupSizeCache()
{
    // A refresh still running sees the new generation and stops.
    ++m_shared->generation;
}

// No value means either a row outside the list or one whose size has not arrived yet.
std::optional<BackupSize> BackupSizeCache::size(int row) const
{
    if (row < 0 || row >= m_sizes.size())
        return std::nullopt;
    return m_sizes.at(row);
}

void BackupSizeCache::prioritize(int row)
{
    // A row is queued at most once per refresh, and not at all when its size is already shown or
    // no refresh is running.
    if (!m_busy || row < 0 || row >= m_sizes.size() || m_sizes.at(row) || m_prioritized.at(size_t(row)))
        return;
    m_prioritized[size_t(row)] = true;
    QMutexLocker lock(&m_shared->mutex);
    m_shared->urgent.push_front(row); // the row looked at last comes first
}

void BackupSizeCache::refresh(const QStringList &names)
{
    // The shared number stops older background work; the copy in m_generation lets adopt(),
    // apply() and finish() drop results already on their way.
    const quint64 generation = ++m_shared->generation;
    m_generation = generation;
    m_busy = true;
    // Rows of the old list mean other backups now; known sizes come back from the background.
    m_sizes = Sizes(names.size());
    m_prioritized.assign(size_t(names.size()), false);
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->urgent.clear();
    }

    // The QPointer is only carried through the background and tested on the main thread, where the
    // cache may have been deleted meanwhile.
    dispatch_async_back([shared = m_shared, self = QPointer(this), generation, names] {
        const auto current = [&] { return shared->generation.load() == generation; };
        dispatch_async_main([self, generation, known = shared->known(names)] {
            if (self)
                self->adopt(generation, known);
        });

        std::vector<bool> measured(size_t(names.size()), false);
        quint64 total = 0;
        QList<std::pair<int, BackupSize>> batch;
        QElapsedTimer sinceFlush;
        sinceFlush.start();
        const auto flush = [&] {
            if (batch.isEmpty())
                return;
            dispatch_async_main([self, generation, batch = std::move(batch)] {
                if (self)
                    self->apply(generation, batch);
            });
            batch = {};
            sinceFlush.restart();
        };

        int next = 0;
        while (current()) {
            int row = 0;
            // Urgent rows go before the sequential pass. With rows 5 and then 9 prioritized, 9 is
            // measured first, then 5, then the pass goes on from next.
            if (const std::optional<int> urgent = shared->takeUrgent()) {
                row = *urgent;
                // A superseded refresh can still take a row queued for a newer, longer list; its
                // own names have no such index.
                if (row >= names.size())
                    continue;
            } else if (next < names.size()) {
                row = next++;
            } else {
                break;
            }
            // Rows done as urgent come up again in the sequential pass; skipping them keeps them
            // from being added to the total twice.
            if (measured[size_t(row)])
                continue;
            measured[size_t(row)] = true;
            const BackupSize size = shared->measure(names.at(row));
            total += size.bytes;
            batch.append({row, size});
            if (batch.size() >= kBatchEntries || sinceFlush.elapsed() >= kBatchMilliseconds)
                flush();
        }
        if (!current())
            return; // a newer refresh took over; it reports for itself
        flush();
        {
            // Entries of names no longer listed are dropped, so the cache does not grow with
            // deleted backups.
            const QSet<QString> listed(names.cbegin(), names.cend());
            QMutexLocker lock(&shared->mutex);
            shared->entries.removeIf([&](const auto &it) { return !listed.contains(it.key()); });
        }
        dispatch_async_main([self, generation, count = names.size(), total] {
            if (self)
                self->finish(generation, count, total);
        });
    });
}

void BackupSizeCache::adopt(quint64 generation, const Sizes &known)
{
    if (generation != m_generation || known.size() != m_sizes.size())
        return;
    // Anything measured in this refresh already is at least as new.
    Sizes merged = known;
    for (qsizetype row = 0; row < m_sizes.size(); ++row)
        if (m_sizes.at(row))
            merged[row] = m_sizes.at(row);
    m_sizes = std::move(merged);
    if (!m_sizes.isEmpty())
        Q_EMIT sizesChanged(0, int(m_sizes.size() - 1));
}

void BackupSizeCache::apply(quint64 generation, const QList<std::pair<int, BackupSize>> &batch)
{
    if (generation != m_generation)
        return; // measured for a list that is no longer shown
    // An empty range to begin with. In a list of 10 where rows 3 and 8 change, it becomes 3 to 8
    // and one signal covers both; if nothing changes, last stays -1 and no signal goes out.
    int first = int(m_sizes.size());
    int last = -1;
    for (const auto &[row, size] : batch) {
        std::optional<BackupSize> &slot = m_sizes[row];
        if (slot == size)
            continue;
        slot = size;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= 0)
        Q_EMIT sizesChanged(first, last);
}

void BackupSizeCache::finish(quint64 generation, qsizetype count, quint64 bytes)
{
    // Leaving here keeps m_busy set for the newer refresh, which clears it when it finishes
    // itself.
    if (generation != m_generation)
        return;
    m_busy = false;
    Q_EMIT totalReady(count, bytes);
}
