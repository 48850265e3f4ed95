// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindowcontroller.h"

#include "backupsizecache.h"
#include "backupstablemodel.h"
#include "backupstablelayout.h"
#include "batchprogress.h"
#include "deletequestion.h"
#include "emptyingundorunner.h"
#include "folderpanel.h"
#include "itemlistline.h"
#include "openedcopies.h"
#include "restorequestions.h"
#include "restorequeue.h"
#include "shownnames.h"
#include "statusdisplay.h"
#include "traypresenter.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backupfailures.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <ashvault/engine/restoration.h>
#include <ashvault/engine/settings.h>
#include <lumakit/core/defaults.h>
#include <lumakit/foundation/bytesizes.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/namedimage.h>
#include <platform/desktopnotifications.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>
#include <platform/workspace.h>

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QItemSelection>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace {
// Notifications are posted on the main thread; one that is not arrives there all the same.
void onMainThread(QObject *context, std::function<void()> work)
{
    if (QThread::currentThread() == context->thread()) {
        work();
        return;
    }
    // The guard is tested when the queued block runs, not when it is queued: work for a context
    // destroyed in between is dropped.
    dispatch_async_main([guard = QPointer(context), work = std::move(work)] {
        if (guard)
            work();
    });
}

// Opening more than this many backups at once is asked first.
constexpr qsizetype kOpenWithoutAsking = 10;

} // namespace

// ---- MainWindowController

MainWindowController::MainWindowController(QObject *parent)
    : QObject(parent), m_sizes(new BackupSizeCache(QFile::encodeName(lw->suppURL().toLocalFile()), this)),
      m_folder(QFile::encodeName(lw->suppURL().toLocalFile()))
{
    m_model = new BackupsTableModel(m_sizes, this);
    m_model->onUnmeasuredRow = [this](int row) { m_sizes->prioritize(row); };
    m_model->rowSummary = [this](int row) { return objectValueForRow(row); };
    connect(m_sizes, &BackupSizeCache::sizesChanged, this, &MainWindowController::sizesChanged);
    connect(m_sizes, &BackupSizeCache::totalReady, this, &MainWindowController::totalReady);
    m_restores = new RestoreQueue(
        m_folder, [this] { return window(); }, this);
    // Qt calls slots in the order they were connected, so the feedback is already in place when
    // restoreFinished follows.
    connect(m_restores, &RestoreQueue::finished, this, &MainWindowController::tellRestored);
    connect(m_restores, &RestoreQueue::finished, this, &MainWindowController::restoreFinished);
    // After the event loop has ended no question is asked and nothing starts again.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_quitting = true; });
}

MainWindowController::~MainWindowController()
{
    // The observers capture this, so they have to be removed before the controller is gone.
    for (const quint64 token : std::as_const(m_observerTokens))
        notificationCenter->removeObserver(token);
}

QString MainWindowController::restorePanelMessage() { return RestoreQuestions::restorePanelMessage(); }

QString MainWindowController::deleteWithoutAskingKey() { return DeleteQuestion::withoutAskingKey(); }

QString MainWindowController::openedCopiesFolder() { return OpenedCopies::folder(); }

void MainWindowController::setCopyHookForTesting(CopyHook hook)
{
    RestoreQueue::setCopyHookForTesting(std::move(hook));
}

bool MainWindowController::isRestoring() const { return m_restores->isRestoring(); }

bool MainWindowController::stopRestore(std::chrono::milliseconds timeout) { return m_restores->stop(timeout); }

QWidget *MainWindowController::window() const
{
    return backupFolderContentsTable ? backupFolderContentsTable->window() : nullptr;
}

