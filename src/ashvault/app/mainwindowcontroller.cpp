#include "mainwindowcontroller.h"

#include "backupsizecache.h"
#include "backupstablemodel.h"
#include "batchprogress.h"
#include "folderpanel.h"
#include "shownnames.h"
#include "traypresenter.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backupfailures.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <ashvault/engine/restoration.h>
#include <ashvault/engine/settings.h>
#include <lumakit/foundation/bytesizes.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/namedimage.h>
#include <lumakit/widgets/progresssheets.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/workspace.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QItemSelection>
#include <QLineEdit>
#include <QLocale>
#include <QMutex>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include <ftw.h>
#include <sys/stat.h>

namespace {
// A restore that takes longer than this shows its progress panel.
constexpr int kProgressDelayMilliseconds = 400;
constexpr int kProgressRefreshMilliseconds = 100;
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

// Opening more than this many backups at once is asked first.
constexpr qsizetype kOpenWithoutAsking = 10;
// Read-only copies made for opening are removed after this long.
constexpr qint64 kOpenedCopyLifetimeSeconds = 24 * 3600;

// Takes the write permission away from everything in a tree, links left alone.
void makeReadOnly(const QByteArray &path)
{
    ::nftw(
        path.constData(),
        [](const char *entry, const struct stat *st, int type, struct FTW *) {
            if (type != FTW_SL && type != FTW_SLN)
                ::chmod(entry, st->st_mode & 07555);
            return 0;
        },
        32, FTW_PHYS | FTW_DEPTH);
}

// The name column's width follows the table's: a wider window shows more of each name,
// not only more of its location. Once the user drags the column, it stays as dragged.
class NameColumnSizer final : public QObject
{
public:
    NameColumnSizer(QTableView *table, int narrowest) : QObject(table), m_table(table), m_narrowest(narrowest)
    {
        table->viewport()->installEventFilter(this);
        connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
            if (section == BackupsTableModel::NameColumn && !m_sizing)
                m_dragged = true;
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && !m_dragged)
            fit();
        return false;
    }

private:
    void fit()
    {
        QHeaderView *header = m_table->horizontalHeader();
        const int fixed =
            header->sectionSize(BackupsTableModel::DeletedColumn) + header->sectionSize(BackupsTableModel::SizeColumn);
        // Two fifths of what the name and the location share, never less than at first.
        const int shared = m_table->viewport()->width() - fixed;
        const QScopedValueRollback sizing(m_sizing, true);
        header->resizeSection(BackupsTableModel::NameColumn, std::max(m_narrowest, shared * 2 / 5));
    }

    QTableView *m_table;
    int m_narrowest;
    bool m_sizing = false;
    bool m_dragged = false;
};

// Removes read-only copies from earlier openings once the applications had their time.
void removeOldOpenedCopies(const QString &base)
{
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-kOpenedCopyLifetimeSeconds);
    QDirIterator entries(base, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    while (entries.hasNext()) {
        entries.next();
        if (entries.fileInfo().lastModified() < limit)
            removeItem(QFile::encodeName(entries.filePath()));
    }
}
} // namespace

// ---- MainWindowController

