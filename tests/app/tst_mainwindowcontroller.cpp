// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The backups page driven as a user would: the table with its sort, search and totals,
// restore in place and through the folder panel with their questions, put back, open,
// delete, and the status area with its switch.
#include "testmain.h"
#include "widgetsupport.h"

#include "ashvault/enginefixture.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/app/backupspage.h>
#include <ashvault/app/backupstablemodel.h>
#include <ashvault/app/mainwindowcontroller.h>
#include <ashvault/app/switchbutton.h>
#include <ashvault/app/windowlayouts.h>
#include <ashvault/engine/backupfailures.h>
#include <ashvault/engine/restoration.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/services/interfacefiles.h>
#include <lumakit/widgets/alert.h>
#include <platform/workspace.h>

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QToolBar>
#include <QTimer>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

namespace {
// The four fixture records that init() appends in this order, so rows 0 to 3 of the unsorted table
// are this file, the folder, the name that is not UTF-8 and the record without an item. Cases
// address them by those row numbers, and the date prefixes rise in the same order.
const QByteArray kReport = "2021-03-07_09.05.02__Report.pdf";
const QByteArray kFolder = "2021-03-08_10.00.00__Photos";
// The hex escape ends at the dot because a dot is no hex digit. A letter from a to f or a digit
// right after \xE9 would be read as part of the escape.
const QByteArray kLatin1 = "2021-03-09_11.00.00__caf\xE9.txt"; // not UTF-8
const QByteArray kGone = "2021-03-10_12.00.00__Gone.txt";

// The sizes in the expected texts follow from this unit: 1 MiB for the report plus 1.5 MiB for the
// folder, with 12 bytes that vanish in the rounding, give the "2.5 MiB" of the totals line.
constexpr qint64 kMiB = 1048576;

// Closes any modal dialog still open after the test's bounded time, so a dialog
// that was not answered fails the test instead of hanging it.
class ModalWatchdog final
{
public:
    // The default is longer than the 10 s limit of a single wait in these cases, so one such wait
    // started together with the watchdog runs out first and reports its own failure.
    explicit ModalWatchdog(int milliseconds = 15000)
    {
        // It fires once. A dialog that opens after that moment is no longer closed by this object.
        m_timer.setSingleShot(true);
        // The timer is also the context object of the connection, so the lambda cannot run once
        // the watchdog has left its scope. It needs a running event loop, which a modal dialog's
        // own loop provides while the test function is blocked in it.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [] {
            // A progress sheet goes when its work ends, not when asked to close.
            while (QWidget *modal = QApplication::activeModalWidget()) {
                // Leaving the loop here also leaves alone whatever modal window lies beneath the
                // sheet.
                if (modal->objectName() == QLatin1String("ProgressSheet"))
                    break;
                qWarning("closing an unanswered dialog: %s", qPrintable(modal->windowTitle()));
                modal->close();
                // A dialog can refuse close(), as a QMessageBox without an escape button does. It
                // would then stay the active modal widget and the loop would meet it again, so
                // reject() ends it directly.
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
            }
        });
        // The time counts from construction, so the object is declared at the top of a case,
        // before the first click that can open a dialog. Leaving the case destroys the timer and
        // with it the pending timeout.
        m_timer.start(milliseconds);
    }

private:
    QTimer m_timer;
};

// A folder to restore into, removed byte-exactly afterwards (names need not be UTF-8).
class RestoreFolder final
{
public:
    // QTemporaryDir's own removal goes through QString paths, which cannot stand for a name such
    // as "caf\xE9.txt". It is switched off, and the destructor removes the tree through its byte
    // path instead.
    RestoreFolder() { m_dir.setAutoRemove(false); }
    ~RestoreFolder() { removeItem(bytes()); }
    QString path() const { return m_dir.path(); }
    QByteArray bytes() const { return QFile::encodeName(m_dir.path()); }

private:
    // The folder lies in the home, so the page shows it as "~/restore-…", which
    // aRestoreSaysWhatWentWhereAndAPassIsShown() expects.
    QTemporaryDir m_dir{QDir::homePath() + "/restore-XXXXXX"};
};
} // namespace

// init() gives every case the same four records and a new window, and cleanup() takes the window
// away again. The cases mostly act through the page's widgets, queue the answers before the click
// that raises a dialog, and then wait, because sizes, dates, copies and deletions are finished in
// the background while the event loop runs.
class TestMainWindowController final : public QObject
{
    Q_OBJECT

private:
    // Owned here: cleanup() deletes it. A case that deletes the window itself must set this to
    // null, otherwise cleanup() would delete it a second time.
    QMainWindow *m_window = nullptr;
    // The controller and the page are found as children of the window and are gone with it, so
    // neither pointer may be used after the window is deleted.
    MainWindowController *m_controller = nullptr;
    BackupsPage *m_page = nullptr;
    QObject m_owner; // not an AppDelegate: the layout only builds the window

    // Records hold names as QString while the files are addressed by bytes. Expected records are
    // built with this same conversion, so the name that is not UTF-8 compares equal too.
    static QString record(const QByteArray &name) { return nameFromBytes(name); }

    // Makes the item and then its record, without telling the window. init() can therefore use it
    // before a window exists; a case that calls it later has to call refreshBackupDisplay() or
    // post kBackupsChangedKey before it looks at the table.
    static void addBackup(const QByteArray &name, qint64 size)
    {
        EngineFixture::makeSparse(EngineFixture::backups() + '/' + name, size);
        BackupRecords::append(record(name), QDateTime::currentDateTimeUtc());
    }

