#pragma once

#include "backupstablemodel.h"
#include "batchprogress.h"

#include <ashvault/engine/restoration.h>
#include <lumakit/foundation/fileoperations.h>

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class BackupSizeCache;
class QAction;

class MainWindowController;
class QAbstractButton;
class QTimer;

// What the status area shows: a sentence, its icon, and whether the button that leads
// to the Trash's permissions is offered.
struct StatusDisplay
{
    QString sentence;
    QString imageName;
    bool showAccessButton = false;

    // The sentence as a reason on its own: without "Status: ", capitalised, with a full stop.
    QString reason() const;
};

// Runs the backups and status pages of the main window: the list of backups with
// their sizes and a totals line, the engine's status with its switch, and restore
// and delete of the selected backups. One per loaded main window.
class MainWindowController final : public QObject
{
    Q_OBJECT
public:
    explicit MainWindowController(QObject *parent = nullptr);
    // A restore under way is cancelled and waited for (bounded).
    ~MainWindowController() override;

    // Outlets, filled by the "MainWindow" layout before awakeFromNib.
    QPointer<QLabel> backupFolderContentStatusLabel; // the totals line
    QPointer<QTableView> backupFolderContentsTable;
    QPointer<QLineEdit> searchField;        // filters the table as the user types
    QPointer<QLabel> emptyLabel;            // over the table while it shows no rows
    QPointer<QLabel> selectionLabel;        // count and size of the selection
    QPointer<QAbstractButton> statusButton; // checkable; on = automatic backup
    QPointer<QLabel> statusLabel;
    QPointer<QLabel> statusImage;
    QPointer<QAbstractButton> enableFullDiskButton;
    QPointer<QAbstractButton> restoreButton;   // enabled while rows are selected
    QPointer<QAbstractButton> restoreToButton; // the same
    QPointer<QAbstractButton> deleteButton;    // the same
    QPointer<QLabel> failuresLabel;            // the items the engine could not back up

    // The layout is complete: show the status and the backups, then follow the engine.
    void awakeFromNib();

    void refreshBackupDisplay(QObject *sender = nullptr);
    void refreshStatusDisplay(QObject *sender = nullptr);
    void changeStatus(QObject *sender);
    // Restores the selected backups to where their items were trashed from. Asks once
    // when anything is in the way (Keep Both / Choose Folder… / Cancel) and once when
    // some have no known origin (they may go into a chosen folder instead); never replaces.
    void restoreBackups(QObject *sender = nullptr);
    // Asks for a folder, then restores the selected backups into it (restore()).
    void restoreBackupsTo(QObject *sender = nullptr);
    // Copies the selected backups into the home Trash with their original info, so
    // the desktop's Trash can give them back; failures are reported together.
    void putBackBackups(QObject *sender = nullptr);
    // Opens read-only copies of the selected backups with their default applications,
    // so the backups themselves are never edited.
    void openBackups(QObject *sender = nullptr);
    // Opens the backup folder in the file manager.
    void showBackupsInFolder(QObject *sender = nullptr);
    // Asks once for the whole selection (count and size, Cancel the default) unless
    // the user chose not to be asked again, then deletes through the engine.
    void deleteBackups(QObject *sender = nullptr);
    void enableFullDiskAccessClicked(QObject *sender = nullptr);
    void windowWillClose() {}

    // Copies the named backups into the folder, one after another on the background
    // queue; the window stays responsive and a progress panel with a Cancel button
    // appears when a copy takes a while. Alerts report an item that exists already
    // or a failed copy. restoreFinished() follows the last one.
    void restore(const QStringList &names, const QString &folder);
    // The same to where each item was trashed from (restoreBackups without questions);
    // something in the way is kept and the backup restored beside it when `keepBoth`.
    void restoreInPlace(const QStringList &names, bool keepBoth);
    // Puts the named backups back into the Trash, the same way.
    void putBack(const QStringList &names);
    bool isRestoring() const { return bool(m_copy) || !m_restoreQueue.isEmpty(); }
    // Cancels the restore: the copy under way stops, its partial item is removed, and
    // it is waited for at most `timeout`. True when no copy runs any more.
    bool stopRestore(std::chrono::milliseconds timeout);
    // Test seam: consulted by every restore copy as CopyOptions::testHook is, with the
    // copy's cancel flag (a test can make a copy that is slow until it is cancelled).
    using CopyHook = std::function<int(CopyStep, const QByteArray &, const std::atomic<bool> &cancel)>;
    static void setCopyHookForTesting(CopyHook hook);

