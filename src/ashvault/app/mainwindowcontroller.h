// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "backupstablemodel.h"
#include "restorequeue.h"

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <chrono>
#include <functional>
#include <optional>

class Ashvault;
class ItemListLine;
class BackupSizeCache;
class QAction;

class QAbstractButton;

// Runs the backups and status pages of the main window: the list of backups with
// their sizes and a totals line, the engine's status with its switch, and restore
// and delete of the selected backups, asking the RestoreQuestions and handing the
// copies to its RestoreQueue. One per loaded main window.
class MainWindowController final : public QObject
{
    Q_OBJECT
public:
    explicit MainWindowController(QObject *parent = nullptr);
    // A restore under way is cancelled and waited for (bounded), by its queue.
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
    QPointer<QLabel> skippedLabel;             // the items the settings kept from being backed up
    QPointer<QLabel> feedbackLabel;            // what the last restore or put-back did
    QPointer<QWidget> passBar;                 // busy while a backup pass runs
    QPointer<QLabel> passLabel;

    // The layout is complete: show the status and the backups, then follow the engine.
    void awakeFromNib();
    // Shows the engine's passes while they run.
    void followPasses(Ashvault *engine);

    void refreshBackupDisplay(QObject *sender = nullptr);
    void refreshStatusDisplay(QObject *sender = nullptr);
    void changeStatus(QObject *sender);
    // Restores the selected backups to where their items were trashed from. Asks once
    // when anything is in the way (Keep Both / Choose Folder… / Cancel) and once when
    // some have no known origin (they may go into a chosen folder instead); never replaces.
    void restoreBackups(QObject *sender = nullptr);
    // Asks for a folder, then restores the selected backups into it, asking once when
    // names are taken there (Keep Both / Choose Folder… / Cancel).
    void restoreBackupsTo(QObject *sender = nullptr);
    // Copies the selected backups into the home Trash with their original info, so
    // the desktop's Trash can give them back; failures are reported together.
    void putBackBackups(QObject *sender = nullptr);
    // Opens read-only copies of the selected backups with their default applications,
    // so the backups themselves are never edited.
    void openBackups(QObject *sender = nullptr);
    // Opens the backup folder in the file manager.
    void showBackupsInFolder(QObject *sender = nullptr);
    // Asks once for the whole selection (DeleteQuestion: names and size, Cancel the
    // default), then deletes through the engine.
    void deleteBackups(QObject *sender = nullptr);
    void enableFullDiskAccessClicked(QObject *sender = nullptr);
    void windowWillClose() {}

    // Copies the named backups into the folder through the RestoreQueue: one after
    // another in the background, with a progress sheet when it takes a while.
    // restoreFinished() follows the last one.
    void restore(const QStringList &names, const QString &folder);
    // The same to where each item was trashed from (restoreBackups without questions);
    // something in the way is kept and the backup restored beside it when `keepBoth`.
    void restoreInPlace(const QStringList &names, bool keepBoth);
    // Puts the named backups back into the Trash, the same way.
    void putBack(const QStringList &names);
    bool isRestoring() const;
    // RestoreQueue::stop.
    bool stopRestore(std::chrono::milliseconds timeout);
    using CopyHook = RestoreQueue::CopyHook;
    // RestoreQueue::setCopyHookForTesting.
    static void setCopyHookForTesting(CopyHook hook);

    // The list: one entry per backup, oldest first (the table's rows before a sort or
    // a filter). An entry's line reads "NAME [1.0 MiB]", or "NAME !___ DEFUNCT BACKUP ___!"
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

    // RestoreQuestions::restorePanelMessage.
    static QString restorePanelMessage();
    // DeleteQuestion::withoutAskingKey.
    static QString deleteWithoutAskingKey();

Q_SIGNALS:
    void restoreFinished();

private:
    // A folder chosen for a Restore To…, and whether the backups go beside what is in the way there.
    struct ChosenFolder
    {
        QByteArray folder;
        bool keepBoth = false;
    };
    // Asks for the folder, then what to do when names are taken there (Keep Both /
    // Choose Folder…, which asks for another / Cancel). None: cancelled.
    std::optional<ChosenFolder> chooseRestoreFolder(const QStringList &names);
    QStringList selectedNames() const;
    void setNames(const QStringList &names);
    void resetKeepingSelection(const std::function<void()> &reset);
    void sizesChanged(int first, int last);
    void totalReady(qsizetype count, quint64 bytes);
    void updateTotalsLine();
    void updateSelectionButtons();
    void updateSelectionLine();
    void updateEmptyState();
    // After a restore or put-back: what went where, in the status area and (when
    // notifications are on) on the desktop, with "Show in Folder".
    void tellRestored();
    // The feedback line: what the last restore, put-back or undo did, with Show in Folder for `paths`.
    void showFeedback(const QString &summary, const QList<QByteArray> &paths);
    void confirmDelete(const QStringList &names, quint64 bytes);
    void open(const QStringList &names);
    QWidget *window() const;

    QStringList m_names; // the records as read at the last refresh, oldest first
    QList<QAction *> m_actions;
    BackupsTableModel *m_model = nullptr;
    BackupSizeCache *m_sizes = nullptr;
    QByteArray m_folder;
    QString m_statusImageName;
    QString m_totalsText; // the totals line while no search narrows the list
    QList<quint64> m_observerTokens;

    RestoreQueue *m_restores = nullptr;
    ItemListLine *m_failuresLine = nullptr; // once awake
    ItemListLine *m_skippedLine = nullptr;
    QList<QByteArray> m_feedbackPaths; // what "Show in Folder" of the feedback line shows
    bool m_quitting = false;
};