    void openWindow()
    {
        m_window = qobject_cast<QMainWindow *>(loadInterfaceFile(QStringLiteral("MainWindow"), &m_owner));
        QVERIFY(m_window);
        m_controller = m_window->findChild<MainWindowController *>();
        m_page = m_window->findChild<BackupsPage *>();
        QVERIFY(m_controller && m_page);
        m_window->show();
        // Sizes are measured in the background. Waiting here lets a case read row texts and totals
        // right away instead of meeting a half measured list.
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isMeasuring(), 10000);
    }

    // Each backup's line, in the records' order.
    QStringList rowTexts() const
    {
        QStringList texts;
        for (int row = 0; row < m_controller->numberOfRowsInTableView(); ++row)
            texts << m_controller->objectValueForRow(row);
        return texts;
    }

    // The records as the view shows them, top to bottom.
    QStringList shownRecords() const
    {
        QStringList names;
        for (int row = 0; row < m_controller->model()->rowCount(); ++row)
            names << m_controller->model()->recordAt(row);
        return names;
    }

    // Looks up by object name, so the visible text of an action may change without touching the
    // cases. The result is null for an unknown name, and the callers trigger it directly, so the
    // name they pass has to exist.
    QAction *tableAction(const QString &name) const
    {
        for (QAction *action : m_controller->tableActions())
            if (action->objectName() == name)
                return action;
        return nullptr;
    }

    // Kept as bytes so that it can be joined with item names that are not valid UTF-8.
    static QByteArray home() { return QFile::encodeName(QDir::homePath()); }

    // Where the fixture's items were trashed from (the folder one has none), with
    // deletion dates and backup dates that sort differently from the records' order.
    void giveOrigins()
    {
        // The trailing Z makes these UTC times, so their order and values do not depend on the
        // time zone of the machine.
        const auto utc = [](const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); };
        // By deletion date the ascending order becomes Gone (June 2020), Photos (January 2021),
        // Report (May 2021) and last the Latin-1 file, which has no origin and counts with its
        // backup date of January 2022. The records' order is Report, Photos, Latin-1, Gone, so a
        // sort that did nothing would be noticed.
        BackupRecords::setOrigin(record(kReport), {home() + "/Documents/Report.pdf", utc("2021-05-01T10:00:00Z")});
        BackupRecords::setOrigin(record(kFolder), {home() + "/Pictures/Photos", utc("2021-01-01T10:00:00Z")});
        BackupRecords::setOrigin(record(kGone), {home() + "/Desktop/Gone.txt", utc("2020-06-01T10:00:00Z")});
        // insert() replaces the date that init() stored when it appended this record. The list of
        // names stays as it is.
        BackupRecords::update(
            [&](QStringList &, QVariantMap &dates) { dates.insert(record(kLatin1), utc("2022-01-01T10:00:00Z")); });
        m_controller->refreshBackupDisplay();
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isMeasuring(), 10000);
    }

    void showBackupsPage()
    {
        // The page has to be the current one and its window active. Otherwise hasFocus() and
        // isVisible() stay false and window shortcuts such as Ctrl+F are not delivered.
        m_window->findChild<QStackedWidget *>()->setCurrentWidget(m_page);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // The numbers are rows of the view as it stands now, not positions in the records. Both agree
    // while the table is unsorted and unfiltered, which is how init() leaves it for all cases but
    // one.
    void selectRows(const QList<int> &rows)
    {
        QTableView *table = m_page->table;
        table->clearSelection();
        // Select without Clear adds to what is selected, so several rows can be built up, and Rows
        // extends the selection from column 0 over the whole row. The current index is not moved
        // by this; a case that needs it sets it itself.
        for (const int row : rows)
            table->selectionModel()->select(m_controller->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Searches the window by object name and gives null once the window is deleted. A sheet can
    // exist before it is on the screen, so callers that need it shown test isVisible() as well.
    QDialog *progressSheet() const
    {
        return m_window ? m_window->findChild<QDialog *>(QStringLiteral("ProgressSheet")) : nullptr;
    }

    // The wait keeps the event loop turning, which lets queued results and questions reach the
    // controller. It returns at once when no restore is running.
    void waitForRestore() { QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isRestoring(), 10000); }

    // Answers the folder panel with `folder` (and what follows with `answers`).
    static std::unique_ptr<ModalAnswerer> answerPanel(const QString &folder, const QStringList &answers)
    {
        // The folder is put only into a file dialog; other dialogs that follow just get their
        // answer. It is captured by value because the lambda outlives this call, and the caller
        // keeps the returned object for as long as dialogs may come.
        auto answerer = std::make_unique<ModalAnswerer>(answers);
        answerer->beforeAnswer = [folder](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal))
                dialog->setDirectory(folder);
        };
        return answerer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        EngineFixture::setUpProcess();
        registerWindowInterfaces();
    }

    // The records and items are in place before openWindow(), so the window's first measuring
    // already covers them and no refresh is needed here.
    void init()
    {
        EngineFixture::reset();
        // Automatic backup starts switched off. switchWritesStatusAndRefreshes() counts on it: its
        // first click has to turn the status from 0 to 1.
        setDefaultInt(kBackupStatusKey, 0);
        addBackup(kReport, kMiB); // 1.0 MiB
        // The folder is made by hand because the fixture helper makes files. Its two files of 1
        // MiB and 0.5 MiB give the 1.5 MiB expected for the row, so a folder's size has to be
        // summed over its contents.
        QVERIFY(mkdir((EngineFixture::backups() + '/' + kFolder).constData(), 0755) == 0);
        EngineFixture::makeSparse(EngineFixture::backups() + '/' + kFolder + "/a.jpg", kMiB);
        EngineFixture::makeSparse(EngineFixture::backups() + '/' + kFolder + "/b.jpg", kMiB / 2);
        BackupRecords::append(record(kFolder), QDateTime::currentDateTimeUtc()); // 1.5 MiB
        // The text is 12 bytes long, which the row shows as "[12 bytes]". It also serves to
        // recognise the file's contents after a restore.
        EngineFixture::writeFile(EngineFixture::backups() + '/' + kLatin1, "latin-1 name");
        BackupRecords::append(record(kLatin1), QDateTime::currentDateTimeUtc());
        BackupRecords::append(record(kGone), QDateTime::currentDateTimeUtc()); // no item
        openWindow();
        // The window opens newest first (windowOpensLikeTheDesktopsTrash); the cases
        // below address rows in the records' order, oldest first.
        if (QTest::currentTestFunction() != QByteArray("windowOpensLikeTheDesktopsTrash"))
            m_page->table->sortByColumn(-1, Qt::AscendingOrder);
    }

    // Runs after a failed case as well. Deleting a null window does nothing, so cases that closed
    // it themselves need no special path here.
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        // The openers set by the cases refer to local variables of the test function. The empty
        // opener removes such a function before a later case could call it.
        workspace->setOpener({});
    }

    void rowsOldestFirstWithSizesAndDefunct()
    {
        const QString latin1Shown = displayName(record(kLatin1));
        QCOMPARE(rowTexts(), (QStringList{
                                 "2021-03-07_09.05.02__Report.pdf [1.0 MiB]",
                                 "2021-03-08_10.00.00__Photos [1.5 MiB]",
                                 latin1Shown + " [12 bytes]",
                                 "2021-03-10_12.00.00__Gone.txt !___ DEFUNCT BACKUP ___!",
                             }));
        // Makes sure that the expected text itself holds the replacement character. Without this,
        // the comparison above would also pass if displayName() dropped the bad byte without a
        // trace.
        QVERIFY(latin1Shown.contains(QChar(0xFFFD)));
        // Rows just past the end and before the start give an empty text instead of reading
        // outside the list.
        QCOMPARE(m_controller->objectValueForRow(4), QString());
        QCOMPARE(m_controller->objectValueForRow(-1), QString());
    }

    void recordThatIsNoFileNameIsDefunctAndNeverTouched()
    {
        // Outside input: a record that would leave the backup folder is listed, never followed.
        BackupRecords::append(QStringLiteral("../escape"), QDateTime::currentDateTimeUtc());
        m_controller->refreshBackupDisplay();
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isMeasuring(), 10000);
        QCOMPARE(rowTexts().last(), QStringLiteral("../escape !___ DEFUNCT BACKUP ___!"));
    }

    void totalsLineFromCountToCountAndSize()
    {
        // The refresh starts the sum anew. The next check runs before the event loop does, so no
        // result from the background can have arrived and the label must show the count alone. The
        // backup without an item is counted too, hence 4.
        m_controller->refreshBackupDisplay();
        // The count at once; the size once the background sum is in.
        QCOMPARE(m_page->totalsLabel->text(), QStringLiteral("4 backups"));
        QTRY_COMPARE_WITH_TIMEOUT(m_page->totalsLabel->text(), QStringLiteral("4 backups for a total size of 2.5 MiB"),
                                  10000);
    }

    void followsBackupsChanged()
    {
        addBackup("2021-03-11_08.00.00__New.txt", 2 * kMiB);
        notificationCenter->post(kBackupsChangedKey);
        // Checked without waiting: the list has to be updated by the time post() returns. Only the
        // size and the total may come later, with 2.5 MiB and the new 2.0 MiB making 4.5 MiB.
        QCOMPARE(m_controller->model()->rowCount(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts().last(), QStringLiteral("2021-03-11_08.00.00__New.txt [2.0 MiB]"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->totalsLabel->text(), QStringLiteral("5 backups for a total size of 4.5 MiB"),
                                  10000);
    }

    void listKeepsItsPlaceAndSelectionWhenTheRecordsChange()
    {
        // The 300 records go in with one update and have no items behind them. They only serve to
        // make the table long enough to scroll.
        BackupRecords::update([](QStringList &names, QVariantMap &dates) {
            for (int i = 0; i < 300; ++i) {
                const QString name = QStringLiteral("2021-04-01_00.00.00__item%1").arg(i, 3, 10, QLatin1Char('0'));
                names << name;
                dates.insert(name, QDateTime::currentDateTimeUtc());
            }
        });
        notificationCenter->post(kBackupsChangedKey);
        m_window->findChild<QStackedWidget *>()->setCurrentWidget(m_page);
        QScrollBar *bar = m_page->table->verticalScrollBar();
        // The range is set when the table is laid out, after the page has become the current one,
        // so it is waited for before the bar is moved.
        QTRY_VERIFY(bar->maximum() > 100);
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        // Row 150 is item146, since the four fixture records come first. It stands in the middle
        // of the list, where a selection lost or shifted by the update would show.
        selectRows({150});

        // A pass adds a backup at the end and announces it.
        BackupRecords::append(QStringLiteral("2021-05-01_00.00.00__new"), QDateTime::currentDateTimeUtc());
        notificationCenter->post(kBackupsChangedKey);
        // 4 fixture records, 300 items and the new one make 305. The new record goes to the end,
        // so the selected row must keep its number as well as its backup.
        QCOMPARE(m_controller->model()->rowCount(), 305);
        QCOMPARE(bar->value(), scrolled);
        const QModelIndexList rows = m_page->table->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().row(), 150);
        // The button depends on the selection. It would be disabled here if the update had cleared
        // the selection on the way.
        QVERIFY(m_page->deleteButton->isEnabled());
    }

    void sizeFollowsAnItemRemovedFromOutside()
    {
        QVERIFY(removeItem(EngineFixture::backups() + '/' + kReport));
        // Only the item was removed, so the record stays: the count remains 4 while the total
        // falls from 2.5 MiB by the report's 1.0 MiB.
        m_controller->refreshBackupDisplay();
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts().first(),
                                  QStringLiteral("2021-03-07_09.05.02__Report.pdf !___ DEFUNCT BACKUP ___!"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->totalsLabel->text(), QStringLiteral("4 backups for a total size of 1.5 MiB"),
                                  10000);
    }

    void columnsShowTheOriginalItem()
    {
        giveOrigins();
        BackupsTableModel *model = m_controller->model();
        const auto cell = [model](int row, int column, int role = Qt::DisplayRole) {
            return model->index(row, column).data(role);
        };
        // The records' order (oldest first) until a column is sorted.
        QCOMPARE(shownRecords(), (QStringList{record(kReport), record(kFolder), record(kLatin1), record(kGone)}));
        // The column shows the part after "__", the item's own name. The tool tip checked further
        // down keeps the whole backup name with its size, the same text that objectValueForRow()
        // gives.
        QCOMPARE(cell(0, BackupsTableModel::NameColumn).toString(), QStringLiteral("Report.pdf"));
        // Under the home as "~/…", the full path in the tool tip.
        QCOMPARE(cell(0, BackupsTableModel::LocationColumn).toString(), QStringLiteral("~/Documents"));
        QCOMPARE(cell(0, BackupsTableModel::LocationColumn, Qt::ToolTipRole).toString(),
                 QDir::homePath() + "/Documents");
        QCOMPARE(cell(0, BackupsTableModel::SizeColumn).toString(), QStringLiteral("1.0 MiB"));
        QCOMPARE(cell(0, BackupsTableModel::NameColumn, Qt::ToolTipRole).toString(),
                 QStringLiteral("2021-03-07_09.05.02__Report.pdf [1.0 MiB]"));
        // A name that is not UTF-8 is shown as the bytes allow; no origin: no location,
        // and the backup's date stands in for the deletion date, shown as such.
        QCOMPARE(cell(2, BackupsTableModel::NameColumn).toString(), displayName(nameFromBytes("caf\xE9.txt")));
        QCOMPARE(cell(2, BackupsTableModel::LocationColumn).toString(), QString());
        QVERIFY(cell(2, BackupsTableModel::DeletedColumn, Qt::ToolTipRole).toString().startsWith("Backed up "));
        // The backup dates come from the background.
        QTRY_VERIFY(!cell(2, BackupsTableModel::DeletedColumn).toString().isEmpty());
        QVERIFY(cell(0, BackupsTableModel::DeletedColumn, Qt::ToolTipRole).toString().startsWith("Deleted "));
        // A backup whose item is gone stays listed and says so.
        QCOMPARE(cell(3, BackupsTableModel::SizeColumn).toString(), QStringLiteral("DEFUNCT BACKUP"));
        QVERIFY(
            cell(3, BackupsTableModel::NameColumn, Qt::ToolTipRole).toString().endsWith("!___ DEFUNCT BACKUP ___!"));
    }

    void windowOpensLikeTheDesktopsTrash()
    {
        giveOrigins();
        BackupsTableModel *model = m_controller->model();
        // Newest first by the deletion date (the backup's date where the Trash gave none).
        QCOMPARE(m_page->table->horizontalHeader()->sortIndicatorSection(), int(BackupsTableModel::DeletedColumn));
        QCOMPARE(m_page->table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // Sorted by the dates once they are read in the background.
        QTRY_COMPARE_WITH_TIMEOUT(
            shownRecords(), (QStringList{record(kLatin1), record(kReport), record(kFolder), record(kGone)}), 10000);
        // The theme's icons: a folder looks like a folder, a file by its type.
        const auto iconOf = [&](const QString &name) {
            // The row is looked up on each call because the sort decides where a record stands at
            // that moment.
            return model->index(int(shownRecords().indexOf(name)), BackupsTableModel::NameColumn)
                .data(Qt::DecorationRole)
                .value<QIcon>();
        };
        QVERIFY(!iconOf(record(kFolder)).isNull() && !iconOf(record(kReport)).isNull());
        // The cache keys tell whether two icons are the same one. A single generic icon used for
        // both rows would pass the null check above and fail here.
        QVERIFY(iconOf(record(kFolder)).cacheKey() != iconOf(record(kReport)).cacheKey());

        // Names in natural order: note-2 before note-10.
        for (const char *name : {"note-10.txt", "note-2.txt", "Note-1.txt"}) {
            // Plain character order would put note-10 before note-2. The names are also added in
            // an order that is neither plain nor natural, and one starts with a capital letter, so
            // the expected list can only come from a natural sort that ignores case.
            const QByteArray backup = QByteArray("2021-03-12_08.00.00__") + name;
            EngineFixture::writeFile(EngineFixture::backups() + '/' + backup, "x");
            BackupRecords::append(QString::fromUtf8(backup), QDateTime::currentDateTimeUtc());
        }
        m_controller->refreshBackupDisplay();
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 7, 10000);
        m_page->table->sortByColumn(BackupsTableModel::NameColumn, Qt::AscendingOrder);
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, BackupsTableModel::NameColumn).data().toString();
        // The filter is case sensitive, so it leaves out the first letter to catch both
        // "Note-1.txt" and the two small ones. The four fixture names do not contain it.
        QCOMPARE(names.filter("ote-"), (QStringList{"Note-1.txt", "note-2.txt", "note-10.txt"}));

        // The totals line follows the search.
        m_page->searchField->setText("note");
        // Three of the 4 + 3 rows match, the capitalised one included. While a search is active
        // the line gives counts and no size; it returns to the total when the field is cleared.
        QTRY_COMPARE_WITH_TIMEOUT(m_page->totalsLabel->text(), QStringLiteral("3 of 7 backups"), 10000);
        m_page->searchField->clear();
        QTRY_VERIFY_WITH_TIMEOUT(m_page->totalsLabel->text().startsWith("7 backups for a total size of "), 10000);
    }

    void keyboardAndScreenReaderReachEverything()
    {
        showBackupsPage();
        // Escape empties the search.
        m_page->searchField->setFocus();
        QTest::keyClicks(m_page->searchField, "Report");
        QTRY_COMPARE(m_controller->model()->rowCount(), 1);
        QTest::keyClick(m_page->searchField, Qt::Key_Escape);
        QCOMPARE(m_page->searchField->text(), QString());
        QTRY_COMPARE(m_controller->model()->rowCount(), 4);

        // Shift+F10 and the Menu key open the table's menu at the current row.
        QTableView *table = m_page->table;
        table->setFocus();
        QTRY_VERIFY(table->hasFocus());
        // The menu belongs to the current row, which selecting alone does not set.
        table->setCurrentIndex(m_controller->model()->index(2, 0));
        for (const QKeyCombination key : {QKeyCombination(Qt::SHIFT, Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
            QStringList titles;
            QRect shownAt;
            // Queued before the key is sent, because the menu can hold up the sending call in its
            // own event loop. The lambda then runs inside that loop, notes the titles and the
            // position, and closes the menu so that the call can return.
            QTimer::singleShot(0, this, [&] {
                QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                for (QAction *action : menu->actions())
                    if (!action->isSeparator())
                        titles << action->text();
                shownAt = menu->geometry();
                menu->close();
            });
            // The two keys take different ways: Shift+F10 arrives as a key press, the Menu key as
            // a context menu event. The event is given the middle of the table as its position, so
            // the check of the position below fails if the menu simply opens there.
            if (key.key() == Qt::Key_Menu) {
                // As the window system gives that key: a context menu event from the keyboard.
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(table->width() / 2, table->height() / 2),
                                        table->mapToGlobal(QPoint(table->width() / 2, table->height() / 2)));
                QCoreApplication::sendEvent(table, &event);
            } else {
                QTest::keyClick(table, key.key(), key.keyboardModifiers());
            }
            QTRY_VERIFY(!titles.isEmpty());
            QCOMPARE(titles.first(), QStringLiteral("Restore"));
            const QRect row = table->visualRect(m_controller->model()->index(2, 0));
            // The menu starts at the lower edge of row 2. visualRect() is relative to the viewport
            // and not to the table with its header, so the viewport does the conversion to screen
            // coordinates.
            QCOMPARE(shownAt.top(), table->viewport()->mapToGlobal(row.bottomLeft()).y());
        }

        // Access keys on the buttons; names for what has no label of its own.
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(m_page->restoreButton),
                                        static_cast<QAbstractButton *>(m_page->restoreToButton),
                                        static_cast<QAbstractButton *>(m_page->deleteButton)})
            QVERIFY2(button->text().contains('&'), qPrintable(button->text()));
        QCOMPARE(QAccessible::queryAccessibleInterface(table)->text(QAccessible::Name), QStringLiteral("Backups"));
        QCOMPARE(QAccessible::queryAccessibleInterface(m_page->searchField)->text(QAccessible::Name),
                 QStringLiteral("Search backups"));
        // The page switcher: tabs, the current one selected.
        auto *toolbar = m_window->findChild<QToolBar *>(QStringLiteral("toolbar"));
        QVERIFY(toolbar);
        QAction *backups = m_window->findChild<QAction *>(QStringLiteral("backupsItem"));
        // The action has no accessible interface of the kind wanted here; the tool bar's widget
        // for it is what a screen reader meets.
        QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(toolbar->widgetForAction(backups));
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), QStringLiteral("Backups"));
        // A tab is reported as selected. If it were checkable too, a screen reader would announce
        // it like a check box.
        QVERIFY(!tab->state().checkable);
    }

    void oddNamesShowOnOneLine_data()
    {
        // The left value is what lies on disk, the right one what may be shown. A line break, a
        // carriage return and a paragraph separator become U+21B5, a tab becomes U+2192, and
        // spaces at the end become U+2423.
        QTest::addColumn<QByteArray>("name"); // the item's own name, bytes
        QTest::addColumn<QString>("shown");   // as the table and the questions show it
        QTest::newRow("line break") << QByteArray("line\nbreak.txt") << QStringLiteral("line\u21B5break.txt");
        QTest::newRow("tab, carriage return")
            << QByteArray("tab\there\r.txt") << QStringLiteral("tab\u2192here\u21B5.txt");
        QTest::newRow("line separator") << QByteArray("para\u2029graph") << QStringLiteral("para\u21B5graph");
        QTest::newRow("only spaces") << QByteArray("   ") << QStringLiteral("\u2423\u2423\u2423");
        // Only the last space is marked. The one before ".txt" stays a plain space because
        // something visible follows it.
        QTest::newRow("trailing space") << QByteArray("report .txt ") << QStringLiteral("report .txt\u2423");
        // Two replacements in one name: the invalid byte becomes U+FFFD and the newline after it
        // U+21B5.
        QTest::newRow("not UTF-8, newline") << QByteArray("caf\xE9\n") << QStringLiteral("caf\uFFFD\u21B5");
        // Text written from right to left is shown unchanged, with no mark added to it.
        QTest::newRow("right to left") << QByteArray("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D world.txt")
                                       << QStringLiteral("\u05E9\u05DC\u05D5\u05DD world.txt");
    }

    void oddNamesShowOnOneLine()
    {
        // A name with a line break, a tab or nothing but spaces, in its row, in the question of
        // a restore over something, and in the delete question: on one line and never blank,
        // so none hides which item is meant; a folder of such a name likewise.
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        ModalWatchdog watchdog;
        // The same odd name is used three times: for the backup, for the folder it came from and
        // for the item in it. Each place where it can be shown is thereby tested with one row of
        // data.
        const QByteArray backup = "2021-03-11_08.00.00__" + name;
        addBackup(backup, 10);
        const QByteArray folder = home() + '/' + name;
        BackupRecords::setOrigin(record(backup), {folder + '/' + name, QDateTime::currentDateTimeUtc()});
        m_controller->refreshBackupDisplay();
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isMeasuring(), 10000);
        // The new record was appended last and the table is unsorted, so it stands in the last
        // row.
        const int row = m_controller->model()->rowCount() - 1;
        QCOMPARE(m_controller->model()->recordAt(row), record(backup));
        const auto cell = [&](int column) { return m_controller->model()->index(row, column).data().toString(); };
        QCOMPARE(cell(BackupsTableModel::NameColumn), shown);
        QCOMPARE(cell(BackupsTableModel::LocationColumn), "~/" + shown);
        // The backup's own name too.
        const QString backupShown = "2021-03-11_08.00.00__" + shown;
        QCOMPARE(m_controller->objectValueForRow(row), backupShown + " [10 bytes]");

        QVERIFY(mkdir(folder.constData(), 0755) == 0);
        const auto cleanUp = qScopeGuard([folder] { removeItem(folder); });
        // A file already at the original place makes the restore ask. Otherwise it would simply
        // restore and the first question would not come.
        EngineFixture::writeFile(folder + '/' + name, "taken");
        selectRows({row});
        // The first Cancel answers the restore question and the second the delete question, so
        // asked() holds them in that order.
        AlertAnswersForTesting answers({"Cancel", "Cancel"});
        m_page->restoreButton->click();
        m_page->deleteButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(answers.pending(), 0, 10000);
        // Title and message are joined because the sentence looked for may stand in either. The
        // folder is given in full here, while the table shortens the home to "~".
        const QString restoreQuestion = answers.asked().value(0).title + answers.asked().value(0).message;
        QVERIFY2(restoreQuestion.contains("“" + shown + "” already exists in “" + QDir::homePath() + '/' + shown + "”"),
                 qPrintable(restoreQuestion));
        // The delete question names the item by its own name, as the table does.
        QVERIFY2(answers.asked().value(1).title == "Delete “" + shown + "”?" &&
                     answers.asked().value(1).message.contains("“" + shown + "” ("),
                 qPrintable(answers.askedTexts().join('\n')));
        for (const AlertAnswersForTesting::Question &question : answers.asked())
            QVERIFY2(!question.title.contains('\n') && !question.message.contains('\n'),
                     qPrintable(answers.askedTexts().join('\n')));
        // Both questions were cancelled, so the four fixture records and the added one are all
        // still there.
        QCOMPARE(BackupRecords::backups().size(), 5);
    }

    void aWiderWindowShowsMoreOfTheNames()
    {
        QHeaderView *header = m_page->table->horizontalHeader();
        showBackupsPage();
        // The smallest size is the starting point for the widths. Resizing goes through the window
        // system, so the new size is waited for before a column is measured.
        m_window->resize(m_window->minimumSize());
        QTRY_COMPARE(m_window->size(), m_window->minimumSize());
        const int narrow = header->sectionSize(BackupsTableModel::NameColumn);
        // Wider: the names get part of the room, not only the locations.
        m_window->resize(m_window->minimumWidth() + 600, m_window->height());
        QTRY_VERIFY(header->sectionSize(BackupsTableModel::NameColumn) >= narrow + 200);
        QVERIFY(header->sectionSize(BackupsTableModel::LocationColumn) >= narrow + 200);
        // A column the user has sized stays so.
        header->resizeSection(BackupsTableModel::NameColumn, narrow + 50);
        m_window->resize(m_window->minimumWidth() + 300, m_window->height());
        // The window's new width is awaited first. Comparing the column before the resize had
        // arrived would prove nothing.
        QTRY_COMPARE(m_window->width(), m_window->minimumWidth() + 300);
        QCOMPARE(header->sectionSize(BackupsTableModel::NameColumn), narrow + 50);
    }

    void aQuestionAboutALongNameFitsTheScreen()
    {
        // A name of 255 letters without a space, where it was trashed from not known.
        ModalWatchdog watchdog;
        const QByteArray name = QByteArray(251, 'L') + ".txt";
        // The date prefix takes 21 bytes, so the name is cut to its first 200 letters. The
        // backup's name then has 221 bytes, within the 255 that common Linux file systems allow.
        addBackup("2021-03-11_08.00.00__" + name.left(200), 10);
        m_controller->refreshBackupDisplay();
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isMeasuring(), 10000);
        selectRows({m_controller->model()->rowCount() - 1});
        ModalAnswerer answerer({"Cancel", "Cancel"});
        int widest = 0;
        answerer.beforeAnswer = [&widest](QWidget *dialog) {
            // Besides its actual width, each dialog's smallest width is noted: a dialog held at
            // the screen's width while its contents ask for more would otherwise go unnoticed. The
            // largest value of both questions is kept.
            widest = std::max({widest, dialog->width(), dialog->minimumSizeHint().width()});
        };
        // No origin was set for this backup, so the button has to ask for a folder before it can
        // restore anything.
        m_page->restoreButton->click(); // asks where to
        m_page->deleteButton->click();  // asks whether
        QTRY_COMPARE_WITH_TIMEOUT(answerer.pending(), 0, 10000);
        QVERIFY2(widest <= m_window->screen()->availableGeometry().width(), qPrintable(QString::number(widest)));
        QCOMPARE(BackupRecords::backups().size(), 5);
    }

    void sortAndSearch_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<QByteArray>>("expected");

        // Column -1 in the rows below means no sort, which leaves the records' order. The expected
        // lists rely on the origins and dates that giveOrigins() sets.
        const auto up = Qt::AscendingOrder;
        const auto down = Qt::DescendingOrder;
        QTest::newRow("name") << int(BackupsTableModel::NameColumn) << up << ""
                              << QList<QByteArray>{kLatin1, kGone, kFolder, kReport};
        QTest::newRow("name, descending")
            << int(BackupsTableModel::NameColumn) << down << "" << QList<QByteArray>{kReport, kFolder, kGone, kLatin1};
        // The locations in order are none, ~/Desktop, ~/Documents and ~/Pictures, which gives
        // Latin-1, Gone, Report, Photos.
        QTest::newRow("location (unknown first)") << int(BackupsTableModel::LocationColumn) << up << ""
                                                  << QList<QByteArray>{kLatin1, kGone, kReport, kFolder};
        QTest::newRow("deleted (else backed up)")
            << int(BackupsTableModel::DeletedColumn) << up << "" << QList<QByteArray>{kGone, kFolder, kReport, kLatin1};
        // The sizes are none, 12 bytes, 1.0 MiB and 1.5 MiB. A sort of the shown texts would put
        // "1.0 MiB" before "12 bytes", so the order has to come from the numbers.
        QTest::newRow("size (missing first)")
            << int(BackupsTableModel::SizeColumn) << up << "" << QList<QByteArray>{kGone, kLatin1, kReport, kFolder};
        QTest::newRow("size, descending")
            << int(BackupsTableModel::SizeColumn) << down << "" << QList<QByteArray>{kFolder, kReport, kLatin1, kGone};
        QTest::newRow("search by location") << -1 << up << "docu" << QList<QByteArray>{kReport};
        QTest::newRow("search by name, any case") << -1 << up << "PHOTO" << QList<QByteArray>{kFolder};
        QTest::newRow("search and sort") << int(BackupsTableModel::NameColumn) << down << "desktop"
                                         << QList<QByteArray>{kGone};
        // Report, Photos and Gone all contain an "o", the Latin-1 name does not. From the latest
        // deletion back, they come as May 2021, January 2021 and June 2020.
        QTest::newRow("search matching both")
            << int(BackupsTableModel::DeletedColumn) << down << "o" << QList<QByteArray>{kReport, kFolder, kGone};
        QTest::newRow("no match") << -1 << up << "zzz" << QList<QByteArray>{};
    }

    void sortAndSearch()
    {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QString, typed);
        QFETCH(QList<QByteArray>, expected);
        giveOrigins();
        showBackupsPage();
        // Selected before: it stays selected wherever the sort puts it, while it is shown.
        selectRows({0});
        QTableView *table = m_page->table;
        table->sortByColumn(column, order); // as a click on the header
        // Sent to the window and not to a control, since the shortcut has to work wherever the
        // focus is.
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(m_page->searchField->hasFocus());
        // With an empty search text this types nothing, and the case tests the sort alone.
        QTest::keyClicks(m_page->searchField, typed);

        QStringList records;
        for (const QByteArray &name : expected)
            records << record(name);
        QCOMPARE(shownRecords(), records);
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        // The report was selected before the sort. If the search still shows it, it must be the
        // one selected row, wherever it went; if the search hides it, nothing may stay selected.
        if (records.contains(record(kReport))) {
            QCOMPARE(selected.size(), 1);
            QCOMPARE(m_controller->model()->recordAt(selected.first().row()), record(kReport));
            QCOMPARE(m_page->selectionLabel->text(), QStringLiteral("1 backup selected, 1.0 MiB"));
        } else {
            QVERIFY(selected.isEmpty());
        }
        // Compared through isHidden(), which tells what was set on the label itself and does not
        // depend on its parents being shown.
        QCOMPARE(!m_page->emptyLabel->isHidden(), records.isEmpty());
        if (records.isEmpty())
            QCOMPARE(m_page->emptyLabel->text(), QStringLiteral("No backups match “zzz”."));
        // Cleared, every backup is back, still in the chosen order.
        m_page->searchField->clear();
        QCOMPARE(m_controller->model()->rowCount(), 4);
        // The list follows new records with the sort and the search kept.
        m_page->searchField->setText(typed);
        addBackup("2021-03-11_08.00.00__Photos of the desk.txt", 10);
        notificationCenter->post(kBackupsChangedKey);
        // The new backup has no origin, so only its name can match. "PHOTO" and "o" find it,
        // "desktop" does not because the name has "desk.txt", and an empty search finds
        // everything.
        QCOMPARE(shownRecords().contains("2021-03-11_08.00.00__Photos of the desk.txt"),
                 QString("Photos of the desk.txt").contains(typed, Qt::CaseInsensitive));
    }

    void selectionLineAndEmptyTable()
    {
        selectRows({0, 1});
        QCOMPARE(m_page->selectionLabel->text(), QStringLiteral("2 backups selected, 2.5 MiB"));
        m_page->table->clearSelection();
        QCOMPARE(m_page->selectionLabel->text(), QString());
        QVERIFY(m_page->emptyLabel->isHidden());
        // All records go, the items stay on disk. The table is empty now for lack of records and
        // not because of a search, which calls for another text than "No backups match".
        BackupRecords::remove(BackupRecords::backups());
        notificationCenter->post(kBackupsChangedKey);
        QVERIFY(!m_page->emptyLabel->isHidden());
        QVERIFY(m_page->emptyLabel->text().startsWith("No backups yet."));
    }

    void keysOfTheTable()
    {
        giveOrigins();
        showBackupsPage();
        // The restore creates the Documents folder in the home that the cases share. It has to go
        // again, or a later restore in place would find the report's place taken.
        const auto cleanUp = qScopeGuard([] { removeItem(home() + "/Documents"); });
        QTableView *table = m_page->table;
        table->setFocus();
        QTRY_VERIFY(table->hasFocus());
        // Return restores the selection in place.
        selectRows({0});
        // No answer is queued on purpose. The original place is free, so the restore must not ask,
        // and asked() is checked to be empty afterwards.
        AlertAnswersForTesting answers;
        QTest::keyClick(table, Qt::Key_Return);
        waitForRestore();
        QCOMPARE(EngineFixture::readFile(home() + "/Documents/Report.pdf").size(), kMiB);
        QCOMPARE(answers.asked().size(), 0);
        // Tab leaves the table for the next control; Ctrl+F goes to the search field.
        QTest::keyClick(table, Qt::Key_Tab);
        QTRY_VERIFY(!table->hasFocus());
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(m_page->searchField->hasFocus());
        // Return there goes on to the rows found, the first selected.
        table->clearSelection();
        QTest::keyClicks(m_page->searchField, "photo");
        QTest::keyClick(m_page->searchField, Qt::Key_Return);
        QTRY_VERIFY(table->hasFocus());
        // value(0) gives an invalid index when nothing is selected, which makes the comparison
        // fail instead of reading past the end of the list.
        QCOMPARE(m_controller->model()->recordAt(table->selectionModel()->selectedRows().value(0).row()),
                 record(kFolder));
        // The context menu holds every action of the selection.
        QStringList titles;
        for (QAction *action : table->actions())
            if (!action->isSeparator())
                titles << action->text();
        QCOMPARE(titles,
                 (QStringList{"Restore", "Restore To…", "Put Back into Trash", "Open", "Show in Folder", "Delete"}));
        QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
    }

    void restoreInPlaceAsksOnceWhenTaken_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("restoredAs"); // relative to the home; empty: nothing restored

        QTest::newRow("keep both") << "Keep Both" << QByteArray("/Documents/Report (restored).pdf");
        QTest::newRow("choose folder") << "Choose Folder…" << QByteArray("/chosen/Report.pdf");
        QTest::newRow("cancel") << "Cancel" << QByteArray();
    }

    void restoreInPlaceAsksOnceWhenTaken()
    {
        QFETCH(QString, answer);
        QFETCH(QByteArray, restoredAs);
        ModalWatchdog watchdog;
        giveOrigins();
        // The report's place is taken; the photos' folder is gone altogether.
        QVERIFY(QDir().mkpath(QDir::homePath() + "/Documents") && QDir().mkpath(QDir::homePath() + "/chosen"));
        EngineFixture::writeFile(home() + "/Documents/Report.pdf", "the user's newer file");
        const auto cleanUp = qScopeGuard([] {
            for (const char *folder : {"/Documents", "/Pictures", "/chosen"})
                removeItem(home() + folder);
        });
        selectRows({0, 1});
        AlertAnswersForTesting answers({answer});
        // Waits ready in every row, but only "Choose Folder…" brings the panel up. In the other
        // rows its answer is still pending at the end, which proves that no panel appeared.
        auto panel = answerPanel(QDir::homePath() + "/chosen", {"Restore"});
        m_page->restoreButton->click();
        waitForRestore();
        QCOMPARE(answers.asked().size(), 1); // once for the batch, not per item
        const AlertAnswersForTesting::Question question = answers.asked().first();
        QCOMPARE(question.buttons, (QStringList{"Keep Both", "Choose Folder…", "Cancel"}));
        QVERIFY2(question.title.contains("“Report.pdf”") && question.message.contains("“Report (restored).pdf”"),
                 qPrintable(answers.askedTexts().join('\n')));
        QCOMPARE(panel->pending(), answer == "Choose Folder…" ? 0 : 1);
        // What was there is never touched.
        QCOMPARE(EngineFixture::readFile(home() + "/Documents/Report.pdf"), QByteArray("the user's newer file"));
        // Cancel stops the whole batch, so the photos are not restored either, although their
        // place was free.
        if (restoredAs.isEmpty()) {
            QVERIFY(!QFileInfo::exists(QDir::homePath() + "/Pictures"));
            return;
        }
        QCOMPARE(QFileInfo(QFile::decodeName(home() + restoredAs)).size(), kMiB);
        // The other one went to where it was, its folder made again.
        QCOMPARE(QFileInfo(QDir::homePath() + "/Pictures/Photos/b.jpg").size(), kMiB / 2);
    }

    void restoreWithoutOriginOffersAFolder_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("reportRestored");
        QTest::addColumn<bool>("latin1Restored");

        // With a single backup, declining means cancelling the restore. As soon as others go
        // along, the second button is "Skip": the one without a known place is left out and the
        // rest is restored.
        QTest::newRow("alone, restore to")
            << QList<int>{2} << "Restore To…" << QStringList{"Restore To…", "Cancel"} << false << true;
        QTest::newRow("alone, cancel") << QList<int>{2} << "Cancel" << QStringList{"Restore To…", "Cancel"} << false
                                       << false;
        QTest::newRow("with others, skip")
            << QList<int>{0, 2} << "Skip" << QStringList{"Restore To…", "Skip"} << true << false;
    }

    void restoreWithoutOriginOffersAFolder()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, answer);
        QFETCH(QStringList, buttons);
        QFETCH(bool, reportRestored);
        QFETCH(bool, latin1Restored);
        ModalWatchdog watchdog;
        RestoreFolder target;
        giveOrigins();
        const auto cleanUp = qScopeGuard([] { removeItem(home() + "/Documents"); });
        selectRows(rows);
        AlertAnswersForTesting answers({answer});
        // Answers the folder panel if "Restore To…" brings it up. In the rows with Cancel or Skip
        // it stays unused.
        auto panel = answerPanel(target.path(), {"Restore"});
        m_page->restoreButton->click();
        waitForRestore();
        QCOMPARE(answers.asked().size(), 1);
        QCOMPARE(answers.asked().first().buttons, buttons);
        QVERIFY(answers.asked().first().title.endsWith("into a folder of your choice?"));
        QVERIFY(answers.asked().first().message.contains("is not known"));
        QCOMPARE(QFileInfo::exists(QDir::homePath() + "/Documents/Report.pdf"), reportRestored);
        // Looked up by its bytes, since a QString path cannot name this file.
        QCOMPARE(statItem(target.bytes() + "/caf\xE9.txt").has_value(), latin1Restored);
    }

    void putBackIntoTheTrash()
    {
        giveOrigins();
        // One that works and one that fails in the same batch: the failure must not keep the
        // report from going back, and it is told in a single alert.
        selectRows({0, 3}); // the report and the one whose item is gone
        AlertAnswersForTesting answers({"OK"});
        tableAction("putBackAction")->trigger();
        waitForRestore();
        // The report is in the Trash with its original info; the failure is told once.
        QCOMPARE(EngineFixture::readFile(EngineFixture::trash() + "/Report.pdf").size(), kMiB);
        const QByteArray info = EngineFixture::readFile(EngineFixture::trashInfo() + "/Report.pdf.trashinfo");
        QVERIFY2(info.contains("Path=" + (home() + "/Documents/Report.pdf").toPercentEncoding("/")), info.constData());
        // The origin was given in UTC, while the info file holds local time without a zone. The
        // expected text is converted the same way, so the check holds in any time zone.
        const QDateTime deleted = QDateTime::fromString("2021-05-01T10:00:00Z", Qt::ISODate).toLocalTime();
        QVERIFY(info.contains("DeletionDate=" + deleted.toString("yyyy-MM-ddTHH:mm:ss").toLatin1()));
        QCOMPARE(answers.asked().size(), 1);
        QVERIFY2(answers.asked().first().text.startsWith("2021-03-10_12.00.00__Gone.txt: "),
                 qPrintable(answers.askedTexts().join('\n')));
        // Putting back copies the item. The records stay, the one that failed included.
        QCOMPARE(BackupRecords::backups().size(), 4);
    }

    void openingGivesAReadOnlyCopy()
    {
        ModalWatchdog watchdog;
        QList<QUrl> opened;
        // Takes the place of the desktop's opener, so no application is started. Returning true
        // reports that the address was opened.
        workspace->setOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        showBackupsPage();
        // A double click opens its row (the view's signal of one).
        Q_EMIT m_page->table->doubleClicked(m_controller->model()->index(2, 1));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        // Named as shown, so the path survives the way through text to the application.
        const QByteArray path = QFile::encodeName(opened.first().toLocalFile());
        QVERIFY2(path.startsWith(QFile::encodeName(MainWindowController::openedCopiesFolder())), path.constData());
        // The three bytes are U+FFFD in UTF-8. The copy carries the shown name and not the raw
        // byte, so this path differs from the backup's.
        QVERIFY(path.endsWith("/caf\xEF\xBF\xBD.txt"));
        QCOMPARE(EngineFixture::readFile(path), QByteArray("latin-1 name"));
        // No write bit may be set for the owner, the group or others, so the remaining set has to
        // be empty.
        QCOMPARE(QFileInfo(QFile::decodeName(path)).permissions() &
                     (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        // Only the owner may enter the folder with the opened copies.
        QCOMPARE(statItem(QFile::encodeName(MainWindowController::openedCopiesFolder()))->permissions, 0700u);
        // The backup itself is as it was.
        QVERIFY(statItem(EngineFixture::backups() + '/' + kLatin1)->permissions & S_IWUSR);

        // Open from the menu: every selected row; one that cannot be copied is told.
        AlertAnswersForTesting answers({"OK"});
        // The folder can be copied, the record without an item cannot. One more opened address and
        // one alert are expected, and the failing row must not stop the other.
        selectRows({1, 3});
        tableAction("openAction")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(answers.asked().size(), 1, 10000);
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened.last().toLocalFile().endsWith("/Photos"));
        QVERIFY(answers.asked().first().text.startsWith("2021-03-10_12.00.00__Gone.txt: "));

        // Show in Folder, with no file manager on the bus to pick the rows out: the backup folder.
        tableAction("showInFolderAction")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 3, 10000);
        QCOMPARE(QFile::encodeName(opened.last().toLocalFile()), EngineFixture::backups());
    }

    void restoreIntoChosenFolderNeverOverwrites()
    {
        ModalWatchdog watchdog;
        RestoreFolder target;
        const QByteArray folder = target.bytes();

        // Report.pdf and the file whose name is not UTF-8, restored byte-exactly.
        selectRows({0, 2});
        auto answerer = answerPanel(target.path(), {"Restore"});
        m_page->restoreToButton->click();
        waitForRestore();
        QCOMPARE(answerer->pending(), 0);
        // A single dialog was seen, so nothing asked about a clash: the folder was empty.
        QCOMPARE(answerer->seen().size(), 1); // the panel, no alert
        QCOMPARE(QFileInfo(target.path() + "/Report.pdf").size(), kMiB);
        QCOMPARE(EngineFixture::readFile(folder + "/caf\xE9.txt"), QByteArray("latin-1 name"));
        // Restoring copies: the backups stay.
        QCOMPARE(BackupRecords::backups().size(), 4);
        QVERIFY(QFile::exists(QFile::decodeName(EngineFixture::backups() + '/' + kReport)));

        // Again into the same folder: asked once, naming the items that clash there (Cancel
        // keeps everything as it is), then Keep Both restores beside them; nothing replaced.
        EngineFixture::writeFile(folder + "/Report.pdf", "the user's newer file");
        answerer = answerPanel(target.path(), {"Restore"});
        AlertAnswersForTesting alerts({"Cancel"});
        m_page->restoreToButton->click();
        // The click can return before the question has come up. Waiting for the queued answer to
        // be used makes sure that it was asked and answered.
        QTRY_COMPARE_WITH_TIMEOUT(alerts.pending(), 0, 10000);
        QCOMPARE(alerts.asked().size(), 1);
        const AlertAnswersForTesting::Question question = alerts.asked().first();
        QCOMPARE(question.title, QStringLiteral("Keep both for 2 backups?"));
        QVERIFY2(question.message.contains("“Report.pdf”") && question.message.contains("“caf\uFFFD.txt”") &&
                     question.message.contains(target.path()) && !question.message.contains("URL"),
                 qPrintable(alerts.askedTexts().join('\n')));
        QCOMPARE(question.buttons, (QStringList{"Keep Both", "Choose Folder…", "Cancel"}));
        QVERIFY(!m_controller->isRestoring());
        answerer = answerPanel(target.path(), {"Restore"});
        // Added to the same object, so asked() goes on counting and stands at 2 after the second
        // question.
        alerts.enqueue("Keep Both");
        m_page->restoreToButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(alerts.pending(), 0, 10000);
        waitForRestore();
        QCOMPARE(alerts.asked().size(), 2);
        // The addition goes before the extension: "Report.pdf" becomes "Report (restored).pdf".
        // The same holds for the name that is not UTF-8, whose bad byte has to survive in the new
        // name.
        QCOMPARE(QFileInfo(target.path() + "/Report (restored).pdf").size(), kMiB);
        QCOMPARE(EngineFixture::readFile(folder + "/caf\xE9 (restored).txt"), QByteArray("latin-1 name"));
        QCOMPARE(EngineFixture::readFile(folder + "/caf\xE9.txt"), QByteArray("latin-1 name"));
        QCOMPARE(EngineFixture::readFile(folder + "/Report.pdf"), QByteArray("the user's newer file"));
    }

    void aRestoreOfManyBackupsCountsOnAProgressSheetThatCanStopIt()
    {
        ModalWatchdog watchdog;
        RestoreFolder target;
        // 46 files of 1 MiB each make the "46.0 MiB" of the sheet. The number is padded to two
        // digits so that the names differ and sort as they count.
        for (int i = 0; i < 46; ++i)
            addBackup(QStringLiteral("2021-03-07_09.05.02__Part %1.bin").arg(i, 2, 10, QLatin1Char('0')).toUtf8(),
                      kMiB);
        m_controller->refreshBackupDisplay();
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isMeasuring(), 10000);
        // Each file waits at its data until the test lets the next one go.
        std::atomic<int> allowed{3};
        std::atomic<int> started{0};
        MainWindowController::setCopyHookForTesting(
            [&](CopyStep step, const QByteArray &, const std::atomic<bool> &cancel) {
                if (step != CopyStep::WriteData)
                    return 0;
                // Counts the files that reach their data. A file waits while its number is above
                // the allowed one, at most 4000 times 5 ms, that is 20 s, so a failed case ends by
                // itself. A cancel ends the wait at once.
                const int mine = ++started;
                for (int i = 0; i < 4000 && mine > allowed.load() && !cancel.load(); ++i)
                    QThread::msleep(5);
                return 0;
            });
        // The hook refers to local variables, so it has to be removed on every way out, a failed
        // check included.
        const auto cleanup = qScopeGuard([] { MainWindowController::setCopyHookForTesting({}); });
        QList<int> parts;
        for (int row = 0; row < m_controller->model()->rowCount(); ++row)
            if (m_controller->model()->recordAt(row).contains("__Part "))
                parts << row;
        QCOMPARE(parts.size(), 46);
        selectRows(parts);
        auto answerer = answerPanel(target.path(), {"Restore"});
        m_page->restoreToButton->click();

        // Shown at once for a batch this large, counted in items and bytes.
        QTRY_VERIFY_WITH_TIMEOUT(progressSheet() && progressSheet()->isVisible(), 10000);
        QDialog *sheet = progressSheet();
        // Blocks the backup window only and leaves the application's other windows usable.
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        const QList<QLabel *> labels = sheet->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                            [](QLabel *label) { return label->text() == "Restoring 46 Backups"; }));
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(labels.cbegin(), labels.cend(),
                                             [](QLabel *label) {
                                                 return label->text() ==
                                                        QString::fromUtf8("3 of 46 \u2013 3.0 MiB of 46.0 MiB");
                                             }),
                                 10000);
        QProgressBar *bar = sheet->findChild<QProgressBar *>();
        QVERIFY(bar->value() > 0 && bar->value() < 20);

        // Cancel stops the batch; what was restored stays whole, nothing half-made stays.
        QPushButton *cancel = sheet->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
        waitForRestore();
        QTRY_VERIFY_WITH_TIMEOUT(!progressSheet(), 10000);
        const QStringList left =
            QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Three files were let through. The fourth was held at its data when the cancel came, and
        // may have been finished or removed. Fewer would mean that whole files were lost, more
        // that the batch went on.
        QVERIFY2(left.size() >= 3 && left.size() <= 4, qPrintable(left.join(", ")));
        for (const QString &name : left) {
            QVERIFY2(name.startsWith("Part "), qPrintable(name));
            // Whatever is left must have its full size; a shorter file would be one broken off
            // halfway.
            QCOMPARE(QFileInfo(target.path() + '/' + name).size(), kMiB);
        }
    }

    void theProgressSheetWaitsWhileAQuestionIsUp()
    {
        // A question is up when a large restore starts (as the first item's alert is for a
        // later sheet): the sheet would raise the window over it; it comes once it is answered.
        ModalWatchdog watchdog;
        RestoreFolder target;
        std::atomic<bool> release{false};
        MainWindowController::setCopyHookForTesting(
            [&](CopyStep step, const QByteArray &, const std::atomic<bool> &cancel) {
                // Holds every file at its data until release is set, so the restore cannot end
                // before the sheet has been looked for.
                for (int i = 0; i < 4000 && step == CopyStep::WriteData && !release.load() && !cancel.load(); ++i)
                    QThread::msleep(5);
                return 0;
            });
        const auto cleanup = qScopeGuard([] { MainWindowController::setCopyHookForTesting({}); });
        QMessageBox question(QMessageBox::Question, QStringLiteral("Ashvault"), QStringLiteral("Quit Ashvault?"));
        question.setWindowModality(Qt::ApplicationModal);
        // Shown and not executed, so the test goes on while the question is up.
        question.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &question);
        m_controller->restore({record(kReport), record(kFolder), record(kLatin1), record(kReport)}, target.path());
        // Delivers what is queued at this moment, without waiting for timers or the copy. The
        // question is still open, so no sheet may exist afterwards.
        QCoreApplication::sendPostedEvents(); // a sheet would be made now
        QVERIFY(!progressSheet());
        question.close();
        QTRY_VERIFY_WITH_TIMEOUT(progressSheet() && progressSheet()->isVisible(), 10000);
        // Set after the sheet has been seen. Set earlier, the restore could end before there was a
        // sheet to show.
        release = true;
        AlertAnswersForTesting answers({"OK", "OK"}); // the second Report.pdf finds the first there
        waitForRestore();
        QTRY_VERIFY_WITH_TIMEOUT(!progressSheet(), 10000);
        QCOMPARE(QFileInfo(target.path() + "/Report.pdf").size(), kMiB);
    }

    void restoreOfDefunctBackupReportsTheCopyError()
    {
        ModalWatchdog watchdog;
        RestoreFolder target;
        selectRows({1, 3}); // the folder, then the defunct one
        // The first answer belongs to the folder panel, the second to the button of the alert
        // about the failed copy. Both come through the same answerer, in this order.
        auto answerer = answerPanel(target.path(), {"Restore", "D'Oh"});
        m_page->restoreToButton->click();
        waitForRestore();
        QCOMPARE(answerer->pending(), 0);
        QCOMPARE(answerer->seen().size(), 2);
        QVERIFY2(answerer->seen().at(1).contains("Restore of item failed with error "),
                 qPrintable(answerer->seen().at(1)));
        // The row before it was restored all the same.
        QCOMPARE(QFileInfo(target.path() + "/Photos/b.jpg").size(), kMiB / 2);
        QVERIFY(!QFileInfo::exists(target.path() + "/Gone.txt"));
    }

    void restoredNameIsAlwaysOneItemOfTheChosenFolder()
    {
        // Nothing usable after "__": the whole backup name is used, never the folder itself.
        ModalWatchdog watchdog;
        RestoreFolder target;
        addBackup("2021-03-11_08.00.00__", 10);
        m_controller->refreshBackupDisplay();
        // The new record follows the four of the fixture, so it has row 4.
        selectRows({4});
        auto answerer = answerPanel(target.path(), {"Restore"});
        m_page->restoreToButton->click();
        waitForRestore();
        QCOMPARE(answerer->seen().size(), 1);
        QCOMPARE(QFileInfo(target.path() + "/2021-03-11_08.00.00__").size(), 10);
    }

    void cancellingThePanelDoesNothing()
    {
        ModalWatchdog watchdog;
        RestoreFolder target;
        selectRows({0});
        auto answerer = answerPanel(target.path(), {"Cancel"});
        m_page->restoreToButton->click();
        // Read right after the click, without a wait: by the time click() returns, the panel has
        // been shown and cancelled.
        QCOMPARE(answerer->pending(), 0);
        QCOMPARE(answerer->seen().size(), 1);
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void nothingSelectedDisablesTheButtonsAndOnlyBeeps_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("restore") << "restoreButton";
        QTest::newRow("restore to") << "restoreToButton";
        QTest::newRow("delete") << "deleteButton";
    }

    void nothingSelectedDisablesTheButtonsAndOnlyBeeps()
    {
        QFETCH(QString, button);
        // The data names the button by its object name, so the three rows share one test function.
        auto *control = m_page->findChild<QPushButton *>(button);
        ModalAnswerer answerer({"Cancel"}); // would close a panel that must not appear
        m_page->table->clearSelection();
        QVERIFY(!control->isEnabled());
        // The operations themselves (the Delete key reaches one) only beep.
        const int beeps = systemBeepCount();
        // Clicking a disabled button does nothing, so the controller's operations are called
        // directly to reach the path for an empty selection.
        if (button == "restoreButton")
            m_controller->restoreBackups();
        else if (button == "restoreToButton")
            m_controller->restoreBackupsTo();
        else
            m_controller->deleteBackups();
        QCOMPARE(systemBeepCount(), beeps + 1);
        // The queued answer has not been used, so no dialog came up.
        QCOMPARE(answerer.pending(), 1);
        QCOMPARE(BackupRecords::backups().size(), 4);
        selectRows({1});
        QVERIFY(control->isEnabled());
    }

    void deleteSelectedRowsAsksOnceForTheBatch()
    {
        selectRows({0, 3}); // Report.pdf and the defunct one
        const int beeps = systemBeepCount();
        // Cancel is the default: Return keeps every backup.
        AlertAnswersForTesting answers({""});
        m_page->deleteButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(answers.pending(), 0, 10000);
        QCOMPARE(answers.asked().size(), 1);
        QCOMPARE(answers.asked().first().title, QStringLiteral("Delete 2 Backups?"));
        // The defunct backup adds nothing to the sum, so two selected backups have the size of the
        // report alone.
        QVERIFY2(answers.asked().first().message.startsWith("The 2 selected backups (1.0 MiB in all) will be deleted"),
                 qPrintable(answers.askedTexts().join('\n')));
        QCOMPARE(answers.asked().first().buttons, QStringList({"Delete 2 Backups", "Cancel"}));
        QCOMPARE(BackupRecords::backups().size(), 4);

        answers.enqueue("Delete 2 Backups");
        // The key goes to the table, which needs the focus, and the focus needs the page shown in
        // an active window.
        m_window->findChild<QStackedWidget *>()->setCurrentWidget(m_page);
        m_window->activateWindow();
        m_page->table->setFocus();
        QTRY_VERIFY(m_page->table->hasFocus());
        QTest::keyClick(m_page->table, Qt::Key_Delete); // the key asks the same question
        const QStringList expected{record(kFolder), record(kLatin1)};
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups(), expected, 10000);
        QCOMPARE(answers.asked().size(), 2);
        // The dates have to go together with the names; a date left behind would belong to no
        // record. The map returns its keys sorted, which matches the date prefixes.
        QCOMPARE(QStringList(BackupRecords::backupDates().keys()), QStringList({record(kFolder), record(kLatin1)}));
        // The window follows the engine's announcement.
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->model()->rowCount(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QFile::decodeName(EngineFixture::backups() + '/' + kReport)),
                                 10000);
        // One beep, for the backup whose item was already gone.
        QTRY_COMPARE_WITH_TIMEOUT(systemBeepCount(), beeps + 1, 10000);
        // The folder's 1.5 MiB and the 12 bytes of the Latin-1 file are left.
        QTRY_COMPARE_WITH_TIMEOUT(m_page->totalsLabel->text(), QStringLiteral("2 backups for a total size of 1.5 MiB"),
                                  10000);
        QVERIFY(QFileInfo::exists(QFile::decodeName(EngineFixture::backups() + '/' + kFolder)));
    }

    void anItemThatAppearsDuringTheCopyIsToldByNameAndFolder()
    {
        ModalWatchdog watchdog;
        RestoreFolder target;
        const QString appeared = target.path() + "/Report.pdf";
        // Someone else makes an item of the name while the copy runs.
        MainWindowController::setCopyHookForTesting([&](CopyStep step, const QByteArray &, const std::atomic<bool> &) {
            // The step runs while the copy is under way, after the clash check found the name
            // free. The test for the file keeps later steps from writing it again.
            if (step == CopyStep::WriteData && !QFile::exists(appeared))
                EngineFixture::writeFile(QFile::encodeName(appeared), "someone else's");
            return 0;
        });
        const auto cleanup = qScopeGuard([] { MainWindowController::setCopyHookForTesting({}); });
        selectRows({0});
        auto answerer = answerPanel(target.path(), {"Restore"});
        AlertAnswersForTesting alerts({"OK"});
        m_page->restoreToButton->click();
        waitForRestore();
        QCOMPARE(alerts.asked().size(), 1);
        QCOMPARE(alerts.asked().first().title, QStringLiteral("“Report.pdf” was not restored"));
        QVERIFY2(alerts.asked().first().message.contains("“" + target.path() + "”") &&
                     !alerts.asked().first().message.contains("URL"),
                 qPrintable(alerts.askedTexts().join('\n')));
        // The other item keeps its contents: the copy must not take its place at the end, although
        // the name was free at the start.
        QCOMPARE(EngineFixture::readFile(QFile::encodeName(appeared)), QByteArray("someone else's"));
    }

    void aRestoreSaysWhatWentWhereAndAPassIsShown()
    {
        showBackupsPage();
        RestoreFolder target;
        m_controller->restore({record(kReport), record(kLatin1)}, target.path());
        waitForRestore();
        // The message shortens the home to "~" as the table does.
        const QString where = "~/" + QFileInfo(target.path()).fileName();
        QTRY_VERIFY(m_page->feedbackLabel->isVisible());
        QVERIFY2(m_page->feedbackLabel->text().startsWith("2 backups were restored to “" + where + "”. "),
                 qPrintable(m_page->feedbackLabel->text()));
        // Show in Folder picks the restored items out.
        QList<QUrl> opened;
        workspace->setOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        Q_EMIT m_page->feedbackLabel->linkActivated("show");
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000); // no file manager on the bus: the folder
        QCOMPARE(opened.first().toLocalFile(), target.path());
        m_controller->putBack({record(kReport)});
        waitForRestore();
        // Cuts the text before its link, so that only the sentence is compared.
        QTRY_COMPARE(m_page->feedbackLabel->text().section(". <a", 0, 0),
                     QStringLiteral("“Report.pdf” is back in the Trash"));

        // A backup pass shows in the window while it runs.
        Ashvault engine(nullptr, false);
        // No pass runs here. The test emits the engine's signals itself and so decides when one
        // begins and ends.
        m_controller->followPasses(&engine);
        QVERIFY(!m_page->passBar->isVisible());
        Q_EMIT engine.passStarted();
        QVERIFY(m_page->passBar->isVisible() && m_page->passLabel->isVisible());
        QCOMPARE(m_page->passLabel->text(), QStringLiteral("Backing up items from the Trash…"));
        Q_EMIT engine.passEnded();
        QVERIFY(!m_page->passBar->isVisible());
    }

    void aDeletionIsAlwaysAsked()
    {
        // "Do not ask again" is no longer offered, and a choice stored by an older version
        // is not followed: a deletion cannot be undone.
        userDefaults->setObject(1, MainWindowController::deleteWithoutAskingKey());
        // Takes the stored choice away again even when a check fails, so that it does not reach
        // the next case.
        const auto forget =
            qScopeGuard([] { userDefaults->removeObject(MainWindowController::deleteWithoutAskingKey()); });
        AlertAnswersForTesting answers({"Delete Backup"});
        selectRows({0});
        m_page->deleteButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups().size(), 3, 10000);
        QCOMPARE(answers.asked().size(), 1);
        QCOMPARE(answers.asked().first().title, QStringLiteral("Delete “Report.pdf”?"));
        QVERIFY2(answers.asked().first().message.contains("“Report.pdf” (1.0 MiB)"),
                 qPrintable(answers.askedTexts().join('\n')));
    }

    void deleteByTheNamesShownEvenWhenTheRecordsMoved()
    {
        // The first record goes without a notification: the selected row still means the
        // backup the user saw.
        selectRows({1});
        // Nothing is posted, so the table still shows four rows and row 1 is the Photos folder. In
        // the records, position 1 is now the Latin-1 file, and a deletion by position would take
        // that one.
        BackupRecords::update([](QStringList &names, QVariantMap &) { names.removeFirst(); });
        AlertAnswersForTesting answers({"Delete Backup"});
        m_page->deleteButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups(), QStringList({record(kLatin1), record(kGone)}), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QFile::decodeName(EngineFixture::backups() + '/' + kFolder)),
                                 10000);
    }

    void closingTheWindowDuringARestoreCancelsIt_data()
    {
        QTest::addColumn<bool>("progressShown");
        QTest::newRow("before the progress panel") << false;
        QTest::newRow("with the progress panel") << true;
    }

    void closingTheWindowDuringARestoreCancelsIt()
    {
        QFETCH(bool, progressShown);
        ModalWatchdog watchdog;
        RestoreFolder target;
        // A copy that moves no data until it is cancelled.
        std::atomic<bool> copying{false};
        MainWindowController::setCopyHookForTesting(
            [&](CopyStep step, const QByteArray &, const std::atomic<bool> &cancel) {
                if (step != CopyStep::WriteData)
                    return 0;
                // Tells the test that a copy has really begun. Without it the window could be
                // deleted before there was anything to cancel.
                copying = true;
                for (int i = 0; i < 4000 && !cancel.load(); ++i)
                    QThread::msleep(5);
                return 0;
            });
        selectRows({0, 1});
        auto answerer = answerPanel(target.path(), {"Restore"});
        m_page->restoreToButton->click();
        // The panel has been answered inside click(), so the restore counts as running right away,
        // even before the first file is copied.
        QVERIFY(m_controller->isRestoring());
        QTRY_VERIFY_WITH_TIMEOUT(copying.load(), 10000);
        // The sheet comes later than the copy. One row closes the window as soon as the copy has
        // begun, the other waits until the sheet is there, so both states are covered.
        if (progressShown)
            QTRY_VERIFY_WITH_TIMEOUT(progressSheet() && progressSheet()->isVisible(), 10000);
        // The window goes as the delegate lets it go when it closes.
        delete m_window;
        m_window = nullptr;
        // The hook refers to local variables, so no copy may still be in it from here on. The
        // folder is then checked without a wait: deleting the window must not return before the
        // cancelled copy has ended and removed its partial item.
        MainWindowController::setCopyHookForTesting({});
        // The cancelled copy removed what it had made; nothing else was started.
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QCoreApplication::processEvents(); // completions of the cancelled copy find no controller
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void quittingOrClosingDuringARestoreEndsTheApplication_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("quit") << "quit";
        QTest::newRow("close, then quit") << "close";
    }

    void quittingOrClosingDuringARestoreEndsTheApplication()
    {
        // The application's own run and shutdown, in a process of its own in this home.
        QFETCH(QString, mode);
        RestoreFolder target;
        // The child reads the settings from disk, so what this process still holds in memory is
        // written out first.
        userDefaults->synchronize();
        QProcess child;
        // The child's output appears in this test's own log, where a failure in it can be read.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(buildDirectory() + "/bin/app_restore_child", {mode, target.path()});
        QVERIFY(child.waitForStarted(10000));
        QVERIFY2(child.waitForFinished(60000), "the application did not end");
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // Settings written at the end, no partial item left in the chosen folder.
        QFile prefs(qEnvironmentVariable("XDG_CONFIG_HOME") + "/io.ashvault.Ashvault.plist");
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        QVERIFY(prefs.readAll().contains("RestoreChildQuitting"));
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void statusFollowsBackupStatusChanged_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("accessButton");

        QTest::newRow("on") << 1 << ""
                            << "Status: automatic backup of items in your Trash is enabled and operational"
                            << "icon_status_ok" << false;
        // With the status on, the sentence stays "operational" although the Trash is broken: here
        // the checks are made only when the status is off, to say why it cannot be turned on.
        QTest::newRow("on, checks not asked") << 1 << "trash"
                                              << "Status: automatic backup of items in your Trash is "
                                                 "enabled and operational"
                                              << "icon_status_ok" << false;
        QTest::newRow("unsuitable disk") << 0 << "disk"
                                         << "Status: backup cannot be enabled because the volume holding "
                                            "your backups does not have a suitable file system"
                                         << "icon_status_error" << false;
        // The only row with the access button. It helps where the Trash cannot be read, not where
        // the disk is unsuitable.
        QTest::newRow("no access") << 0 << "trash"
                                   << "Status: backup cannot be enabled because Ashvault has no "
                                      "permission to read the Trash"
                                   << "icon_status_error" << true;
        QTest::newRow("off") << 0 << ""
                             << "Status: automatic backup of items in your Trash is currently turned off"
                             << "icon_status_paused" << false;
    }

    void statusFollowsBackupStatusChanged()
    {
        QFETCH(int, status);
        QFETCH(QString, breakage);
        QFETCH(QString, sentence);
        QFETCH(QString, image);
        QFETCH(bool, accessButton);

        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        // Worked out before the environment is changed below, since the folder's place may depend
        // on it.
        const QByteArray trashFiles = QFile::encodeName(StandardFolders::trashFilesFolder());
        QTemporaryDir ramFolder(QStringLiteral("/dev/shm/ashvault-test-XXXXXX"));
        if (breakage == "disk") {
            // A RAM file system keeps nothing: the disk check fails there.
            QVERIFY(ramFolder.isValid());
            qputenv("XDG_DATA_HOME", QFile::encodeName(ramFolder.path()));
        } else if (breakage == "trash") {
            // Root may read any folder; a Trash that is no folder cannot be listed by anyone.
            QVERIFY(removeItem(trashFiles));
            EngineFixture::writeFile(trashFiles, "not a folder");
        }
        setDefaultInt(kBackupStatusKey, status);
        // The page works out its status within this call, while the disk or the Trash is still
        // broken. That is why the environment and the Trash can be put right directly afterwards,
        // before the results are compared.
        notificationCenter->post(kBackupStatusChangedKey);
        qputenv("XDG_DATA_HOME", dataHome);
        if (breakage == "trash") {
            QVERIFY(removeItem(trashFiles));
            QVERIFY(StandardFolders::ensureTrashFolders());
        }

        QCOMPARE(m_page->statusLabel->text(), sentence);
        QCOMPARE(m_controller->statusImageName(), image);
        // The button is tested for being hidden by itself, which works whether or not the page is
        // the one shown.
        QCOMPARE(m_page->fullDiskButton->isHidden(), !accessButton);
        QCOMPARE(m_page->statusSwitch->isChecked(), status == 1);
        QVERIFY(!m_page->statusImage->pixmap().isNull());
    }

    void itemsThatCouldNotBeBackedUpAreShown_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("one") << 1 << "1 item in the Trash could not be backed up.";
        QTest::newRow("two") << 2 << "2 items in the Trash could not be backed up.";
    }

    void itemsThatCouldNotBeBackedUpAreShown()
    {
        QFETCH(int, count);
        QFETCH(QString, sentence);
        QList<BackupFailure> failures{{"huge.iso", "No space left on device"}, {"secret", "Permission denied"}};
        // Takes the first one or two failures of the list, depending on the row of the data.
        BackupFailures::replace(failures.mid(0, count));
        QLabel *label = m_page->failuresLabel;
        QTRY_VERIFY_WITH_TIMEOUT(!label->isHidden(), 5000);
        QVERIFY2(label->text().startsWith(sentence), qPrintable(label->text()));
        QVERIFY(label->toolTip().contains("huge.iso: No space left on device"));
        // The names and reasons on demand.
        AlertAnswersForTesting answers({"OK"});
        Q_EMIT label->linkActivated("details");
        // Clicking the link shows the alert within the same call, so the answer has been used by
        // now without a wait.
        QCOMPARE(answers.pending(), 0);
        const QString details = answers.asked().first().text;
        // One line for each failure, with the first one on top.
        QCOMPARE(details.split('\n').size(), count);
        QVERIFY(details.startsWith("huge.iso: No space left on device"));

        // An empty list means that nothing failed any more, and the label has to disappear.
        BackupFailures::replace({});
        QTRY_VERIFY_WITH_TIMEOUT(label->isHidden(), 5000);
    }

    void switchWritesStatusAndRefreshes()
    {
        int posts = 0;
        // Counts the notices, to show that a click on the switch posts exactly one.
        const quint64 token = notificationCenter->addObserver(kBackupStatusChangedKey, [&](const auto &) { ++posts; });
        QTest::mouseClick(m_page->statusSwitch, Qt::LeftButton);
        QCOMPARE(defaultInt(kBackupStatusKey), 1);
        QCOMPARE(posts, 1);
        QVERIFY(m_page->statusSwitch->isChecked());
        QVERIFY(m_page->statusLabel->text().contains("enabled and operational"));

        QTest::mouseClick(m_page->statusSwitch, Qt::LeftButton);
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
        QCOMPARE(posts, 2);

        // Switched on while the Trash cannot be read: the check turns it off again.
        const QByteArray trashFiles = QFile::encodeName(StandardFolders::trashFilesFolder());
        QVERIFY(removeItem(trashFiles));
        EngineFixture::writeFile(trashFiles, "not a folder");
        QTest::mouseClick(m_page->statusSwitch, Qt::LeftButton);
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
        // The click wrote a status that the check took back, yet the count rises only from 2 to 3:
        // turning it off again sends no notice of its own.
        QCOMPARE(posts, 3);
        QVERIFY(!m_page->statusSwitch->isChecked());
        QVERIFY(!m_page->fullDiskButton->isHidden());

        // The access button leads to the Trash (there is no permission pane here).
        QList<QUrl> opened;
        workspace->setOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        // The file put in the Trash folder's place is taken away, so that the address can again
        // stand for a folder.
        QVERIFY(removeItem(trashFiles));
        m_page->fullDiskButton->click();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(StandardFolders::trashFilesFolder())});
        // The observer refers to the local counter and must not outlive it.
        notificationCenter->removeObserver(token);
    }
};

ASHVAULT_TEST_MAIN(TestMainWindowController)
#include "tst_mainwindowcontroller.moc"
