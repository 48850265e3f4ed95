#include "mainwindowcontroller.h"

#include "backupsizecache.h"
#include "folderpanel.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/alert.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/core/makestring.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/views/namedimage.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QItemSelection>
#include <QProgressDialog>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace {
// A change of the records that posts nothing (the daily trim) is noticed this often.
constexpr int kRecordsWatchMilliseconds = 2000;
// A restore that takes longer than this shows its progress panel.
constexpr int kProgressDelayMilliseconds = 400;

const QString kExistsMessage = QStringLiteral(
    "Item cannot be restored because target URL already exists. For safety Ashvault will not overwrite existing "
    "files with backups. Please select a clean folder to restore backups to.\n\n%@");
const QString kRestoreFailedMessage = QStringLiteral("Restore of item failed with error %@");

// Notifications are posted on the main thread; one that is not arrives there all the same.
void onMainThread(QObject *context, std::function<void()> work)
{
    if (QThread::currentThread() == context->thread()) {
        work();
        return;
    }
    dispatch_async_main([guard = QPointer(context), work = std::move(work)] {
        if (guard)
            work();
    });
}

// The name a backup is restored under: the part of its backup name after the first
// "__". One that is no single file name (nothing after "__", "..") would not name
// an item of the chosen folder; the whole backup name is used instead.
QByteArray restoredName(const QByteArray &backupName)
{
    const qsizetype separator = backupName.indexOf("__");
    if (separator < 0)
        return backupName;
    const QByteArray name = backupName.mid(separator + 2);
    return isSinglePathComponent(name) ? name : backupName;
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}
} // namespace

// ---- BackupsTableModel

BackupsTableModel::BackupsTableModel(MainWindowController *controller)
    : QAbstractTableModel(controller), m_controller(controller)
{
}

int BackupsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_controller->numberOfRowsInTableView();
}

int BackupsTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 1; }

QVariant BackupsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_controller->objectValueForRow(index.row());
    case Qt::ForegroundRole:
        if (!m_controller->isRowMeasured(index.row()))
            return QApplication::palette().color(QPalette::PlaceholderText);
        return {};
    default:
        return {};
    }
}

QVariant BackupsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return tr("Backup (oldest first)");
    return {};
}

// ---- MainWindowController

MainWindowController::MainWindowController(QObject *parent)
    : QObject(parent),
      m_model(new BackupsTableModel(this)),
      m_sizes(new BackupSizeCache(QFile::encodeName(lw->suppURL().toLocalFile()), this)),
      m_folder(QFile::encodeName(lw->suppURL().toLocalFile()))
{
    connect(m_sizes, &BackupSizeCache::sizesChanged, this, &MainWindowController::sizesChanged);
    connect(m_sizes, &BackupSizeCache::totalReady, this, &MainWindowController::totalReady);
    m_recordsWatch.setInterval(kRecordsWatchMilliseconds);
    connect(&m_recordsWatch, &QTimer::timeout, this, [this] {
        if (BackupRecords::generation() != m_recordsGeneration)
            refreshBackupDisplay();
    });
}

MainWindowController::~MainWindowController()
{
    for (const quint64 token : std::as_const(m_observerTokens))
        notificationCenter->removeObserver(token);
}

QString MainWindowController::restorePanelMessage()
{
    return QStringLiteral("Please select a folder to restore/copy the selected backups to:");
}

void MainWindowController::awakeFromNib()
{
    if (backupFolderContentsTable) {
        QTableView *table = backupFolderContentsTable;
        table->setModel(m_model);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setWordWrap(false);
        table->setTextElideMode(Qt::ElideMiddle);
        // Fixed row heights and a stretched column: the view never asks every row for
        // its size, which with thousands of backups would cost as much as a full paint.
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setAlternatingRowColors(true);
        table->setShowGrid(false);

        auto *deleteAction = new QAction(tr("Delete"), table);
        deleteAction->setShortcut(QKeySequence::Delete);
        deleteAction->setShortcutContext(Qt::WidgetShortcut);
        connect(deleteAction, &QAction::triggered, this, [this] { deleteBackups(); });
        table->addAction(deleteAction);
    }
    if (statusButton)
        connect(statusButton, &QAbstractButton::clicked, this, [this] { changeStatus(statusButton); });
    if (enableFullDiskButton)
        connect(enableFullDiskButton, &QAbstractButton::clicked, this, [this] { enableFullDiskAccessClicked(); });

    refreshStatusDisplay();
    refreshBackupDisplay();

    m_observerTokens << notificationCenter->addObserver(kBackupsChangedKey, [this](const auto &) {
        onMainThread(this, [this] { refreshBackupDisplay(); });
    });
    m_observerTokens << notificationCenter->addObserver(kBackupStatusChangedKey, [this](const auto &) {
        onMainThread(this, [this] { refreshStatusDisplay(); });
    });
    m_recordsWatch.start();
}

// ---- Backups

