#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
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

    bool operator==(const BackupSize &) const = default;
};

// Sizes of the backups, measured on the background queue and kept per backup name,
// so that a window listing thousands of backups never measures on the main thread.
// A refresh checks each known backup with one lstat and measures it again only when
// that changed (a backup is not modified after it is made, so its top item tells).
// The public interface belongs to the main thread.
class BackupSizeCache final : public QObject
{
    Q_OBJECT
public:
    explicit BackupSizeCache(QByteArray folder, QObject *parent = nullptr);
    ~BackupSizeCache() override;

    // nullopt until the name has been measured.
    std::optional<BackupSize> size(const QString &name) const;

    // Checks every name of the list in order, and then reports the list's total.
    // Replaces a refresh still under way; names not in the list are forgotten.
    void refresh(const QStringList &names);
    // Measures the name before the rest of the running refresh (rows being looked at).
    void prioritize(const QString &name);
    // True while a refresh has not reported its total yet.
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // Names whose size became known or changed.
    void sizesChanged(const QStringList &names);
    // The refresh's list: its length and the sizes of its items added up.
    void totalReady(qsizetype count, quint64 bytes);

private:
    struct Shared;
    void apply(quint64 generation, const QList<std::pair<QString, BackupSize>> &batch);
    void finish(quint64 generation, qsizetype count, quint64 bytes);

    std::shared_ptr<Shared> m_shared;
    QHash<QString, BackupSize> m_sizes;
    QSet<QString> m_prioritized;
    quint64 m_generation = 0;
    bool m_busy = false;
};