void MainWindowController::awakeFromNib()
{
    if (backupFolderContentsTable) {
        QTableView *table = backupFolderContentsTable;
        // A view gets a new selection model whenever a model is set on it, so the model has to be
        // in place before selectionModel() is connected below; setting one later would leave those
        // connections on the old selection.
        layOutBackupsTable(table, m_model);

        // The context menu, and the keys of its actions while the table has the focus.
        const auto addAction = [&](const char *id, const QString &title, void (MainWindowController::*run)(QObject *),
                                   const QList<QKeySequence> &keys = {}) {
            auto *action = new QAction(title, table);
            action->setObjectName(QString::fromLatin1(id));
            action->setShortcuts(keys);
            // With the wider default context, Return and Delete typed in the search field could
            // trigger these actions instead of reaching the field.
            action->setShortcutContext(Qt::WidgetShortcut);
            connect(action, &QAction::triggered, this, [this, run] { (this->*run)(nullptr); });
            table->addAction(action);
            // Separators are not added to m_actions, which updateSelectionButtons() enables and
            // disables as a whole.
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

        // A selection model that is reset with its model clears itself without emitting
        // selectionChanged. The buttons therefore follow modelReset as well, or they would stay
        // enabled with nothing selected.
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &MainWindowController::updateSelectionButtons);
        connect(m_model, &QAbstractItemModel::modelReset, this, &MainWindowController::updateSelectionButtons);
        connect(m_model, &QAbstractItemModel::modelReset, this, &MainWindowController::updateEmptyState);
        connect(m_model, &QAbstractItemModel::modelReset, this, &MainWindowController::updateTotalsLine);
    }
    if (searchField) {
        // Only rows still shown are selected again. With A and B selected and a filter that hides
        // B, just A stays selected, and clearing the filter does not bring B back into the
        // selection.
        connect(searchField, &QLineEdit::textChanged, this,
                [this](const QString &text) { resetKeepingSelection([this, text] { m_model->setFilterText(text); }); });
        // Return in the search field goes on to what it found.
        connect(searchField, &QLineEdit::returnPressed, this, [this] {
            QTableView *table = backupFolderContentsTable;
            if (!table || m_model->rowCount() == 0)
                return;
            // An existing selection is left alone. Otherwise the first match is selected, so that
            // a second Return, now in the table, triggers Restore on it.
            if (!table->selectionModel()->hasSelection())
                table->selectRow(0);
            table->setFocus(Qt::OtherFocusReason);
        });
    }
    if (statusButton)
        connect(statusButton, &QAbstractButton::clicked, this, [this] { changeStatus(statusButton); });
    if (enableFullDiskButton)
        connect(enableFullDiskButton, &QAbstractButton::clicked, this, [this] { enableFullDiskAccessClicked(); });
    // Both lines have to exist before refreshStatusDisplay() runs below, since that call fills
    // them for the first time.
    m_failuresLine =
        new ItemListLine(failuresLabel, &BackupFailures::current,
                         {[](int n) { return tr("%n item(s) in the Trash could not be backed up.", nullptr, n); },
                          tr("These items in the Trash could not be backed up:")},
                         this);
    m_skippedLine =
        new ItemListLine(skippedLabel, &BackupFailures::skipped,
                         {[](int n) { return tr("%n item(s) were not backed up by your settings.", nullptr, n); },
                          tr("These items in the Trash were not backed up by your settings:")},
                         this);
    // The paths are read at the click, so the link shows the files of the latest feedback.
    if (feedbackLabel)
        connect(feedbackLabel, &QLabel::linkActivated, this, [this] { workspace->showItems(m_feedbackPaths); });
    // An undo started from the tray or a notification is told here too: a desktop without
    // a notification server would show nothing else.
    connect(&EmptyingUndoRunner::instance(), &EmptyingUndoRunner::finished, this,
            [this](const QString &summary) { showFeedback(summary, {}); });

    // Nothing has announced a change yet, so each display is filled once by hand; from then on the
    // observers and signals keep them up to date.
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
    // The names and their count appear at once, while measuring goes on in the background: the
    // line first reads "12 backup(s)" and gains the total size when totalReady() replaces the
    // text.
    const QStringList names = BackupRecords::backups();
    setNames(names);
    m_totalsText = tr("%n backup(s)", nullptr, int(names.size()));
    // A model reset inside setNames() updates the line while m_totalsText still holds the old
    // count, so it is written again here.
    updateTotalsLine();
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
    // Names are remembered and not rows, because the same row can hold another backup after the
    // reset.
    const QStringList selected = selectedNames();
    const int scrolled = table ? table->verticalScrollBar()->value() : 0;

    // The selection and the scroll position have to be read before this call, as a model reset
    // clears the one and may move the other.
    reset();

    if (!table)
        return;
    // The list stays where the user scrolled it, and what was selected stays selected
    // where it is still shown.
    const auto keepScrolled = qScopeGuard([table, scrolled] { table->verticalScrollBar()->setValue(scrolled); });
    // The guard above runs on this return too. Further down it runs after the selection has been
    // restored, so the scroll position is the last thing set.
    if (selected.isEmpty())
        return;
    const QSet<QString> wanted(selected.cbegin(), selected.cend());
    QItemSelection selection;
    const int rows = m_model->rowCount();
    int runStart = -1;
    // Neighbouring rows are joined into one range, and the loop goes one step past the last row to
    // close a run that reaches the end. With 8 rows and 2, 3, 4 and 7 wanted, row 5 closes the
    // range 2 to 4 and the extra step at row 8 closes 7 to 7.
    for (int row = 0; row <= rows; ++row) {
        const bool in = row < rows && wanted.contains(m_model->recordAt(row));
        if (in && runStart < 0)
            runStart = row;
        if (!in && runStart >= 0) {
            selection.select(m_model->index(runStart, 0), m_model->index(row - 1, 0));
            runStart = -1;
        }
    }
    // All ranges go in with one call, so selectionChanged, and the recount of sizes behind it,
    // does not run once per range. Rows widens the ranges from column 0 to the whole row.
    if (!selection.isEmpty())
        table->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString MainWindowController::objectValueForRow(int row) const
{
    // This row counts in m_names, the full list, and not in the table, whose rows a filter can
    // shift. An index outside the list gives an empty text.
    if (row < 0 || row >= m_names.size())
        return {};
    const QString &name = m_names.at(row);
    QString shown = shownName(name);
    // This mark is added first, so whatever follows is put behind it: an incomplete backup that
    // has been measured reads as its name, "(incomplete)" and then the size in brackets.
    if (BackupRecords::isIncomplete(name))
        shown = tr("%1 (incomplete)").arg(shown);
    const std::optional<BackupSize> size = m_sizes->size(row);
    // No size yet is not the same as a missing backup: the name is shown without a mark, and the
    // row is moved forward in the measuring queue.
    if (!size) {
        m_sizes->prioritize(row);
        return shown;
    }
    // A backup that cannot be found is called defunct only while the backup disk is there; with
    // the disk away the files may well still exist on it.
    if (!size->exists)
        return Ashvault::backupDiskAway() ? tr("%1 (disk not connected)").arg(shown)
                                          : makeString(QStringLiteral("%@ !___ DEFUNCT BACKUP ___!"), shown);
    return makeString(QStringLiteral("%@ [%@]"), shown, formattedByteSize(qint64(size->bytes)));
}

bool MainWindowController::isRowMeasured(int row) const { return m_sizes->size(row).has_value(); }

bool MainWindowController::isMeasuring() const { return m_sizes->isBusy(); }

void MainWindowController::sizesChanged(int first, int last)
{
    // A range that does not fit the present names is not passed on to the model: with five names
    // the last valid index is 4, so a range ending at 5 is dropped. The selection line is worked
    // out again in either case.
    if (last >= 0 && first <= last && last < m_names.size())
        m_model->sizesChanged(first, last);
    updateSelectionLine();
}

void MainWindowController::totalReady(qsizetype count, quint64 bytes)
{
    m_totalsText = tr("%n backup(s) for a total size of %1", nullptr, int(count)).arg(formattedByteSize(qint64(bytes)));
    updateTotalsLine();
}

void MainWindowController::updateTotalsLine()
{
    // m_totalsText is kept while a filter is set, so the total returns once the search is cleared.
    // With 3 of 40 backups matching, the line reads "3 of 40 backups".
    if (!backupFolderContentStatusLabel)
        return;
    // While a search narrows the list, the line says how many of all it shows.
    backupFolderContentStatusLabel->setText(
        m_model->filterText().isEmpty()
            ? m_totalsText
            : tr("%1 of %n backups", nullptr, int(m_names.size())).arg(m_model->rowCount()));
}

QStringList MainWindowController::selectedNames() const
{
    QStringList names;
    if (!backupFolderContentsTable || !backupFolderContentsTable->selectionModel())
        return names;
    // The selection model gives rows in no promised order. Sorting them makes restores, openings
    // and messages follow the order of the table.
    QList<int> rows;
    for (const QModelIndex &index : backupFolderContentsTable->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    // recordAt() turns the table row into a name, and a row without one is left out, so the
    // callers can count on every name being filled.
    for (const int row : std::as_const(rows))
        if (const QString name = m_model->recordAt(row); !name.isEmpty())
            names << name;
    return names;
}

void MainWindowController::updateSelectionButtons()
{
    const bool any = backupFolderContentsTable && backupFolderContentsTable->selectionModel() &&
                     backupFolderContentsTable->selectionModel()->hasSelection();
    // The buttons are optional, so each pointer is tested before it is used.
    for (QAbstractButton *button : {restoreButton.data(), restoreToButton.data(), deleteButton.data()})
        if (button)
            button->setEnabled(any);
    for (QAction *action : std::as_const(m_actions))
        action->setEnabled(any);
    // This is also how the line follows a new selection; sizesChanged() covers sizes that arrive
    // while the selection stays the same.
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
        // The size cache counts in the full list and the table in the filtered one, so the row is
        // translated first: under a filter, table row 0 may be record 7.
        const std::optional<BackupSize> size = m_sizes->size(m_model->recordIndex(index.row()));
        // An unmeasured backup makes the sum provisional, while one that no longer exists adds
        // nothing and is not waited for. Three selected backups, of which one is measured, one
        // gone and one pending, show the size of the first and "still measuring".
        if (!size)
            measuring = true;
        else if (size->exists)
            bytes += size->bytes;
    }
    const QString size = formattedByteSize(qint64(bytes));
    selectionLabel->setText(measuring
                                ? tr("%n backup(s) selected, %1 (still measuring)", nullptr, int(rows.size())).arg(size)
                                : tr("%n backup(s) selected, %1", nullptr, int(rows.size())).arg(size));
}

void MainWindowController::updateEmptyState()
{
    if (!emptyLabel)
        return;
    // The rows of the model are what the filter lets through, while m_names holds all backups. No
    // rows but some names therefore means that the search found nothing, and no names at all means
    // that there are no backups.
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
    // All questions are asked before the first job is made, so cancelling one leaves the disk as
    // it was. The names are taken once, here, and a list that changes behind a dialog does not
    // alter them.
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
        // This sorts the names into three groups: no known location, a location where something
        // already stands, and a free location. The last group is in neither list and is restored
        // in place without a question.
        const std::optional<QByteArray> location = Restoration::originalLocation(name);
        if (!location)
            unknown << name;
        else if (statItem(*location))
            taken << name;
    }
    // Each dialog runs an event loop in which this controller can be destroyed or the application
    // can start to quit. After every one self is tested first, because m_quitting is a member and
    // cannot be read once the object is gone.
    const QPointer<MainWindowController> self(this);
    bool keepBoth = false;
    QSet<QString> toFolder;
    if (!taken.isEmpty()) {
        const RestoreQuestions::KeepBothAnswer answer = RestoreQuestions::askKeepBoth(m_folder, taken);
        if (!self || m_quitting)
            return;
        // keepBoth goes to every job restored in place, also to those whose location was free when
        // it was looked at. Choosing a folder moves only the taken ones there.
        if (answer == RestoreQuestions::KeepBothAnswer::KeepBoth)
            keepBoth = true;
        else if (answer == RestoreQuestions::KeepBothAnswer::ChooseFolder)
            toFolder.unite(QSet<QString>(taken.cbegin(), taken.cend()));
        else
            return;
    }
    if (!unknown.isEmpty()) {
        // Declining leaves out just the backups without a location. With five selected and two
        // unknown the other three are still restored; with all five unknown nothing is left and
        // the restore ends.
        const bool others = unknown.size() < names.size();
        const bool intoFolder = RestoreQuestions::askRestoreUnknown(unknown, others);
        if (!self || m_quitting)
            return;
        if (intoFolder)
            toFolder.unite(QSet<QString>(unknown.cbegin(), unknown.cend()));
        else if (!others)
            return;
    }
    std::optional<ChosenFolder> chosen;
    if (!toFolder.isEmpty()) {
        QStringList intoFolder;
        // A QSet has no order, so the list is built by going through names again, which keeps the
        // order of the table.
        for (const QString &name : names)
            if (toFolder.contains(name))
                intoFolder << name;
        chosen = chooseRestoreFolder(intoFolder);
        // m_quitting needs no test here: chooseRestoreFolder() returns nothing once the
        // application is quitting.
        if (!self || !chosen)
            return;
    }
    QList<RestoreQueue::Job> jobs;
    const QSet<QString> skipped(unknown.cbegin(), unknown.cend());
    // The folder has to be tested first. An unknown backup the user agreed to put in a folder is
    // in both toFolder and skipped, and the other order would drop it. chosen has a value whenever
    // toFolder is not empty, since the function has returned otherwise.
    for (const QString &name : names) {
        if (toFolder.contains(name))
            jobs << RestoreQueue::Job{name, RestoreQueue::Job::Kind::IntoFolder, chosen->folder, chosen->keepBoth};
        else if (!skipped.contains(name))
            jobs << RestoreQueue::Job{name, RestoreQueue::Job::Kind::InPlace, {}, keepBoth};
    }
    m_restores->start(jobs);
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
    const std::optional<ChosenFolder> chosen = chooseRestoreFolder(names);
    // self covers a controller destroyed behind the panel; an empty result means that the user
    // cancelled or the application is quitting.
    if (!self || !chosen)
        return;
    QList<RestoreQueue::Job> jobs;
    for (const QString &name : names)
        jobs << RestoreQueue::Job{name, RestoreQueue::Job::Kind::IntoFolder, chosen->folder, chosen->keepBoth};
    m_restores->start(jobs);
}

