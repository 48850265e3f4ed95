#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The backup records "Backups" (names, oldest first) and "BackupDates" (name → time
// made). Every change is a read-modify-write of both values; they all go through
// update(), which admits one writer at a time from any thread.
namespace BackupRecords {

QStringList backups();
QVariantMap backupDates();

// Runs `change` on fresh copies of both records under the writers' lock and stores
// whatever it leaves in them. Returns the records as stored.
void update(const std::function<void(QStringList &backups, QVariantMap &dates)> &change);

void append(const QString &name, const QDateTime &made);
// Drops the names from both records, wherever they stand.
void remove(const QStringList &names);
// The path of a recorded backup in the backup folder. Record names are outside input:
// one that is not exactly one file name is logged and gets no path.
std::optional<QByteArray> itemPath(const QByteArray &folder, const QString &recordName);

// Deletes recorded backups (the main window's delete and delete-all) in an order that
// survives a crash or a concurrent pass at every step: each item is first renamed to a
// hidden deleting-name, then the records drop the names, then the items are removed in
// the background. Call on the main thread; `done` runs there afterwards with how many
// of the named items were already missing. The change is announced ("BackupsChanged").
void deleteBackups(const QStringList &names, std::function<void(int missing)> done = {});

// True when the backup could not read every entry of its item (kept all the same).
bool isIncomplete(const QString &name);

// Increases with every update, so a reader can tell whether its copy is current.
quint64 generation();

} // namespace BackupRecords
