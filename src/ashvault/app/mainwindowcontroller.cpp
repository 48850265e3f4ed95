#include "mainwindowcontroller.h"

#include "backupsizecache.h"
#include "folderpanel.h"
#include "traypresenter.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backupfailures.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <ashvault/engine/restoration.h>
#include <ashvault/engine/settings.h>
#include <lumakit/core/alert.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/core/namedimage.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/makestring.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QItemSelection>
#include <QMutex>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

namespace {
// A restore that takes longer than this shows its progress panel.
constexpr int kProgressDelayMilliseconds = 400;
// How long a quit or a closing window waits for a cancelled copy to clean up.
constexpr std::chrono::milliseconds kStopRestoreTimeout{5000};

QMutex g_copyHookLock;
MainWindowController::CopyHook g_copyHook;

const QString kExistsMessage =
    QStringLiteral("Item cannot be restored because target URL already exists. For safety Ashvault will not "
                   "overwrite existing "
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

int BackupsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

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

// One restore copy, shared with the background task that runs it.
struct MainWindowController::Copy
{
    std::atomic<bool> cancel{false};
    CopyResult result;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false; // guarded by lock
};

QString StatusDisplay::reason() const
{
    QString text = sentence;
    if (text.startsWith(QLatin1String("Status: ")))
        text.remove(0, 8);
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text + QLatin1Char('.');
}

MainWindowController::MainWindowController(QObject *parent)
    : QObject(parent), m_model(new BackupsTableModel(this)),
      m_sizes(new BackupSizeCache(QFile::encodeName(lw->suppURL().toLocalFile()), this)),
      m_folder(QFile::encodeName(lw->suppURL().toLocalFile()))
{
    connect(m_sizes, &BackupSizeCache::sizesChanged, this, &MainWindowController::sizesChanged);
    connect(m_sizes, &BackupSizeCache::totalReady, this, &MainWindowController::totalReady);
    // After the event loop has ended nothing may start again; what runs is cancelled.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            m_quitting = true;
            stopRestore(kStopRestoreTimeout);
        });
}

MainWindowController::~MainWindowController()
{
    for (const quint64 token : std::as_const(m_observerTokens))
        notificationCenter->removeObserver(token);
    stopRestore(kStopRestoreTimeout);
}

QString MainWindowController::restorePanelMessage()
{
    return QStringLiteral("Please select a folder to restore/copy the selected backups to:");
}

QString MainWindowController::deleteWithoutAskingKey()
{
    return QStringLiteral("DeleteBackupsWithoutAsking");
}

void MainWindowController::setCopyHookForTesting(CopyHook hook)
{
    QMutexLocker lock(&g_copyHookLock);
    g_copyHook = std::move(hook);
}

void MainWindowController::awakeFromNib()
{
    if (backupFolderContentsTable) {
        QTableView *table = backupFolderContentsTable;
        table->setModel(m_model);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Tab moves on to the buttons; the arrows walk the rows.
        table->setTabKeyNavigation(false);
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
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &MainWindowController::updateSelectionButtons);
        connect(m_model, &QAbstractItemModel::modelReset, this,
                &MainWindowController::updateSelectionButtons);
    }
    if (statusButton)
        connect(statusButton, &QAbstractButton::clicked, this, [this] { changeStatus(statusButton); });
    if (enableFullDiskButton)
        connect(enableFullDiskButton, &QAbstractButton::clicked, this,
                [this] { enableFullDiskAccessClicked(); });
    if (failuresLabel)
        connect(failuresLabel, &QLabel::linkActivated, this, [] {
            QStringList lines;
            for (const BackupFailure &failure : BackupFailures::current())
                lines << makeString(QStringLiteral("%@: %@"), failure.itemName, failure.reason);
            alert_outputtext(tr("These items in the Trash could not be backed up:"), {tr("OK")},
                             lines.join(QLatin1Char('\n')));
        });

    refreshStatusDisplay();
    refreshBackupDisplay();
    updateSelectionButtons();

    m_observerTokens << notificationCenter->addObserver(
        kBackupsChangedKey, [this](const auto &) { onMainThread(this, [this] { refreshBackupDisplay(); }); });
    m_observerTokens << notificationCenter->addObserver(kBackupStatusChangedKey, [this](const auto &) {
        onMainThread(this, [this] { refreshStatusDisplay(); });
    });
}

// ---- Backups