std::optional<MainWindowController::ChosenFolder> MainWindowController::chooseRestoreFolder(const QStringList &names)
{
    const QPointer<MainWindowController> self(this);
    // Each round asks for a folder and then looks for names already taken in it. Any answer other
    // than keeping both or cancelling opens the panel again, so the loop ends only with a usable
    // folder or with nothing.
    for (;;) {
        const QString chosen = FolderPanel::chooseFolder(RestoreQuestions::restorePanelMessage(), tr("Restore"),
                                                         StandardFolders::home(), window());
        // A null path is a cancelled panel. self comes first, as the other tests and the code
        // below use members.
        if (!self || chosen.isNull() || m_quitting)
            return std::nullopt;
        const QByteArray folder = QFile::encodeName(chosen);
        // What is in the way there is asked about now; the copies never replace what
        // appears later either.
        QStringList taken;
        for (const QString &name : names)
            if (statItem(RestoreQuestions::targetOf(name, folder)))
                taken << name;
        // Nothing is in the way, so there is no question and keepBoth stays false.
        if (taken.isEmpty())
            return ChosenFolder{folder, false};
        const RestoreQuestions::KeepBothAnswer answer = RestoreQuestions::askKeepBoth(m_folder, taken, folder);
        if (!self || m_quitting || answer == RestoreQuestions::KeepBothAnswer::Cancel)
            return std::nullopt;
        if (answer == RestoreQuestions::KeepBothAnswer::KeepBoth)
            return ChosenFolder{folder, true};
    }
}