void MainWindowController::refreshBackupDisplay(QObject *)
{
    // The generation first: a change after it is seen by the next look.
    m_recordsGeneration = BackupRecords::generation();
    const QStringList names = BackupRecords::backups();
    setNames(names);
    if (backupFolderContentStatusLabel)
        backupFolderContentStatusLabel->setText(makeString(QStringLiteral("Status: %lu backups"), quint64(names.size())));
    // Sizes and their sum come from the background queue (totalReady).
    m_sizes->refresh(names);
}

void MainWindowController::setNames(const QStringList &names)
{
    if (names == m_names)
        return;
    QTableView *table = backupFolderContentsTable;
    const QStringList selected = selectedNames();
    const int scrolled = table ? table->verticalScrollBar()->value() : 0;

    m_model->beginReset();
    m_names = names;
    m_rows.clear();
    m_rows.reserve(m_names.size());
    for (int row = 0; row < m_names.size(); ++row)
        m_rows.insert(m_names.at(row), row);
    m_model->endReset();

    if (!table)
        return;
    // What the user had selected stays selected where it is still listed.
    QList<int> rows;
    for (const QString &name : selected)
        if (const auto it = m_rows.constFind(name); it != m_rows.cend())
            rows << *it;
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) + 1)
            ++j;
        selection.select(m_model->index(rows.at(i), 0), m_model->index(rows.at(j), 0));
        i = j + 1;
    }
    if (!selection.isEmpty())
        table->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->verticalScrollBar()->setValue(scrolled);
}

QString MainWindowController::objectValueForRow(int row) const
{
    if (row < 0 || row >= m_names.size())
        return {};
    const QString &name = m_names.at(row);
    const QString shown = displayName(name);
    const std::optional<BackupSize> size = m_sizes->size(name);
    if (!size) {
        m_sizes->prioritize(name);
        return shown;
    }
    if (!size->exists)
        return makeString(QStringLiteral("%@ !___ DEFUNCT BACKUP ___!"), shown);
    return makeString(QStringLiteral("%@ [%.2f MB]"), shown, double(size->bytes) / double(kBytesPerMebibyte));
}

bool MainWindowController::isRowMeasured(int row) const
{
    return row >= 0 && row < m_names.size() && m_sizes->size(m_names.at(row)).has_value();
}

bool MainWindowController::isMeasuring() const { return m_sizes->isBusy(); }

void MainWindowController::sizesChanged(const QStringList &names)
{
    int first = int(m_names.size());
    int last = -1;
    for (const QString &name : names)
        if (const auto it = m_rows.constFind(name); it != m_rows.cend()) {
            first = std::min(first, *it);
            last = std::max(last, *it);
        }
    if (last >= 0)
        m_model->rowsChanged(first, last);
}

void MainWindowController::totalReady(qsizetype count, quint64 bytes)
{
    if (backupFolderContentStatusLabel)
        backupFolderContentStatusLabel->setText(
            makeString(QStringLiteral("Status: %lu backups for a total size of %.2f MB"), quint64(count),
                       double(bytes) / double(kBytesPerMebibyte)));
}