// One restore copy, shared with the background task that runs it.
struct MainWindowController::Copy
{
    std::atomic<bool> cancel{false};
    std::atomic<quint64> bytes{0}; // copied so far
    Restoration::Outcome result;
    // Outcomes of restores that waited in the batch, flushed after this copy.
    QList<Restoration::Batch::Done> flushed;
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
    : QObject(parent), m_sizes(new BackupSizeCache(QFile::encodeName(lw->suppURL().toLocalFile()), this)),
      m_folder(QFile::encodeName(lw->suppURL().toLocalFile()))
{
    m_model = new BackupsTableModel(m_sizes, this);
    m_model->onUnmeasuredRow = [this](int row) { m_sizes->prioritize(row); };
    m_model->rowSummary = [this](int row) { return objectValueForRow(row); };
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

QString MainWindowController::deleteWithoutAskingKey() { return QStringLiteral("DeleteBackupsWithoutAsking"); }

QString MainWindowController::openedCopiesFolder()
{
    return StandardFolders::cacheHome() + QStringLiteral("/ashvault/opened");
}

void MainWindowController::setCopyHookForTesting(CopyHook hook)
{
    QMutexLocker lock(&g_copyHookLock);
    g_copyHook = std::move(hook);
}

QWidget *MainWindowController::window() const
{
    return backupFolderContentsTable ? backupFolderContentsTable->window() : nullptr;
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
        // Fixed row heights and column widths: the view never asks every row for its
        // size, which with thousands of backups would cost as much as a full paint.
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
        table->verticalHeader()->hide();
        QHeaderView *header = table->horizontalHeader();
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setSectionResizeMode(BackupsTableModel::LocationColumn, QHeaderView::Stretch);
        // Widths from the longest texts the columns show, never from their rows.
        const QFontMetrics metrics = table->fontMetrics();
        const int padding = 2 * metrics.horizontalAdvance(QLatin1Char('M'));
        const int widestDate = metrics.horizontalAdvance(
            QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat));
        int widestSize = 0;
        for (const QString &text : BackupsTableModel::sizeTextSamples())
            widestSize = std::max(widestSize, metrics.horizontalAdvance(text));
        const int nameWidth = 16 * metrics.horizontalAdvance(QLatin1Char('M'));
        header->resizeSection(BackupsTableModel::NameColumn, nameWidth);
        header->resizeSection(BackupsTableModel::DeletedColumn, widestDate + padding);
        header->resizeSection(BackupsTableModel::SizeColumn, widestSize + padding);
        int widestTrash = 0;
        for (const QString &text : BackupsTableModel::trashTextSamples())
            widestTrash = std::max(widestTrash, metrics.horizontalAdvance(text));
        header->resizeSection(BackupsTableModel::TrashColumn, widestTrash + padding);
        new NameColumnSizer(table, nameWidth);
        // Unsorted (the records' order, oldest first) until a header is clicked; a third
        // click goes back to it.
        header->setSortIndicatorClearable(true);
        header->setSortIndicator(-1, Qt::AscendingOrder);
        table->setSortingEnabled(true);
        table->setAlternatingRowColors(true);
        table->setShowGrid(false);

        // The context menu, and the keys of its actions while the table has the focus.
        const auto addAction = [&](const char *id, const QString &title, void (MainWindowController::*run)(QObject *),
                                   const QList<QKeySequence> &keys = {}) {
            auto *action = new QAction(title, table);
            action->setObjectName(QString::fromLatin1(id));
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::WidgetShortcut);
            connect(action, &QAction::triggered, this, [this, run] { (this->*run)(nullptr); });
            table->addAction(action);
            m_actions << action;
        };
        const auto addSeparator = [table] {
            auto *separator = new QAction(table);
            separator->setSeparator(true);
            table->addAction(separator);
        };
        addAction("restoreAction", tr("Restore"), &MainWindowController::restoreBackups,
                  {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
        addAction("restoreToAction", tr("Restore To…"), &MainWindowController::restoreBackupsTo);
        addAction("putBackAction", tr("Put Back into Trash"), &MainWindowController::putBackBackups);
        addSeparator();
        addAction("openAction", tr("Open"), &MainWindowController::openBackups);
        addAction("showInFolderAction", tr("Show in Folder"), &MainWindowController::showBackupsInFolder);
        addSeparator();
        addAction("deleteAction", tr("Delete"), &MainWindowController::deleteBackups, {QKeySequence::Delete});
        table->setContextMenuPolicy(Qt::ActionsContextMenu);
        connect(table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            const QString name = m_model->recordAt(index.row());
            if (!name.isEmpty())
                open({name});
        });

        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &MainWindowController::updateSelectionButtons);
        connect(m_model, &QAbstractItemModel::modelReset, this, &MainWindowController::updateSelectionButtons);
        connect(m_model, &QAbstractItemModel::modelReset, this, &MainWindowController::updateEmptyState);
    }
    if (searchField) {
        connect(searchField, &QLineEdit::textChanged, this,
                [this](const QString &text) { resetKeepingSelection([this, text] { m_model->setFilterText(text); }); });
        // Return in the search field goes on to what it found.
        connect(searchField, &QLineEdit::returnPressed, this, [this] {
            QTableView *table = backupFolderContentsTable;
            if (!table || m_model->rowCount() == 0)
                return;
            if (!table->selectionModel()->hasSelection())
                table->selectRow(0);
            table->setFocus(Qt::OtherFocusReason);
        });
    }
    if (statusButton)
        connect(statusButton, &QAbstractButton::clicked, this, [this] { changeStatus(statusButton); });
    if (enableFullDiskButton)
        connect(enableFullDiskButton, &QAbstractButton::clicked, this, [this] { enableFullDiskAccessClicked(); });
    if (failuresLabel)
        connect(failuresLabel, &QLabel::linkActivated, this, [] {
            QStringList lines;
            for (const BackupFailure &failure : BackupFailures::current())
                lines << makeString(QStringLiteral("%@: %@"), shownName(failure.itemName), failure.reason);
            alert_outputtext(tr("These items in the Trash could not be backed up:"), {tr("OK")},
                             lines.join(QLatin1Char('\n')));
        });

    refreshStatusDisplay();
    refreshBackupDisplay();
    updateSelectionButtons();
    updateEmptyState();

    m_observerTokens << notificationCenter->addObserver(
        kBackupsChangedKey, [this](const auto &) { onMainThread(this, [this] { refreshBackupDisplay(); }); });
    m_observerTokens << notificationCenter->addObserver(
        kBackupStatusChangedKey, [this](const auto &) { onMainThread(this, [this] { refreshStatusDisplay(); }); });
}