void MainWindowController::putBackBackups(QObject *)
{
    const QStringList names = selectedNames();
    // One restore runs at a time for the user: while one is going on, this beeps just as it does
    // for an empty selection.
    if (names.isEmpty() || isRestoring()) {
        systemBeep();
        return;
    }
    putBack(names);
}

void MainWindowController::restore(const QStringList &names, const QString &folder)
{
    // The caller has already settled the folder, so no panel opens and no question is asked. The
    // path is encoded to the bytes the file system uses, as in chooseRestoreFolder().
    QList<RestoreQueue::Job> jobs;
    for (const QString &name : names)
        jobs << RestoreQueue::Job{name, RestoreQueue::Job::Kind::IntoFolder, QFile::encodeName(folder), false};
    m_restores->start(jobs);
}

void MainWindowController::restoreInPlace(const QStringList &names, bool keepBoth)
{
    // The jobs carry no folder because each backup goes to its own original location; the caller
    // decides on keepBoth beforehand.
    QList<RestoreQueue::Job> jobs;
    for (const QString &name : names)
        jobs << RestoreQueue::Job{name, RestoreQueue::Job::Kind::InPlace, {}, keepBoth};
    m_restores->start(jobs);
}

void MainWindowController::putBack(const QStringList &names)
{
    QList<RestoreQueue::Job> jobs;
    for (const QString &name : names)
        jobs << RestoreQueue::Job{name, RestoreQueue::Job::Kind::PutBack, {}, false};
    m_restores->start(jobs);
}