    // The list: one entry per backup, oldest first (the table's rows before a sort or
    // a filter). An entry's line reads "NAME [1.00 MB]", or "NAME !___ DEFUNCT BACKUP ___!"
    // when its item is gone; the name alone while its size is still being measured.
    int numberOfRowsInTableView() const { return int(m_names.size()); }
    QString objectValueForRow(int row) const;
    bool isRowMeasured(int row) const;

    BackupsTableModel *model() const { return m_model; }
    // The table's context menu and keys (Return: Restore, Delete: Delete), by object
    // name: restoreAction, restoreToAction, putBackAction, openAction,
    // showInFolderAction, deleteAction.
    QList<QAction *> tableActions() const { return m_actions; }
    // Where read-only copies for opening are made.
    static QString openedCopiesFolder();
    // The name of the icon the status display shows ("icon_status_ok", …).
    QString statusImageName() const { return m_statusImageName; }
    // True while sizes or the total are still being measured.
    bool isMeasuring() const;

    // The status area's content for the current settings; runs the health checks
    // when backup is off.
    static StatusDisplay currentStatus();
    // The message of the restore folder panel.
    static QString restorePanelMessage();
    // The defaults key under which "do not ask again" for deleting backups is kept.
    static QString deleteWithoutAskingKey();

Q_SIGNALS:
    void restoreFinished();

private:
    struct Copy;
    // One backup to give back: into a folder, in place, or into the Trash.
    struct Job
    {
        enum class Kind { IntoFolder, InPlace, PutBack };
        QString name;
        Kind kind = Kind::IntoFolder;
        QByteArray folder; // IntoFolder
        bool keepBoth = false;
    };
    QStringList selectedNames() const;
    void setNames(const QStringList &names);
    void resetKeepingSelection(const std::function<void()> &reset);
    void sizesChanged(int first, int last);
    void totalReady(qsizetype count, quint64 bytes);
    void updateSelectionButtons();
    void updateSelectionLine();
    void updateEmptyState();
    void refreshFailures();
    void confirmDelete(const QStringList &names, quint64 bytes);
    void open(const QStringList &names);
    void startJobs(const QList<Job> &jobs);
    void restoreNext();
    void copyFinished(const std::shared_ptr<Copy> &copy, const Job &job);
    bool noteFailure(const QString &name, bool putBack, const Restoration::Outcome &result);
    void endRestore();
    void showProgress();
    void showProgressLater();
    void updateProgress();
    QWidget *window() const;

    QStringList m_names; // the records as read at the last refresh, oldest first
    QList<QAction *> m_actions;
    BackupsTableModel *m_model = nullptr;
    BackupSizeCache *m_sizes = nullptr;
    QByteArray m_folder;
    QString m_statusImageName;
    QList<quint64> m_observerTokens;

    QList<Job> m_restoreQueue;
    // Failures of the batch under way that are reported at its end: every one of a put
    // back; those of a restore after the first, which has its own alert.
    QStringList m_failures;
    std::shared_ptr<Copy> m_copy; // the restore copy under way
    // The batch under way, as its progress sheet shows it.
    struct Batch
    {
        quint64 id = 0;
        bool putBack = false;
        bool failed = false; // a restore's first failure was alerted
        BatchProgress progress;
        QPointer<QWidget> sheet; // the window showing the sheet, once shown
        // Its restores, flushed to disk together; used by the background copies in turn.
        std::shared_ptr<Restoration::Batch> restores = std::make_shared<Restoration::Batch>();
    };
    Batch m_batch;
    quint64 m_batchCount = 0;
    QTimer *m_progressTimer = nullptr;
    bool m_quitting = false;
};