QStringList MainWindowController::selectedNames() const
{
    QStringList names;
    if (!backupFolderContentsTable || !backupFolderContentsTable->selectionModel())
        return names;
    QList<int> rows;
    for (const QModelIndex &index : backupFolderContentsTable->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    for (const int row : std::as_const(rows))
        if (row < m_names.size())
            names << m_names.at(row);
    return names;
}

// ---- Restore

void MainWindowController::restoreBackups(QObject *)
{
    // The backups the user selected, by name: a list that changes while the panel is
    // open cannot turn the selection into other backups.
    const QStringList names = selectedNames();
    if (names.isEmpty()) {
        systemBeep();
        return;
    }
    QWidget *window = backupFolderContentsTable ? backupFolderContentsTable->window() : nullptr;
    const QString chosen = FolderPanel::chooseFolder(restorePanelMessage(), tr("Restore"), StandardFolders::home(), window);
    if (chosen.isNull())
        return;
    const QByteArray folder = QFile::encodeName(chosen);
    for (const QString &name : names) {
        bool cancelled = false;
        const std::optional<QByteArray> source = BackupRecords::itemPath(m_folder, name);
        if (!source) {
            alert_apptitled(makeString(kRestoreFailedMessage, tr("the backup's record is not a valid file name")),
                            QStringLiteral("D'Oh"));
            continue;
        }
        const QByteArray itemName = restoredName(*recordNameToComponent(name));
        const QByteArray target = joined(folder, itemName);
        // lstat: a dangling link at the target is something that exists, too.
        if (statItem(target)) {
            alert_apptitled(makeString(kExistsMessage, displayPath(target)), QStringLiteral("OK"));
            continue;
        }
        const CopyResult result = copyInBackground(*source, folder, itemName, displayName(name), &cancelled);
        if (cancelled)
            break;
        if (result.ok) {
            lw_log_level(LogNotice, QStringLiteral("restored backup %@ to %@"), name, displayPath(target));
        } else if (result.error == EEXIST) {
            // Made by someone else while the copy ran; it stays as it is.
            alert_apptitled(makeString(kExistsMessage, displayPath(target)), QStringLiteral("OK"));
        } else {
            alert_apptitled(makeString(kRestoreFailedMessage, result.reason), QStringLiteral("D'Oh"));
        }
    }
}

CopyResult MainWindowController::copyInBackground(const QByteArray &source, const QByteArray &folder,
                                                  const QByteArray &name, const QString &shownName, bool *cancelled)
{
    struct State
    {
        std::atomic<bool> cancel{false};
        CopyResult result;
    };
    const auto state = std::make_shared<State>();
    QEventLoop loop;
    bool done = false;
    QPointer<QEventLoop> guard(&loop);
    dispatch_async_back([state, source, folder, name, guard, &done] {
        CopyOptions options;
        options.cancel = &state->cancel;
        state->result = copyItem(source, folder, name, options);
        // `done` lives on the main thread's stack until the loop below has seen this.
        dispatch_async_main([guard, &done] {
            done = true;
            if (guard)
                guard->quit();
        });
    });

    QWidget *window = backupFolderContentsTable ? backupFolderContentsTable->window() : nullptr;
    QProgressDialog progress(tr("Restoring “%1”…").arg(shownName), tr("Cancel"), 0, 0, window);
    progress.setWindowTitle(tr("Restoring Backups"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.reset();
    progress.hide();
    connect(&progress, &QProgressDialog::canceled, &progress, [state] { state->cancel = true; });
    QTimer::singleShot(kProgressDelayMilliseconds, &progress, [&progress, &done] {
        if (!done)
            progress.show();
    });
    while (!done)
        loop.exec();
    progress.hide();
    *cancelled = state->cancel.load() && !state->result.ok;
    return state->result;
}

// ---- Delete

void MainWindowController::deleteBackups(QObject *)
{
    const QStringList names = selectedNames();
    if (names.isEmpty()) {
        systemBeep();
        return;
    }
    // The records first, by name, so that no record names an item being removed.
    const QSet<QString> doomed(names.cbegin(), names.cend());
    BackupRecords::update([&](QStringList &backups, QVariantMap &dates) {
        backups.removeIf([&](const QString &name) { return doomed.contains(name); });
        for (const QString &name : names)
            dates.remove(name);
    });
    refreshBackupDisplay();

    // Removing large trees takes time: off the main thread. A backup whose item is
    // already gone gets a beep.
    dispatch_async_back([folder = m_folder, names] {
        int missing = 0;
        for (const QString &name : names) {
            const std::optional<QByteArray> path = BackupRecords::itemPath(folder, name);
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
        dispatch_async_main([missing] {
            for (int i = 0; i < missing; ++i)
                systemBeep();
        });
    });
}

// ---- Status

void MainWindowController::refreshStatusDisplay(QObject *)
{
    const bool on = defaultInt(kBackupStatusKey) != 0;
    if (statusButton)
        statusButton->setChecked(on);
    if (enableFullDiskButton)
        enableFullDiskButton->hide();

    QString sentence;
    bool showFullDiskButton = false;
    // The health checks run only while backup is off; the access check only on a suitable disk.
    if (on) {
        sentence = QStringLiteral("Status: automatic backup of items in your Trash is enabled and operational");
        m_statusImageName = QStringLiteral("icon_status_ok");
    } else if (!Ashvault::haveAPFS()) {
        sentence = QStringLiteral("Status: backup cannot be enabled because your disk is not APFS-formatted");
        m_statusImageName = QStringLiteral("icon_status_error");
    } else if (!Ashvault::hasFullDiskAccess()) {
        sentence = QStringLiteral("Status: backup cannot be enabled because 'Full Disk Access' is not enabled");
        m_statusImageName = QStringLiteral("icon_status_error");
        showFullDiskButton = true;
    } else {
        sentence = QStringLiteral("Status: automatic backup of items in your Trash is currently turned off");
        m_statusImageName = QStringLiteral("icon_status_paused");
    }
    if (statusLabel)
        statusLabel->setText(sentence);
    if (statusImage) {
        const int side = statusImage->height() > 0 ? std::min(statusImage->width(), statusImage->height()) : 32;
        statusImage->setPixmap(namedImage(m_statusImageName).pixmap(QSize(side, side), statusImage->devicePixelRatioF()));
    }
    if (enableFullDiskButton && showFullDiskButton)
        enableFullDiskButton->show();
}

void MainWindowController::changeStatus(QObject *sender)
{
    const auto *button = qobject_cast<QAbstractButton *>(sender);
    if (!button)
        button = statusButton;
    if (!button)
        return;
    setDefaultInt(kBackupStatusKey, button->isChecked() ? 1 : 0);
    // A failing health check writes 0 back; its notification turns the switch off again.
    Ashvault::refreshStatus();
}

void MainWindowController::enableFullDiskAccessClicked(QObject *) { Ashvault::openFullDiskPreferences(); }
