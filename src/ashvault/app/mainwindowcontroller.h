#pragma once

#include <lumakit/foundation/fileoperations.h>

#include <QAbstractTableModel>
#include <QHash>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QTimer>

class BackupSizeCache;
class MainWindowController;
class QAbstractButton;

// The backups table's model: the controller answers for it.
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

// Runs the backups and status pages of the main window: the list of backups with
// their sizes and a totals line, the engine's status with its switch, and restore
// and delete of the selected backups. One per loaded main window.
class MainWindowController final : public QObject
{
    Q_OBJECT
public:
    explicit MainWindowController(QObject *parent = nullptr);
    ~MainWindowController() override;

    // Outlets, filled by the "MainWindow" layout before awakeFromNib.
    QPointer<QLabel> backupFolderContentStatusLabel; // the totals line
    QPointer<QTableView> backupFolderContentsTable;
    QPointer<QAbstractButton> statusButton; // checkable; on = automatic backup
    QPointer<QLabel> statusLabel;
    QPointer<QLabel> statusImage;
    QPointer<QAbstractButton> enableFullDiskButton;

    // The layout is complete: show the status and the backups, then follow the engine.
    void awakeFromNib();

    void refreshBackupDisplay(QObject *sender = nullptr);
    void refreshStatusDisplay(QObject *sender = nullptr);
    void changeStatus(QObject *sender);
    void restoreBackups(QObject *sender = nullptr);
    void deleteBackups(QObject *sender = nullptr);
    void enableFullDiskAccessClicked(QObject *sender = nullptr);
    void windowWillClose() {}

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

    // The message of the restore folder panel.
    static QString restorePanelMessage();

private:
    QStringList selectedNames() const;
    void setNames(const QStringList &names);
    void sizesChanged(const QStringList &names);
    void totalReady(qsizetype count, quint64 bytes);
    void restoreOne(const QString &name, const QByteArray &folder);
    // Runs the copy on the background queue while the window stays responsive; a
    // progress panel with a Cancel button appears when it takes a while.
    CopyResult copyInBackground(const QByteArray &source, const QByteArray &folder, const QByteArray &name,
                                const QString &shownName, bool *cancelled);

    QStringList m_names; // the list the table shows, as read at the last refresh
    QHash<QString, int> m_rows;
    BackupsTableModel *m_model = nullptr;
    BackupSizeCache *m_sizes = nullptr;
    QByteArray m_folder;
    QString m_statusImageName;
    QList<quint64> m_observerTokens;
    quint64 m_recordsGeneration = 0;
    QTimer m_recordsWatch;
    bool m_busyWithUser = false;
};