void MainWindowController::tellRestored()
{
    const RestoreQueue::Report &report = m_restores->lastReport();
    // A run that restored nothing leaves the previous feedback standing and sends no notification.
    if (report.paths.isEmpty() || m_quitting)
        return;
    const QString summary = report.summary();
    showFeedback(summary, report.paths);
    if (Settings::desktopNotifications.isOn()) {
        // The button holds its own copy of the paths, since it may be pressed after a later
        // restore has replaced the last report.
        DesktopNotifications::show(summary, report.names(),
                                   {{tr("Show in Folder"), [paths = report.paths] { workspace->showItems(paths); }}});
    }
}

void MainWindowController::showFeedback(const QString &summary, const QList<QByteArray> &paths)
{
    // The paths are replaced along with the text, also by an empty list, so the link can never
    // show the files of an earlier restore.
    m_feedbackPaths = paths;
    if (!feedbackLabel)
        return;
    // The label reads its text as rich text because of the link, so the summary is escaped before
    // the markup is added.
    QString text = summary.toHtmlEscaped() + QLatin1Char('.');
    if (!paths.isEmpty())
        text += QStringLiteral(" <a href=\"show\">") + tr("Show in Folder") + QStringLiteral("</a>");
    feedbackLabel->setText(text);
    feedbackLabel->show();
}