// ---- Backups

void MainWindowController::refreshBackupDisplay(QObject *)
{
    const QStringList names = BackupRecords::backups();
    setNames(names);
    if (backupFolderContentStatusLabel)
        backupFolderContentStatusLabel->setText(names.size() == 1 ? tr("1 backup")
                                                                  : tr("%1 backups").arg(names.size()));
    // Sizes and their sum come from the background queue (totalReady).
    m_sizes->refresh(names);
}

void MainWindowController::setNames(const QStringList &names)
{
    resetKeepingSelection([this, &names] {
        m_names = names;
        m_model->setRecords(names);
    });
}

void MainWindowController::resetKeepingSelection(const std::function<void()> &reset)
{
    QTableView *table = backupFolderContentsTable;
    const QStringList selected = selectedNames();
    const int scrolled = table ? table->verticalScrollBar()->value() : 0;

    reset();

    if (!table)
        return;
    // The list stays where the user scrolled it, and what was selected stays selected
    // where it is still shown.
    const auto keepScrolled = qScopeGuard([table, scrolled] { table->verticalScrollBar()->setValue(scrolled); });
    if (selected.isEmpty())
        return;
    const QSet<QString> wanted(selected.cbegin(), selected.cend());
    QItemSelection selection;
    const int rows = m_model->rowCount();
    int runStart = -1;
    for (int row = 0; row <= rows; ++row) {
        const bool in = row < rows && wanted.contains(m_model->recordAt(row));
        if (in && runStart < 0)
            runStart = row;
        if (!in && runStart >= 0) {
            selection.select(m_model->index(runStart, 0), m_model->index(row - 1, 0));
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
    QString shown = shownName(name);
    if (BackupRecords::isIncomplete(name))
        shown = tr("%1 (incomplete)").arg(shown);
    const std::optional<BackupSize> size = m_sizes->size(row);
    if (!size) {
        m_sizes->prioritize(row);
        return shown;
    }
    if (!size->exists)
        return Ashvault::backupDiskAway() ? tr("%1 (disk not connected)").arg(shown)
                                          : makeString(QStringLiteral("%@ !___ DEFUNCT BACKUP ___!"), shown);
    return makeString(QStringLiteral("%@ [%@]"), shown, formattedByteSize(qint64(size->bytes)));
}

bool MainWindowController::isRowMeasured(int row) const { return m_sizes->size(row).has_value(); }

bool MainWindowController::isMeasuring() const { return m_sizes->isBusy(); }

void MainWindowController::sizesChanged(int first, int last)
{
    if (last >= 0 && first <= last && last < m_names.size())
        m_model->sizesChanged(first, last);
    updateSelectionLine();
}

void MainWindowController::totalReady(qsizetype count, quint64 bytes)
{
    if (backupFolderContentStatusLabel)
        backupFolderContentStatusLabel->setText(
            count == 1 ? tr("1 backup for a total size of %1").arg(formattedByteSize(qint64(bytes)))
                       : tr("%1 backups for a total size of %2").arg(count).arg(formattedByteSize(qint64(bytes))));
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
        if (const QString name = m_model->recordAt(row); !name.isEmpty())
            names << name;
    return names;
}

void MainWindowController::updateSelectionButtons()
{
    const bool any = backupFolderContentsTable && backupFolderContentsTable->selectionModel() &&
                     backupFolderContentsTable->selectionModel()->hasSelection();
    for (QAbstractButton *button : {restoreButton.data(), restoreToButton.data(), deleteButton.data()})
        if (button)
            button->setEnabled(any);
    for (QAction *action : std::as_const(m_actions))
        action->setEnabled(any);
    updateSelectionLine();
}

void MainWindowController::updateSelectionLine()
{
    if (!selectionLabel)
        return;
    if (!backupFolderContentsTable || !backupFolderContentsTable->selectionModel() ||
        !backupFolderContentsTable->selectionModel()->hasSelection()) {
        selectionLabel->clear();
        return;
    }
    const QModelIndexList rows = backupFolderContentsTable->selectionModel()->selectedRows();
    quint64 bytes = 0;
    bool measuring = false;
    for (const QModelIndex &index : rows) {
        const std::optional<BackupSize> size = m_sizes->size(m_model->recordIndex(index.row()));
        if (!size)
            measuring = true;
        else if (size->exists)
            bytes += size->bytes;
    }
    QString text = rows.size() == 1
                       ? tr("1 backup selected, %1").arg(formattedByteSize(qint64(bytes)))
                       : tr("%1 backups selected, %2").arg(rows.size()).arg(formattedByteSize(qint64(bytes)));
    if (measuring)
        text += tr(" (still measuring)");
    selectionLabel->setText(text);
}

void MainWindowController::updateEmptyState()
{
    if (!emptyLabel)
        return;
    if (m_model->rowCount() > 0) {
        emptyLabel->hide();
        return;
    }
    emptyLabel->setText(
        m_names.isEmpty()
            ? tr("No backups yet.\nWhile automatic backup is on, every item that reaches the Trash is kept "
                 "here, also after the Trash is emptied.")
            : tr("No backups match “%1”.").arg(m_model->filterText()));
    emptyLabel->show();
}

// ---- Restore

void MainWindowController::restoreBackups(QObject *)
{
    const QStringList names = selectedNames();
    if (names.isEmpty() || isRestoring()) {
        systemBeep();
        return;
    }
    // What stands in the way is looked at now for the question; the copies never
    // replace what appears later either.
    QStringList unknown;
    QStringList taken;
    for (const QString &name : names) {
        const std::optional<QByteArray> location = Restoration::originalLocation(name);
        if (!location)
            unknown << name;
        else if (statItem(*location))
            taken << name;
    }
    const QPointer<MainWindowController> self(this);
    bool keepBoth = false;
    QSet<QString> toFolder;
    if (!taken.isEmpty()) {
        const QByteArray first = *Restoration::originalLocation(taken.first());
        const QByteArray folder = folderOfPath(first);
        const std::optional<QByteArray> source = BackupRecords::itemPath(m_folder, taken.first());
        const std::optional<ItemStat> sourceStat = source ? statItem(*source) : std::nullopt;
        const QString example = breakable(shownName(nameFromBytes(Restoration::keepBothName(
            folder, nameOfPath(first), sourceStat && sourceStat->type == ItemStat::Type::Directory))));
        const QString title =
            taken.size() == 1
                ? tr("An item named “%1” already exists in “%2”.")
                      .arg(breakable(shownName(nameFromBytes(nameOfPath(first)))), breakable(shownPath(folder)))
                : tr("%1 of the selected backups have an item of the same name where they were.").arg(taken.size());
        const QString message = taken.size() == 1
                                    ? tr("Ashvault never replaces an item. Keep Both restores the backup beside it "
                                         "under a new name "
                                         "such as “%1”; Choose Folder… restores it into a folder of your choice.")
                                          .arg(example)
                                    : tr("Ashvault never replaces an item. Keep Both restores those backups beside "
                                         "them under new "
                                         "names such as “%1”; Choose Folder… restores them into a folder of your "
                                         "choice. The others "
                                         "go back where they were.")
                                          .arg(example);
        const int answer = alert(title, message, tr("Keep Both"), tr("Choose Folder…"), tr("Cancel"));
        if (!self || m_quitting)
            return;
        if (answer == AlertFirstButton)
            keepBoth = true;
        else if (answer == AlertSecondButton)
            toFolder.unite(QSet<QString>(taken.cbegin(), taken.cend()));
        else
            return;
    }
    if (!unknown.isEmpty()) {
        const bool others = unknown.size() < names.size();
        const QString title =
            unknown.size() == 1
                ? tr("Where “%1” was before it was trashed is not known.")
                      .arg(breakable(shownName(nameFromBytes(Restoration::restoredName(unknown.first())))))
                : tr("Where %1 of the selected backups were before they were trashed is not known.")
                      .arg(unknown.size());
        const QString message = unknown.size() == 1
                                    ? tr("The Trash did not say where it came from. You can restore it into a "
                                         "folder of your choice.")
                                    : tr("The Trash did not say where they came from. You can restore them into a "
                                         "folder of your choice.");
        const int answer = alert(title, message, tr("Restore To…"), others ? tr("Skip") : tr("Cancel"));
        if (!self || m_quitting)
            return;
        if (answer == AlertFirstButton)
            toFolder.unite(QSet<QString>(unknown.cbegin(), unknown.cend()));
        else if (!others)
            return;
    }
    QByteArray folder;
    if (!toFolder.isEmpty()) {
        const QString chosen =
            FolderPanel::chooseFolder(restorePanelMessage(), tr("Restore"), StandardFolders::home(), window());
        if (!self || m_quitting)
            return;
        if (chosen.isNull())
            return;
        folder = QFile::encodeName(chosen);
    }
    QList<Job> jobs;
    const QSet<QString> skipped(unknown.cbegin(), unknown.cend());
    for (const QString &name : names) {
        if (toFolder.contains(name))
            jobs << Job{name, Job::Kind::IntoFolder, folder, false};
        else if (!skipped.contains(name))
            jobs << Job{name, Job::Kind::InPlace, {}, keepBoth};
    }
    startJobs(jobs);
}

void MainWindowController::restoreBackupsTo(QObject *)
{
    // The backups the user selected, by name: a list that changes while the panel is
    // open cannot turn the selection into other backups.
    const QStringList names = selectedNames();
    if (names.isEmpty() || isRestoring()) {
        systemBeep();
        return;
    }
    const QPointer<MainWindowController> self(this);
    const QString chosen =
        FolderPanel::chooseFolder(restorePanelMessage(), tr("Restore"), StandardFolders::home(), window());
    if (!self || chosen.isNull() || m_quitting)
        return;
    restore(names, chosen);
}

void MainWindowController::putBackBackups(QObject *)
{
    const QStringList names = selectedNames();
    if (names.isEmpty() || isRestoring()) {
        systemBeep();
        return;
    }
    putBack(names);
}

void MainWindowController::restore(const QStringList &names, const QString &folder)
{
    QList<Job> jobs;
    for (const QString &name : names)
        jobs << Job{name, Job::Kind::IntoFolder, QFile::encodeName(folder), false};
    startJobs(jobs);
}

void MainWindowController::restoreInPlace(const QStringList &names, bool keepBoth)
{
    QList<Job> jobs;
    for (const QString &name : names)
        jobs << Job{name, Job::Kind::InPlace, {}, keepBoth};
    startJobs(jobs);
}

void MainWindowController::putBack(const QStringList &names)
{
    QList<Job> jobs;
    for (const QString &name : names)
        jobs << Job{name, Job::Kind::PutBack, {}, false};
    startJobs(jobs);
}

void MainWindowController::startJobs(const QList<Job> &jobs)
{
    if (isRestoring() || m_quitting || jobs.isEmpty())
        return;
    m_restoreQueue = jobs;
    m_failures.clear();
    m_batch = Batch{};
    m_batch.id = ++m_batchCount;
    m_batch.progress.total = jobs.size();
    m_batch.putBack =
        std::all_of(jobs.cbegin(), jobs.cend(), [](const Job &job) { return job.kind == Job::Kind::PutBack; });
    // The bytes to copy, measured beside the copying; until then the sheet counts items.
    QStringList names;
    for (const Job &job : jobs)
        names << job.name;
    dispatch_async_back([self = QPointer(this), folder = m_folder, names, id = m_batch.id] {
        const quint64 bytes = BackupRecords::measuredBytes(folder, names);
        dispatch_async_main([self, id, bytes] {
            if (self && self->m_batch.id == id && self->isRestoring())
                self->m_batch.progress.bytesTotal = bytes;
        });
    });
    if (jobs.size() > kBatchWithoutProgress)
        showProgress();
    else
        showProgressLater();
    restoreNext();
}

void MainWindowController::showProgressLater()
{
    QTimer::singleShot(kProgressDelayMilliseconds, this, [this, id = m_batch.id] {
        if (m_batch.id == id && isRestoring())
            showProgress();
    });
}

void MainWindowController::showProgress()
{
    if (m_batch.sheet || m_quitting || !window())
        return;
    // While a question is up (one of this batch's alerts, the quit question) the sheet
    // waits: shown then, it would raise the window over the question and hide it.
    if (QWidget *modal = QApplication::activeModalWidget();
        modal && modal->objectName() != QLatin1String("ProgressSheet")) {
        showProgressLater();
        return;
    }
    m_batch.sheet = window();
    const qsizetype count = m_batch.progress.total;
    const QString message = m_batch.putBack
                                ? (count == 1 ? tr("Putting a Backup Back into the Trash")
                                              : tr("Putting %1 Backups Back into the Trash").arg(count))
                                : (count == 1 ? tr("Restoring a Backup") : tr("Restoring %1 Backups").arg(count));
    beginCountedProgress(m_batch.sheet, message, [self = QPointer(this), id = m_batch.id] {
        if (!self || self->m_batch.id != id)
            return;
        self->m_restoreQueue.clear();
        if (self->m_copy)
            self->m_copy->cancel = true;
    });
    updateProgress();
    if (!m_progressTimer) {
        m_progressTimer = new QTimer(this);
        m_progressTimer->setInterval(kProgressRefreshMilliseconds);
        connect(m_progressTimer, &QTimer::timeout, this, &MainWindowController::updateProgress);
    }
    m_progressTimer->start();
}

void MainWindowController::updateProgress()
{
    if (!m_batch.sheet)
        return;
    BatchProgress progress = m_batch.progress;
    if (m_copy)
        progress.bytesDone += m_copy->bytes.load();
    setCountedProgress(m_batch.sheet, progress.percent(), progress.text());
}

void MainWindowController::restoreNext()
{
    if (m_restoreQueue.isEmpty() || m_quitting) {
        endRestore();
        return;
    }
    const Job job = m_restoreQueue.takeFirst();
    const QPointer<MainWindowController> self(this);
    auto copy = std::make_shared<Copy>();
    m_copy = copy;
    {
        QMutexLocker lock(&g_copyHookLock);
        dispatch_async_back(
            [copy, job, hook = g_copyHook, self, restores = m_batch.restores, last = m_restoreQueue.isEmpty()] {
                Restoration::Options options;
                options.batch = restores.get();
                options.cancel = &copy->cancel;
                options.conflict = job.keepBoth ? Restoration::Conflict::KeepBoth : Restoration::Conflict::Refuse;
                options.progress = [&bytes = copy->bytes](quint64 copied) { bytes = copied; };
                if (hook)
                    options.testHook = [hook, &copy = *copy](CopyStep step, const QByteArray &path) {
                        return hook(step, path, copy.cancel);
                    };
                Restoration::Outcome result;
                switch (job.kind) {
                case Job::Kind::IntoFolder:
                    result = Restoration::restore(job.name, joinedPath(job.folder, Restoration::restoredName(job.name)),
                                                  options);
                    break;
                case Job::Kind::InPlace:
                    result = Restoration::restoreInPlace(job.name, options);
                    break;
                case Job::Kind::PutBack: {
                    const Restoration::PutBackOutcome put = Restoration::putBack(job.name, &copy->cancel);
                    result.status = put.ok()              ? Restoration::Outcome::Status::Restored
                                    : copy->cancel.load() ? Restoration::Outcome::Status::Cancelled
                                                          : Restoration::Outcome::Status::Failed;
                    result.target = put.trashName;
                    result.reason = put.reason;
                    break;
                }
                }
                // The waiting restores get their names at the end, when cancelled and now and then.
                QList<Restoration::Batch::Done> flushed;
                if (last || copy->cancel.load() || restores->isDue())
                    flushed = restores->flush();
                {
                    const std::lock_guard lock(copy->lock);
                    copy->result = std::move(result);
                    copy->flushed = std::move(flushed);
                    copy->done = true;
                }
                copy->finished.notify_all();
                dispatch_async_main([self, copy, job] {
                    if (self)
                        self->copyFinished(copy, job);
                });
            });
    }
}

void MainWindowController::copyFinished(const std::shared_ptr<Copy> &copy, const Job &job)
{
    if (copy != m_copy)
        return;
    m_copy.reset();
    ++m_batch.progress.done;
    m_batch.progress.bytesDone += copy->bytes.load();
    const Restoration::Outcome &result = copy->result; // written before `done`, read after it
    if (result.status == Restoration::Outcome::Status::Cancelled)
        m_restoreQueue.clear();
    else if (!noteFailure(job.name, job.kind == Job::Kind::PutBack, result))
        return;
    for (const Restoration::Batch::Done &done : std::as_const(copy->flushed))
        if (!noteFailure(done.record, false, done.outcome))
            return;
    restoreNext();
}

// False when the controller went while its alert was up.
bool MainWindowController::noteFailure(const QString &name, bool putBack, const Restoration::Outcome &result)
{
    using Status = Restoration::Outcome::Status;
    if (result.status == Status::Restored || result.status == Status::Waiting || m_quitting)
        return true;
    const QPointer<MainWindowController> self(this);
    if (putBack) {
        m_failures << makeString(QStringLiteral("%@: %@"), shownName(name), result.reason);
    } else if (m_batch.failed) {
        // One alert per batch: a thousand items that all fail must not ask a thousand
        // times, each question blocking the sheet's Cancel and the tray's Quit.
        m_failures << makeString(QStringLiteral("%@: %@"), shownName(name),
                                 result.status == Status::Exists
                                     ? tr("an item is already at %1").arg(shownPath(result.target))
                                     : result.reason);
    } else {
        m_batch.failed = true;
        // Something there already (also one made while the copy ran): it stays as it is.
        if (result.status == Status::Exists)
            alert_apptitled(makeString(kExistsMessage, breakable(shownPath(result.target))), QStringLiteral("OK"));
        else
            alert_apptitled(makeString(kRestoreFailedMessage, breakable(result.reason)), QStringLiteral("D'Oh"));
    }
    return bool(self);
}

void MainWindowController::endRestore()
{
    m_restoreQueue.clear();
    if (m_progressTimer)
        m_progressTimer->stop();
    if (m_batch.sheet)
        endCountedProgress(m_batch.sheet);
    const bool putBack = m_batch.putBack;
    m_batch = Batch{};
    const QStringList failures = std::exchange(m_failures, {});
    if (!failures.isEmpty() && !m_quitting) {
        const QPointer<MainWindowController> self(this);
        const qsizetype count = failures.size();
        const QString title = putBack ? (count == 1 ? tr("A backup could not be put back into the Trash:")
                                                    : tr("%1 backups could not be put back into the Trash:").arg(count))
                                      : (count == 1 ? tr("Another backup could not be restored:")
                                                    : tr("%1 more backups could not be restored:").arg(count));
        alert_outputtext(title, {tr("OK")}, failures.join(QLatin1Char('\n')));
        if (!self)
            return;
    }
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

// ---- Open

void MainWindowController::openBackups(QObject *)
{
    const QStringList names = selectedNames();
    if (names.isEmpty()) {
        systemBeep();
        return;
    }
    if (names.size() > kOpenWithoutAsking) {
        const QPointer<MainWindowController> self(this);
        const int answer = alert_apptitled(tr("Open %1 backups, each with its application?").arg(names.size()),
                                           tr("Open"), tr("Cancel"));
        if (!self || answer != AlertFirstButton)
            return;
    }
    open(names);
}

void MainWindowController::open(const QStringList &names)
{
    // Copies are made in the background; the applications get them on the main thread.
    dispatch_async_back([self = QPointer(this), folder = m_folder, names, base = openedCopiesFolder()] {
        // Private to the user, as the backups are.
        QDir().mkpath(base);
        ::chmod(QFile::encodeName(base).constData(), 0700);
        removeOldOpenedCopies(base);
        QStringList opened;
        QStringList failures;
        for (const QString &name : names) {
            const std::optional<QByteArray> source = BackupRecords::itemPath(folder, name);
            QTemporaryDir copies(base + QStringLiteral("/XXXXXX"));
            copies.setAutoRemove(false);
            QString reason;
            if (!source) {
                reason = QStringLiteral("the backup's record is not a valid file name");
            } else if (!copies.isValid()) {
                reason = copies.errorString();
            } else {
                // The copy is named as the table shows it, so its path survives the way
                // through text to the application (any byte that is no text shows as U+FFFD).
                const QByteArray itemName = displayName(nameFromBytes(Restoration::restoredName(name))).toUtf8();
                const CopyResult copy = copyItem(*source, QFile::encodeName(copies.path()), itemName);
                if (copy.ok) {
                    const QByteArray path = joinedPath(QFile::encodeName(copies.path()), itemName);
                    makeReadOnly(path);
                    opened << QFile::decodeName(path);
                    continue;
                }
                reason = copy.reason;
                removeItem(QFile::encodeName(copies.path()));
            }
            failures << makeString(QStringLiteral("%@: %@"), shownName(name), reason);
        }
        dispatch_async_main([self, opened, failures] {
            if (!self || self->m_quitting)
                return;
            for (const QString &path : opened)
                workspace->openFile(path);
            if (!failures.isEmpty())
                alert_outputtext(tr("These backups could not be opened:"), {tr("OK")},
                                 failures.join(QLatin1Char('\n')));
        });
    });
}

void MainWindowController::showBackupsInFolder(QObject *)
{
    // The file manager shows the backup folder with the selected backups picked out.
    QList<QByteArray> paths;
    for (const QString &name : selectedNames())
        if (const std::optional<QByteArray> path = BackupRecords::itemPath(m_folder, name))
            paths << *path;
    if (paths.isEmpty())
        workspace->openURL(QUrl::fromLocalFile(QFile::decodeName(m_folder)));
    else
        workspace->showItems(paths);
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
        const quint64 bytes = BackupRecords::measuredBytes(folder, names);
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
            ? makeString(QStringLiteral("Are you sure you want to remove the backup \"%@\" with a size of %@?"),
                         breakable(shownName(names.first())), formattedByteSize(qint64(bytes)))
            : makeString(QStringLiteral("Are you sure you want to remove %lu backups with a total size of %@?"),
                         quint64(names.size()), formattedByteSize(qint64(bytes)));
    const int answer = alert_destructive(QString(), message, QStringLiteral("Delete Backups"), QStringLiteral("Cancel"),
                                         deleteWithoutAskingKey(), QStringLiteral("Do not ask again"));
    if (answer != AlertFirstButton && answer != -1)
        return;
    // The engine renames, unrecords and removes in a crash-safe order, and announces
    // the change; the table follows that announcement. A missing item gets a beep.
    deleteBackupsShowingProgress(names, bytes, window(), [](int missing) {
        for (int i = 0; i < missing; ++i)
            systemBeep();
    });
}

// ---- Status

StatusDisplay MainWindowController::currentStatus()
{
    // The health checks run only while backup is off; the access check only on a suitable disk.
    if (Settings::backupStatus.isOn() && Ashvault::backupDiskAway())
        return {tr("Status: backup is paused because the disk that holds your backups is not connected"),
                QStringLiteral("icon_status_error"), false};
    if (Settings::backupStatus.isOn())
        return {QStringLiteral("Status: automatic backup of items in your Trash is enabled and operational"),
                QStringLiteral("icon_status_ok"), false};
    if (!Ashvault::haveAPFS())
        return {QStringLiteral("Status: backup cannot be enabled because the volume holding your backups does not "
                               "have a suitable file system"),
                QStringLiteral("icon_status_error"), false};
    if (!Ashvault::hasFullDiskAccess())
        return {QStringLiteral("Status: backup cannot be enabled because Ashvault has no permission to read the "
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
        const int side = statusImage->height() > 0 ? std::min(statusImage->width(), statusImage->height()) : 32;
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
    failuresLabel->setText(count + QStringLiteral(" <a href=\"details\">") + tr("Details…") + QStringLiteral("</a>"));
    QStringList lines;
    for (const BackupFailure &failure : failures.mid(0, 20))
        lines << (shownName(failure.itemName) + QStringLiteral(": ") + failure.reason).toHtmlEscaped();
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

void MainWindowController::enableFullDiskAccessClicked(QObject *) { TrayPresenter::openFullDiskPreferences(); }
