#include "backupsizecache.h"

#include <ashvault/engine/backuprecords.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filesystem.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>

#include <atomic>
#include <deque>

namespace {
// Results go to the main thread in batches: often enough for rows to fill in while
// the user looks, rarely enough that applying them never stalls the window.
constexpr qint64 kBatchMilliseconds = 40;
constexpr qsizetype kBatchEntries = 2000;

struct CacheEntry
{
    std::optional<ItemStat> stat; // what the item's lstat said when it was measured
    BackupSize size;
    bool refused = false; // a record name that is no single file name: never measured
};
} // namespace

struct BackupSizeCache::Shared
{
    QByteArray folder;
    std::atomic<quint64> generation{0};
    QMutex mutex; // guards the members below
    QHash<QString, CacheEntry> entries;
    std::deque<QString> urgent;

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
            if (haveKnown && known.stat == fresh.stat) {
                fresh.size = known.size;
            } else {
                const TreeSummary summary = summarizeTree(*path);
                fresh.size = {summary.exists, summary.bytes};
            }
        }
        QMutexLocker lock(&mutex);
        entries.insert(name, fresh);
        return fresh.size;
    }

    std::optional<QString> takeUrgent()
    {
        QMutexLocker lock(&mutex);
        if (urgent.empty())
            return std::nullopt;
        QString name = std::move(urgent.front());
        urgent.pop_front();
        return name;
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

std::optional<BackupSize> BackupSizeCache::size(const QString &name) const
{
    if (const auto it = m_sizes.constFind(name); it != m_sizes.cend())
        return *it;
    return std::nullopt;
}

void BackupSizeCache::prioritize(const QString &name)
{
    if (!m_busy || m_sizes.contains(name) || m_prioritized.contains(name))
        return;
    m_prioritized.insert(name);
    QMutexLocker lock(&m_shared->mutex);
    m_shared->urgent.push_front(name); // the row looked at last comes first
}

void BackupSizeCache::refresh(const QStringList &names)
{
    const quint64 generation = ++m_shared->generation;
    m_generation = generation;
    m_busy = true;
    m_prioritized.clear();
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->urgent.clear();
    }
    const QSet<QString> listed(names.cbegin(), names.cend());
    m_sizes.removeIf([&](const auto &it) { return !listed.contains(it.key()); });

    dispatch_async_back([shared = m_shared, self = QPointer(this), generation, names, listed] {
        QHash<QString, BackupSize> measured;
        measured.reserve(names.size());
        QList<std::pair<QString, BackupSize>> batch;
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

        qsizetype next = 0;
        while (shared->generation.load() == generation) {
            QString name;
            if (std::optional<QString> urgent = shared->takeUrgent()) {
                name = std::move(*urgent);
                if (!listed.contains(name))
                    continue;
            } else if (next < names.size()) {
                name = names.at(next++);
            } else {
                break;
            }
            if (measured.contains(name))
                continue;
            const BackupSize size = shared->measure(name);
            measured.insert(name, size);
            batch.append({name, size});
            if (batch.size() >= kBatchEntries || sinceFlush.elapsed() >= kBatchMilliseconds)
                flush();
        }
        if (shared->generation.load() != generation)
            return; // a newer refresh took over; it forgets and reports for itself
        flush();

        quint64 total = 0;
        for (const BackupSize &size : std::as_const(measured))
            total += size.bytes;
        {
            QMutexLocker lock(&shared->mutex);
            shared->entries.removeIf([&](const auto &it) { return !listed.contains(it.key()); });
        }
        dispatch_async_main([self, generation, count = names.size(), total] {
            if (self)
                self->finish(generation, count, total);
        });
    });
}

void BackupSizeCache::apply(quint64 generation, const QList<std::pair<QString, BackupSize>> &batch)
{
    if (generation != m_generation)
        return; // measured for a list that is no longer shown
    QStringList changed;
    for (const auto &[name, size] : batch) {
        auto it = m_sizes.find(name);
        if (it == m_sizes.end())
            m_sizes.insert(name, size);
        else if (*it != size)
            *it = size;
        else
            continue;
        changed << name;
    }
    if (!changed.isEmpty())
        Q_EMIT sizesChanged(changed);
}

void BackupSizeCache::finish(quint64 generation, qsizetype count, quint64 bytes)
{
    if (generation != m_generation)
        return;
    m_busy = false;
    m_prioritized.clear();
    Q_EMIT totalReady(count, bytes);
}
