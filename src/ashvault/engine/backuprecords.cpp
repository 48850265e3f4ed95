#include "backuprecords.h"

#include "keys.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/fileoperations.h>
#include <platform/notificationcenter.h>
#include <lumakit/core/log.h>
#include <lumakit/foundation/filenames.h>

#include <QFile>
#include <QMutex>
#include <QSet>

#include <atomic>

namespace BackupRecords {
namespace {
QMutex g_writers;
std::atomic<quint64> g_generation{0};
} // namespace

QStringList backups()
{
    QStringList names;
    for (const QVariant &value : defaultArray(kBackupsKey).value_or(QVariantList()))
        if (value.typeId() == QMetaType::QString)
            names << value.toString();
    return names;
}

QVariantMap backupDates()
{
    return defaultDict(kBackupDatesKey).value_or(QVariantMap());
}

void update(const std::function<void(QStringList &, QVariantMap &)> &change)
{
    QMutexLocker lock(&g_writers);
    QStringList names = backups();
    QVariantMap dates = backupDates();
    change(names, dates);
    setDefaultArray(kBackupsKey, QVariant(names).toList());
    setDefaultDict(kBackupDatesKey, dates);
    ++g_generation;
}

void append(const QString &name, const QDateTime &made)
{
    update([&](QStringList &names, QVariantMap &dates) {
        if (!names.contains(name))
            names << name;
        dates.insert(name, made);
    });
}

void remove(const QStringList &names)
{
    const QSet<QString> gone(names.cbegin(), names.cend());
    update([&](QStringList &backups, QVariantMap &dates) {
        backups.removeIf([&](const QString &name) { return gone.contains(name); });
        for (const QString &name : gone)
            dates.remove(name);
    });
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

void deleteBackups(const QStringList &names, std::function<void(int missing)> done)
{
    const QSet<QString> doomed(names.cbegin(), names.cend());
    update([&](QStringList &backups, QVariantMap &dates) {
        backups.removeIf([&](const QString &name) { return doomed.contains(name); });
        for (const QString &name : names)
            dates.remove(name);
    });
    notificationCenter->post(kBackupsChangedKey);
    const QByteArray folder = QFile::encodeName(lw->suppURL().toLocalFile());
    dispatch_async_back([folder, names, done = std::move(done)] {
        int missing = 0;
        for (const QString &name : names) {
            const std::optional<QByteArray> path = itemPath(folder, name);
            if (!path || !statItem(*path)) {
                ++missing;
                continue;
            }
            QString error;
            if (!removeItem(*path, &error))
                lw_log_level(LogError, QStringLiteral("Error: could not delete backup %@: %@"), name, error);
            else
                lw_log_level(LogNotice, QStringLiteral("deleted backup: %@"), name);
        }
        dispatch_async_main([missing, done] {
            if (done)
                done(missing);
        });
    });
}

bool isIncomplete(const QString &)
{
    return false;
}

quint64 generation()
{
    return g_generation.load();
}

} // namespace BackupRecords
