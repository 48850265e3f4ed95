#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <lumakit/foundation/filesystem.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class DirectoryObservation;
class VisibilityManager;

// The backup engine: watches the Trash and copies every new item into the backup
// folder, one pass at a time. Lives on the main thread for the life of the process.
class Ashvault final : public QObject
{
    Q_OBJECT
public:
    // observeTrash false leaves passes to explicit calls (tests that count passes).
    explicit Ashvault(QObject *parent = nullptr, bool observeTrash = true);
    ~Ashvault() override;

    // Starts a pass when automatic backup is on (main thread).
    void backupTrash();
    // Arranges one more pass after the running one (main thread).
    void deferBackup();
    // What every change in the Trash leads to (main thread).
    void trashDidChange();

    bool backupsRunning() const { return m_backupsRunning.load(); }
    bool deferRunning() const { return m_deferRunning.load(); }

    // True when the item is left out of backups. Reads the filter settings afresh.
    bool shouldSkipBackup(const QUrl &url) const;
    bool shouldSkipBackup(const QByteArray &path) const;

    void trimBackups();

    // At quit: lets a running pass or trim reach its end (bounded), so what it copied
    // is recorded. Processes events meanwhile; true when nothing runs any more.
    bool finishWork(int timeoutMs);

    void refreshStatusMenu();
    void refreshBackupMenu();
    void refreshMenubarIcon();
    void refreshGUI();

    // Whether backup can work here: the volume of the Trash and the backup folder is a
    // persistent local file system, and the Trash can be listed.
    static bool haveAPFS();
    static bool hasFullDiskAccess();
    static bool isPersistentLocalFileSystem(const QString &type);
    // Forces "BackupStatus" to 0 when a check fails; posts "BackupStatusChanged" once.
    static void refreshStatus();
    static void toggleStatus();
    static void openFullDiskPreferences();
    void openBackupFolder();
    // Asks for confirmation (with the count and total size of the recorded backups),
    // then deletes them. Measuring and deleting run in the background.
    void deleteAllBackups();
    void _deleteAllBackups();

    // The part of a backup name before "__": the item's modification time, local
    // time, fixed pattern and locale. An unreadable date gives kUnknownDatePart.
    static QString backupDatePart(const QDateTime &modified);
    static inline const QString kUnknownDatePart = QStringLiteral("0000-00-00_00.00.00");

    QTimer *trimTimer() const { return m_trimTimer; }

    // Menu items the delegate links after construction (weak).
    QPointer<QAction> statusMenuItem;
    QPointer<QAction> backupsMenuItem;
    QPointer<VisibilityManager> visibilityManager;

    // Called on the background queue as each pass body starts (tests hold a pass open with it).
    void setPassStartHookForTesting(std::function<void()> hook) { m_passStartHook = std::move(hook); }
    double deferPollInterval = 0.1; // seconds between the waiter's looks
    int deferPollRounds = 100;
    double settleSeconds = 1.0; // an item changed more recently than this is taken by a later pass

private:
    void runPassBody();
    // The filter, keeping the size walk it made (if any) for the caller.
    bool shouldSkipBackup(const QByteArray &path, std::optional<TreeSummary> &measured) const;
    void passFinished(bool retryLater);
    void sendPing(const QString &kind, const QString &file);
    void setMenubarImage(const QString &imageName);

    std::atomic<bool> m_backupsRunning{false};
    std::atomic<bool> m_deferRunning{false};
    std::atomic<int> m_trimsRunning{0};
    QTimer *m_trimTimer = nullptr;
    std::shared_ptr<DirectoryObservation> m_observation;
    std::function<void()> m_passStartHook;
    QList<quint64> m_observerTokens;
};