void MainWindowController::followPasses(Ashvault *engine)
{
    // The lambda is copied into both connections, which outlive this call. Having this as their
    // context object ends them with the controller, so the captured pointer is not used after it.
    const auto shown = [this](bool running) {
        if (passBar)
            passBar->setVisible(running);
        if (passLabel) {
            passLabel->setText(running ? tr("Backing up items from the Trash…") : QString());
            passLabel->setVisible(running);
        }
    };
    connect(engine, &Ashvault::passStarted, this, [shown] { shown(true); });
    connect(engine, &Ashvault::passEnded, this, [shown] { shown(false); });
    // A pass may have started before the connections were made, and its passStarted will not come
    // again, so the present state is shown once here.
    shown(engine->backupsRunning());
}

// ---- Open

void MainWindowController::openBackups(QObject *)
{
    const QStringList names = selectedNames();
    if (names.isEmpty()) {
        systemBeep();
        return;
    }
    // Ten backups open straight away, eleven are asked about first.
    if (names.size() > kOpenWithoutAsking) {
        const QPointer<MainWindowController> self(this);
        const int answer = alert_apptitled(
            tr("Open %n backups, each with its application?", nullptr, int(names.size())), tr("Open"), tr("Cancel"));
        // The alert can outlast the controller, so self is tested before open() is called on it.
        if (!self || answer != AlertFirstButton)
            return;
    }
    open(names);
}