void MainWindowController::refreshBackupDisplay(QObject *)
{
    const QStringList names = BackupRecords::backups();
    setNames(names);
    if (backupFolderContentStatusLabel)
        backupFolderContentStatusLabel->setText(
            makeString(QStringLiteral("Status: %lu backups"), quint64(names.size())));
    // Sizes and their sum come from the background queue (totalReady).
    m_sizes->refresh(names);
}

void MainWindowController::setNames(const QStringList &names)
{
    QTableView *table = backupFolderContentsTable;
    const QStringList selected = selectedNames();
    const int scrolled = table ? table->verticalScrollBar()->value() : 0;

    m_model->beginReset();
    m_names = names;
    m_model->endReset();

    if (!table)
        return;
    // The list stays where the user scrolled it, and what was selected stays selected
    // where it is still listed.
    const auto keepScrolled =
        qScopeGuard([table, scrolled] { table->verticalScrollBar()->setValue(scrolled); });
    if (selected.isEmpty())
        return;
    const QSet<QString> wanted(selected.cbegin(), selected.cend());
    QItemSelection selection;
    qsizetype runStart = -1;
    for (qsizetype row = 0; row <= m_names.size(); ++row) {
        const bool in = row < m_names.size() && wanted.contains(m_names.at(row));
        if (in && runStart < 0)
            runStart = row;
        if (!in && runStart >= 0) {
            selection.select(m_model->index(int(runStart), 0), m_model->index(int(row - 1), 0));
            runStart = -1;
        }
    }
    if (!selection.isEmpty())
        table->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString MainWindowController::objectValueForRow(int row) const
{
    if (row < 0 || row >= m_names.size())
        return {};
    const QString &name = m_names.at(row);
    QString shown = displayName(name);
    if (BackupRecords::isIncomplete(name))
        shown = tr("%1 (incomplete)").arg(shown);
    const std::optional<BackupSize> size = m_sizes->size(row);
    if (!size) {
        m_sizes->prioritize(row);
        return shown;
    }
    if (!size->exists)
        return makeString(QStringLiteral("%@ !___ DEFUNCT BACKUP ___!"), shown);
    return makeString(QStringLiteral("%@ [%.2f MB]"), shown, double(size->bytes) / double(kBytesPerMebibyte));
}

bool MainWindowController::isRowMeasured(int row) const
{
    return m_sizes->size(row).has_value();
}

bool MainWindowController::isMeasuring() const
{
    return m_sizes->isBusy();
}

void MainWindowController::sizesChanged(int first, int last)
{
    if (last >= 0 && first <= last && last < m_names.size())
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

void MainWindowController::updateSelectionButtons()
{
    const bool any = backupFolderContentsTable && backupFolderContentsTable->selectionModel() &&
                     backupFolderContentsTable->selectionModel()->hasSelection();
    for (QAbstractButton *button : {restoreButton.data(), deleteButton.data()})
        if (button)
            button->setEnabled(any);
}

// ---- Restore

void MainWindowController::restoreBackups(QObject *)
{
    // The backups the user selected, by name: a list that changes while the panel is
    // open cannot turn the selection into other backups.
    const QStringList names = selectedNames();
    if (names.isEmpty() || isRestoring()) {
        systemBeep();
        return;
    }
    QWidget *window = backupFolderContentsTable ? backupFolderContentsTable->window() : nullptr;
    const QPointer<MainWindowController> self(this);
    const QString chosen =
        FolderPanel::chooseFolder(restorePanelMessage(), tr("Restore"), StandardFolders::home(), window);
    if (!self || chosen.isNull() || m_quitting)
        return;
    restore(names, chosen);
}

void MainWindowController::restore(const QStringList &names, const QString &folder)
{
    if (isRestoring() || m_quitting)
        return;
    m_restoreQueue = names;
    m_restoreFolder = QFile::encodeName(folder);
    restoreNext();
}

void MainWindowController::restoreNext()
{
    const QPointer<MainWindowController> self(this);
    while (!m_restoreQueue.isEmpty() && !m_quitting) {
        const QString name = m_restoreQueue.takeFirst();
        const std::optional<QByteArray> source = BackupRecords::itemPath(m_folder, name);
        if (!source) {
            alert_apptitled(
                makeString(kRestoreFailedMessage, tr("the backup's record is not a valid file name")),
                QStringLiteral("D'Oh"));
            if (!self)
                return;
            continue;
        }
        const QByteArray itemName = Restoration::restoredName(name);
        const QByteArray target = joined(m_restoreFolder, itemName);
        // lstat: a dangling link at the target is something that exists, too.
        if (statItem(target)) {
            alert_apptitled(makeString(kExistsMessage, displayPath(target)), QStringLiteral("OK"));
            if (!self)
                return;
            continue;
        }

        auto copy = std::make_shared<Copy>();
        m_copy = copy;
        {
            QMutexLocker lock(&g_copyHookLock);
            dispatch_async_back([copy, source = *source, folder = m_restoreFolder, itemName,
                                 hook = g_copyHook, self, target, name] {
                CopyOptions options;
                options.cancel = &copy->cancel;
                if (hook)
                    options.testHook = [hook, &copy = *copy](CopyStep step, const QByteArray &path) {
                        return hook(step, path, copy.cancel);
                    };
                CopyResult result = copyItem(source, folder, itemName, options);
                {
                    const std::lock_guard lock(copy->lock);
                    copy->result = std::move(result);
                    copy->done = true;
                }
                copy->finished.notify_all();
                dispatch_async_main([self, copy, target, name] {
                    if (self)
                        self->copyFinished(copy, target, name);
                });
            });
        }
        if (!m_progress) {
            QWidget *window = backupFolderContentsTable ? backupFolderContentsTable->window() : nullptr;
            m_progress = new QProgressDialog(window);
            m_progress->setWindowTitle(tr("Restoring Backups"));
            m_progress->setCancelButtonText(tr("Cancel"));
            m_progress->setRange(0, 0);
            m_progress->setWindowModality(Qt::WindowModal);
            m_progress->setAutoClose(false);
            m_progress->setAutoReset(false);
            m_progress->reset(); // no showing by itself: the timer below decides
            m_progress->hide();
            connect(m_progress, &QProgressDialog::canceled, this, [this] {
                m_restoreQueue.clear();
                if (m_copy)
                    m_copy->cancel = true;
            });
        }
        m_progress->setLabelText(tr("Restoring “%1”…").arg(displayName(name)));
        QTimer::singleShot(kProgressDelayMilliseconds, this, [this, copy] {
            if (m_copy == copy && m_progress && !m_quitting)
                m_progress->show();
        });
        return; // copyFinished goes on
    }
    endRestore();
}

void MainWindowController::copyFinished(const std::shared_ptr<Copy> &copy, const QByteArray &target,
                                        const QString &name)
{
    if (copy != m_copy)
        return;
    m_copy.reset();
    const CopyResult &result = copy->result; // written before `done`, read after it
    const QPointer<MainWindowController> self(this);
    if (result.ok) {
        lw_log_level(LogNotice, QStringLiteral("restored backup %@ to %@"), name, displayPath(target));
    } else if (result.error == ECANCELED) {
        m_restoreQueue.clear();
        lw_log_level(LogNotice, QStringLiteral("restore of backup %@ cancelled"), name);
    } else if (!m_quitting) {
        if (m_progress)
            m_progress->hide();
        // EEXIST: made by someone else while the copy ran; it stays as it is.
        if (result.error == EEXIST)
            alert_apptitled(makeString(kExistsMessage, displayPath(target)), QStringLiteral("OK"));
        else
            alert_apptitled(makeString(kRestoreFailedMessage, result.reason), QStringLiteral("D'Oh"));
        if (!self)
            return;
    }
    restoreNext();
}

void MainWindowController::endRestore()
{
    m_restoreQueue.clear();
    if (m_progress)
        m_progress->deleteLater();
    m_progress = nullptr;
    Q_EMIT restoreFinished();
}

bool MainWindowController::stopRestore(std::chrono::milliseconds timeout)
{
    m_restoreQueue.clear();
    const std::shared_ptr<Copy> copy = m_copy;
    if (!copy)
        return true;
    copy->cancel = true;
    // A copy stops within one chunk of data and removes what it made; its completion
    // on the main thread finds the controller gone or the restore over.
    std::unique_lock lock(copy->lock);
    return copy->finished.wait_for(lock, timeout, [&] { return copy->done; });
}

// ---- Delete

void MainWindowController::deleteBackups(QObject *)
{
    const QStringList names = selectedNames();
    if (names.isEmpty()) {
        systemBeep();
        return;
    }
    if (defaultInt(deleteWithoutAskingKey()) != 0) {
        confirmDelete(names, 0);
        return;
    }
    // The question names the size: measured in the background, asked on the main thread.
    dispatch_async_back([self = QPointer(this), folder = m_folder, names] {
        quint64 bytes = 0;
        for (const QString &name : names)
            if (const std::optional<QByteArray> path = BackupRecords::itemPath(folder, name))
                bytes += summarizeTree(*path).bytes;
        dispatch_async_main([self, names, bytes] {
            if (self)
                self->confirmDelete(names, bytes);
        });
    });
}

void MainWindowController::confirmDelete(const QStringList &names, quint64 bytes)
{
    if (m_quitting)
        return;
    const QString message =
        names.size() == 1
            ? makeString(
                  QStringLiteral("Are you sure you want to remove the backup \"%@\" with a size of %.2f MB?"),
                  displayName(names.first()), double(bytes) / double(kBytesPerMebibyte))
            : makeString(
                  QStringLiteral("Are you sure you want to remove %lu backups with a total size of %.2f MB?"),
                  quint64(names.size()), double(bytes) / double(kBytesPerMebibyte));
    const int answer =
        alert_destructive(QString(), message, QStringLiteral("Delete Backups"), QStringLiteral("Cancel"),
                          deleteWithoutAskingKey(), QStringLiteral("Do not ask again"));
    if (answer != AlertFirstButton && answer != -1)
        return;
    // The engine renames, unrecords and removes in a crash-safe order, and announces
    // the change; the table follows that announcement. A missing item gets a beep.
    BackupRecords::deleteBackups(names, [](int missing) {
        for (int i = 0; i < missing; ++i)
            systemBeep();
    });
}

// ---- Status

StatusDisplay MainWindowController::currentStatus()
{
    // The health checks run only while backup is off; the access check only on a suitable disk.
    if (Settings::backupStatus.isOn())
        return {QStringLiteral("Status: automatic backup of items in your Trash is enabled and operational"),
                QStringLiteral("icon_status_ok"), false};
    if (!Ashvault::haveAPFS())
        return {QStringLiteral(
                    "Status: backup cannot be enabled because the volume holding your backups does not "
                    "have a suitable file system"),
                QStringLiteral("icon_status_error"), false};
    if (!Ashvault::hasFullDiskAccess())
        return {
            QStringLiteral("Status: backup cannot be enabled because Ashvault has no permission to read the "
                           "Trash"),
            QStringLiteral("icon_status_error"), true};
    return {QStringLiteral("Status: automatic backup of items in your Trash is currently turned off"),
            QStringLiteral("icon_status_paused"), false};
}

void MainWindowController::refreshStatusDisplay(QObject *)
{
    const bool on = Settings::backupStatus.isOn();
    if (statusButton)
        statusButton->setChecked(on);
    if (enableFullDiskButton)
        enableFullDiskButton->hide();

    const StatusDisplay status = currentStatus();
    m_statusImageName = status.imageName;
    if (statusLabel)
        statusLabel->setText(status.sentence);
    if (statusImage) {
        const int side =
            statusImage->height() > 0 ? std::min(statusImage->width(), statusImage->height()) : 32;
        statusImage->setPixmap(
            namedImage(m_statusImageName).pixmap(QSize(side, side), statusImage->devicePixelRatioF()));
    }
    if (enableFullDiskButton && status.showAccessButton)
        enableFullDiskButton->show();
    refreshFailures();
}

void MainWindowController::refreshFailures()
{
    if (!failuresLabel)
        return;
    const QList<BackupFailure> failures = BackupFailures::current();
    failuresLabel->setVisible(!failures.isEmpty());
    if (failures.isEmpty())
        return;
    const QString count = failures.size() == 1
                              ? tr("1 item in the Trash could not be backed up.")
                              : tr("%1 items in the Trash could not be backed up.").arg(failures.size());
    failuresLabel->setText(count + QStringLiteral(" <a href=\"details\">") + tr("Details…") +
                           QStringLiteral("</a>"));
    QStringList lines;
    for (const BackupFailure &failure : failures.mid(0, 20))
        lines << (failure.itemName + QStringLiteral(": ") + failure.reason).toHtmlEscaped();
    if (failures.size() > 20)
        lines << tr("…and %1 more").arg(failures.size() - 20);
    failuresLabel->setToolTip(lines.join(QStringLiteral("<br>")));
}

void MainWindowController::changeStatus(QObject *sender)
{
    const auto *button = qobject_cast<QAbstractButton *>(sender);
    if (!button)
        button = statusButton;
    if (!button)
        return;
    Settings::backupStatus.set(button->isChecked());
    // A failing health check writes 0 back; its notification turns the switch off again.
    Ashvault::refreshStatus();
}

void MainWindowController::enableFullDiskAccessClicked(QObject *)
{
    TrayPresenter::openFullDiskPreferences();
}
