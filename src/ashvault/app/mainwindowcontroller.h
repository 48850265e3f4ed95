#pragma once

#include <lumakit/foundation/fileoperations.h>

#include <QAbstractTableModel>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class BackupSizeCache;
class MainWindowController;
class QAbstractButton;
class QProgressDialog;

// The backups table's model: the controller answers for it. Rows are made when the
// view asks for them, so a list of any length costs nothing until it is looked at.
class BackupsTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BackupsTableModel(MainWindowController *controller);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The model's shape follows the controller's list.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void rowsChanged(int first, int last) { Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1)); }

private:
    MainWindowController *m_controller;
};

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
    QPointer<QAbstractButton> statusButton; // checkable; on = automatic backup
    QPointer<QLabel> statusLabel;
    QPointer<QLabel> statusImage;
    QPointer<QAbstractButton> enableFullDiskButton;
    QPointer<QAbstractButton> restoreButton; // enabled while rows are selected
    QPointer<QAbstractButton> deleteButton;  // the same
    QPointer<QLabel> failuresLabel;          // the items the engine could not back up

    // The layout is complete: show the status and the backups, then follow the engine.
    void awakeFromNib();

    void refreshBackupDisplay(QObject *sender = nullptr);
    void refreshStatusDisplay(QObject *sender = nullptr);
    void changeStatus(QObject *sender);
    // Asks for a folder, then restores the selected backups into it (restore()).
    void restoreBackups(QObject *sender = nullptr);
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
    bool isRestoring() const { return bool(m_copy) || !m_restoreQueue.isEmpty(); }
    // Cancels the restore: the copy under way stops, its partial item is removed, and
    // it is waited for at most `timeout`. True when no copy runs any more.
    bool stopRestore(std::chrono::milliseconds timeout);
    // Test seam: consulted by every restore copy as CopyOptions::testHook is, with the
    // copy's cancel flag (a test can make a copy that is slow until it is cancelled).
    using CopyHook = std::function<int(CopyStep, const QByteArray &, const std::atomic<bool> &cancel)>;
    static void setCopyHookForTesting(CopyHook hook);

    // The table's content: one row per backup, oldest first. A row whose size is
    // still being measured shows the name alone.
    int numberOfRowsInTableView() const { return int(m_names.size()); }
    QString objectValueForRow(int row) const;
    bool isRowMeasured(int row) const;

    QAbstractItemModel *model() const { return m_model; }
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
    QStringList selectedNames() const;
    void setNames(const QStringList &names);
    void sizesChanged(int first, int last);
    void totalReady(qsizetype count, quint64 bytes);
    void updateSelectionButtons();
    void refreshFailures();
    void confirmDelete(const QStringList &names, quint64 bytes);
    void restoreNext();
    void copyFinished(const std::shared_ptr<Copy> &copy, const QByteArray &target, const QString &name);
    void endRestore();

    QStringList m_names; // the list the table shows, as read at the last refresh
    BackupsTableModel *m_model = nullptr;
    BackupSizeCache *m_sizes = nullptr;
    QByteArray m_folder;
    QString m_statusImageName;
    QList<quint64> m_observerTokens;

    QStringList m_restoreQueue;
    QByteArray m_restoreFolder;
    std::shared_ptr<Copy> m_copy; // the restore copy under way
    QPointer<QProgressDialog> m_progress;
    bool m_quitting = false;
};