void MainWindowController::open(const QStringList &names)
{
    // Copies are made in the background; the applications get them on the main thread.
    dispatch_async_back([self = QPointer(this), folder = m_folder, names] {
        // The background block works on its own copies of the folder and the names and touches no
        // member. self is looked at only back on the main thread, where the controller lives.
        const OpenedCopies::Made made = OpenedCopies::make(folder, names);
        dispatch_async_main([self, made] {
            if (!self || self->m_quitting)
                return;
            for (const QString &path : made.paths)
                workspace->openFile(path);
            // Failures are told after the copies that did succeed have been opened, so one bad
            // backup does not hold up the others.
            if (!made.failures.isEmpty())
                alert_outputtext(tr("These backups could not be opened:"), {tr("OK")},
                                 made.failures.join(QLatin1Char('\n')));
        });
    });
}

void MainWindowController::showBackupsInFolder(QObject *)
{
    // The file manager shows the backup folder with the selected backups picked out.
    QList<QByteArray> paths;
    // A backup without a path is passed over. If none is left, or nothing was selected, the folder
    // itself is opened below.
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
    // A deletion is always asked: it cannot be undone. The question names the size: measured in the background, asked
    // on the main thread.
    dispatch_async_back([self = QPointer(this), folder = m_folder, names] {
        // Measuring can take long for large folders, so it stays off the main thread. The names
        // were taken before it began, and the question and the deletion both concern exactly
        // those, whatever is selected by then.
        const quint64 bytes = BackupRecords::measuredBytes(folder, names);
        dispatch_async_main([self, names, bytes] {
            if (self)
                self->confirmDelete(names, bytes);
        });
    });
}

void MainWindowController::confirmDelete(const QStringList &names, quint64 bytes)
{
    // The measuring may finish after the event loop has ended, when no question can be asked any
    // more; the names are then left undeleted.
    if (m_quitting)
        return;
    if (!DeleteQuestion::ask(names, bytes))
        return;
    // The engine renames, unrecords and removes in a crash-safe order, and announces
    // the change; the table follows that announcement. A missing item gets a beep.
    deleteBackupsShowingProgress(names, bytes, window(), [](int missing) {
        // One beep for each missing item, none for zero. The callback captures nothing, so it does
        // not depend on the controller still being there when the deletion ends.
        for (int i = 0; i < missing; ++i)
            systemBeep();
    });
}

// ---- Status

void MainWindowController::refreshStatusDisplay(QObject *)
{
    // setChecked() does not emit clicked(), so showing the setting here does not lead back into
    // changeStatus() and write it again.
    const bool on = Settings::backupStatus.isOn();
    if (statusButton)
        statusButton->setChecked(on);
    // The button is hidden first and shown again below only if the status asks for it, so it does
    // not linger after access has been granted.
    if (enableFullDiskButton)
        enableFullDiskButton->hide();

    const StatusDisplay status = StatusDisplay::current();
    m_statusImageName = status.imageName;
    if (statusLabel)
        statusLabel->setText(status.sentence);
    if (statusImage) {
        // The icon is a square that fits the shorter side: a label of 48 by 24 gets 24. Before the
        // label has a height, 32 is used. The device pixel ratio keeps the image sharp on scaled
        // screens.
        const int side = statusImage->height() > 0 ? std::min(statusImage->width(), statusImage->height()) : 32;
        statusImage->setPixmap(
            namedImage(m_statusImageName).pixmap(QSize(side, side), statusImage->devicePixelRatioF()));
    }
    if (enableFullDiskButton && status.showAccessButton)
        enableFullDiskButton->show();
    // The two lines are created in awakeFromNib(), so a refresh that comes earlier has to pass
    // them over.
    if (m_failuresLine)
        m_failuresLine->refresh();
    if (m_skippedLine)
        m_skippedLine->refresh();
}

void MainWindowController::changeStatus(QObject *sender)
{
    // A null sender, or one that is not a button, gives null here, and the window's own switch is
    // read instead.
    const auto *button = qobject_cast<QAbstractButton *>(sender);
    if (!button)
        button = statusButton;
    if (!button)
        return;
    // The new value has to be stored before the status is refreshed, or the refresh would still
    // work with the old one.
    Settings::backupStatus.set(button->isChecked());
    // A failing health check writes 0 back; its notification turns the switch off again.
    Ashvault::refreshStatus();
}

void MainWindowController::enableFullDiskAccessClicked(QObject *) { TrayPresenter::openFullDiskPreferences(); }
