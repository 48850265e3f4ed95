// The backups page driven as a user would: the list and its totals, restore through
// the folder panel and the alerts, delete, and the status area with its switch.
#include "testmain.h"
#include "widgetsupport.h"

#include "ashvault/enginefixture.h"

#include <ashvault/app/backupspage.h>
#include <ashvault/engine/backupfailures.h>
#include <ashvault/app/mainwindowcontroller.h>
#include <ashvault/app/switchbutton.h>
#include <ashvault/app/windowlayouts.h>
#include <lumakit/core/alert.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/services/interfacefiles.h>
#include <platform/workspace.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QThread>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>

namespace {
const QByteArray kReport = "2021-03-07_09.05.02__Report.pdf";
const QByteArray kFolder = "2021-03-08_10.00.00__Photos";
const QByteArray kLatin1 = "2021-03-09_11.00.00__caf\xE9.txt"; // not UTF-8
const QByteArray kGone = "2021-03-10_12.00.00__Gone.txt";

constexpr qint64 kMiB = 1048576;

// Closes any modal dialog still open after the test's bounded time, so a dialog
// that was not answered fails the test instead of hanging it.
class ModalWatchdog final
{
public:
    explicit ModalWatchdog(int milliseconds = 15000)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [] {
            while (QWidget *modal = QApplication::activeModalWidget()) {
                qWarning("closing an unanswered dialog: %s", qPrintable(modal->windowTitle()));
                modal->close();
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
            }
        });
        m_timer.start(milliseconds);
    }

private:
    QTimer m_timer;
};

// A folder to restore into, removed byte-exactly afterwards (names need not be UTF-8).
class RestoreFolder final
{
public:
    RestoreFolder()
    {
        m_dir.setAutoRemove(false);
    }
    ~RestoreFolder() { removeItem(bytes()); }
    QString path() const { return m_dir.path(); }
    QByteArray bytes() const { return QFile::encodeName(m_dir.path()); }

private:
    QTemporaryDir m_dir{QDir::homePath() + "/restore-XXXXXX"};
};
} // namespace

class TestMainWindowController final : public QObject
{
    Q_OBJECT

private:
    QMainWindow *m_window = nullptr;
    MainWindowController *m_controller = nullptr;
    BackupsPage *m_page = nullptr;
    QObject m_owner; // not an AppDelegate: the layout only builds the window

    static QString record(const QByteArray &name) { return nameFromBytes(name); }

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
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isMeasuring(), 10000);
    }

    QStringList rowTexts() const
    {
        QStringList texts;
        for (int row = 0; row < m_controller->model()->rowCount(); ++row)
            texts << m_controller->model()->index(row, 0).data().toString();
        return texts;
    }

    void selectRows(const QList<int> &rows)
    {
        QTableView *table = m_page->table;
        table->clearSelection();
        for (const int row : rows)
            table->selectionModel()->select(m_controller->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    void waitForRestore() { QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isRestoring(), 10000); }

    // Answers the folder panel with `folder` (and what follows with `answers`).
    static std::unique_ptr<ModalAnswerer> answerPanel(const QString &folder, const QStringList &answers)
    {
        auto answerer = std::make_unique<ModalAnswerer>(answers);
        answerer->beforeAnswer = [folder](QWidget *modal) {
            if (auto *dialog = modal->findChild<QFileDialog *>())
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

    void init()
    {
        EngineFixture::reset();
        setDefaultInt(kBackupStatusKey, 0);
        addBackup(kReport, kMiB);                                      // 1.00 MB
        QVERIFY(mkdir((EngineFixture::backups() + '/' + kFolder).constData(), 0755) == 0);
        EngineFixture::makeSparse(EngineFixture::backups() + '/' + kFolder + "/a.jpg", kMiB);
        EngineFixture::makeSparse(EngineFixture::backups() + '/' + kFolder + "/b.jpg", kMiB / 2);
        BackupRecords::append(record(kFolder), QDateTime::currentDateTimeUtc()); // 1.50 MB
        EngineFixture::writeFile(EngineFixture::backups() + '/' + kLatin1, "latin-1 name");
        BackupRecords::append(record(kLatin1), QDateTime::currentDateTimeUtc());
        BackupRecords::append(record(kGone), QDateTime::currentDateTimeUtc()); // no item
        openWindow();
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        workspace->setOpener({});
    }

    void rowsOldestFirstWithSizesAndDefunct()
    {
        const QString latin1Shown = displayName(record(kLatin1));
        QCOMPARE(rowTexts(), (QStringList{
                                 "2021-03-07_09.05.02__Report.pdf [1.00 MB]",
                                 "2021-03-08_10.00.00__Photos [1.50 MB]",
                                 latin1Shown + " [0.00 MB]",
                                 "2021-03-10_12.00.00__Gone.txt !___ DEFUNCT BACKUP ___!",
                             }));
        QVERIFY(latin1Shown.contains(QChar(0xFFFD)));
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
        m_controller->refreshBackupDisplay();
        // The count at once; the size once the background sum is in.
        QCOMPARE(m_page->totalsLabel->text(), QStringLiteral("Status: 4 backups"));
        QTRY_COMPARE_WITH_TIMEOUT(m_page->totalsLabel->text(),
                                  QStringLiteral("Status: 4 backups for a total size of 2.50 MB"), 10000);
    }

    void followsBackupsChanged()
    {
        addBackup("2021-03-11_08.00.00__New.txt", 2 * kMiB);
        notificationCenter->post(kBackupsChangedKey);
        QCOMPARE(m_controller->model()->rowCount(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts().last(), QStringLiteral("2021-03-11_08.00.00__New.txt [2.00 MB]"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->totalsLabel->text(),
                                  QStringLiteral("Status: 5 backups for a total size of 4.50 MB"), 10000);
    }

    void listKeepsItsPlaceAndSelectionWhenTheRecordsChange()
    {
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
        QTRY_VERIFY(bar->maximum() > 100);
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        selectRows({150});

        // A pass adds a backup at the end and announces it.
        BackupRecords::append(QStringLiteral("2021-05-01_00.00.00__new"), QDateTime::currentDateTimeUtc());
        notificationCenter->post(kBackupsChangedKey);
        QCOMPARE(m_controller->model()->rowCount(), 305);
        QCOMPARE(bar->value(), scrolled);
        const QModelIndexList rows = m_page->table->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().row(), 150);
        QVERIFY(m_page->deleteButton->isEnabled());
    }

    void sizeFollowsAnItemRemovedFromOutside()
    {
        QVERIFY(removeItem(EngineFixture::backups() + '/' + kReport));
        m_controller->refreshBackupDisplay();
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts().first(),
                                  QStringLiteral("2021-03-07_09.05.02__Report.pdf !___ DEFUNCT BACKUP ___!"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->totalsLabel->text(),
                                  QStringLiteral("Status: 4 backups for a total size of 1.50 MB"), 10000);
    }

    void restoreIntoChosenFolderNeverOverwrites()
    {
        ModalWatchdog watchdog;
        RestoreFolder target;
        const QByteArray folder = target.bytes();

        // Report.pdf and the file whose name is not UTF-8, restored byte-exactly.
        selectRows({0, 2});
        auto answerer = answerPanel(target.path(), {"Restore"});
        m_page->restoreButton->click();
        waitForRestore();
        QCOMPARE(answerer->pending(), 0);
        QCOMPARE(answerer->seen().size(), 1); // the panel, no alert
        QCOMPARE(QFileInfo(target.path() + "/Report.pdf").size(), kMiB);
        QCOMPARE(EngineFixture::readFile(folder + "/caf\xE9.txt"), QByteArray("latin-1 name"));
        // Restoring copies: the backups stay.
        QCOMPARE(BackupRecords::backups().size(), 4);
        QVERIFY(QFile::exists(QFile::decodeName(EngineFixture::backups() + '/' + kReport)));

        // Again into the same folder: one alert per row, nothing replaced.
        EngineFixture::writeFile(folder + "/Report.pdf", "the user's newer file");
        answerer = answerPanel(target.path(), {"Restore", "OK", "OK"});
        m_page->restoreButton->click();
        waitForRestore();
        QCOMPARE(answerer->pending(), 0);
        const QString message = QStringLiteral(
            "Item cannot be restored because target URL already exists. For safety Ashvault will not overwrite "
            "existing files with backups. Please select a clean folder to restore backups to.\n\n");
        QCOMPARE(answerer->seen().size(), 3);
        QVERIFY2(answerer->seen().at(1).contains(message + target.path() + "/Report.pdf"),
                 qPrintable(answerer->seen().at(1)));
        QVERIFY(answerer->seen().at(2).contains(message + displayPath(folder + "/caf\xE9.txt")));
        QCOMPARE(EngineFixture::readFile(folder + "/Report.pdf"), QByteArray("the user's newer file"));
    }

    void restoreOfDefunctBackupReportsTheCopyError()
    {
        ModalWatchdog watchdog;
        RestoreFolder target;
        selectRows({1, 3}); // the folder, then the defunct one
        auto answerer = answerPanel(target.path(), {"Restore", "D'Oh"});
        m_page->restoreButton->click();
        waitForRestore();
        QCOMPARE(answerer->pending(), 0);
        QCOMPARE(answerer->seen().size(), 2);
        QVERIFY2(answerer->seen().at(1).contains("Restore of item failed with error "), qPrintable(answerer->seen().at(1)));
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
        selectRows({4});
        auto answerer = answerPanel(target.path(), {"Restore"});
        m_page->restoreButton->click();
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
        m_page->restoreButton->click();
        QCOMPARE(answerer->pending(), 0);
        QCOMPARE(answerer->seen().size(), 1);
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void nothingSelectedDisablesTheButtonsAndOnlyBeeps_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("restore") << "restoreButton";
        QTest::newRow("delete") << "deleteButton";
    }

    void nothingSelectedDisablesTheButtonsAndOnlyBeeps()
    {
        QFETCH(QString, button);
        auto *control = m_page->findChild<QPushButton *>(button);
        ModalAnswerer answerer({"Cancel"}); // would close a panel that must not appear
        m_page->table->clearSelection();
        QVERIFY(!control->isEnabled());
        // The operations themselves (the Delete key reaches one) only beep.
        const int beeps = systemBeepCount();
        if (button == "restoreButton")
            m_controller->restoreBackups();
        else
            m_controller->deleteBackups();
        QCOMPARE(systemBeepCount(), beeps + 1);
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
        QVERIFY2(answers.asked().first().message.startsWith(
                     "Are you sure you want to remove 2 backups with a total size of 1.00 MB?"),
                 qPrintable(answers.askedTexts().join('\n')));
        QCOMPARE(answers.asked().first().buttons, QStringList({"Delete Backups", "Cancel"}));
        QCOMPARE(BackupRecords::backups().size(), 4);

        answers.enqueue("Delete Backups");
        m_window->findChild<QStackedWidget *>()->setCurrentWidget(m_page);
        m_window->activateWindow();
        m_page->table->setFocus();
        QTRY_VERIFY(m_page->table->hasFocus());
        QTest::keyClick(m_page->table, Qt::Key_Delete); // the key asks the same question
        const QStringList expected{record(kFolder), record(kLatin1)};
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups(), expected, 10000);
        QCOMPARE(answers.asked().size(), 2);
        QCOMPARE(QStringList(BackupRecords::backupDates().keys()), QStringList({record(kFolder), record(kLatin1)}));
        // The window follows the engine's announcement.
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->model()->rowCount(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QFile::decodeName(EngineFixture::backups() + '/' + kReport)), 10000);
        // One beep, for the backup whose item was already gone.
        QTRY_COMPARE_WITH_TIMEOUT(systemBeepCount(), beeps + 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->totalsLabel->text(),
                                  QStringLiteral("Status: 2 backups for a total size of 1.50 MB"), 10000);
        QVERIFY(QFileInfo::exists(QFile::decodeName(EngineFixture::backups() + '/' + kFolder)));
    }

    void deleteWithoutAskingOnceTheUserSaidSo()
    {
        AlertAnswersForTesting answers({{"Delete Backups", true}});
        selectRows({0});
        m_page->deleteButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups().size(), 3, 10000);
        QVERIFY(answers.asked().first().message.contains(
            "remove the backup \"2021-03-07_09.05.02__Report.pdf\" with a size of 1.00 MB?"));
        // Ticked and confirmed: the next batch goes without a question.
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->model()->rowCount(), 3, 10000);
        selectRows({0, 1});
        m_page->deleteButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups(), QStringList{record(kGone)}, 10000);
        QCOMPARE(answers.asked().size(), 1);
        userDefaults->removeObject(MainWindowController::deleteWithoutAskingKey());
    }

    void deleteByTheNamesShownEvenWhenTheRecordsMoved()
    {
        // The first record goes without a notification: the selected row still means the
        // backup the user saw.
        selectRows({1});
        BackupRecords::update([](QStringList &names, QVariantMap &) { names.removeFirst(); });
        AlertAnswersForTesting answers({"Delete Backups"});
        m_page->deleteButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(BackupRecords::backups(), QStringList({record(kLatin1), record(kGone)}), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QFile::decodeName(EngineFixture::backups() + '/' + kFolder)), 10000);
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
        MainWindowController::setCopyHookForTesting([&](CopyStep step, const QByteArray &, const std::atomic<bool> &cancel) {
            if (step != CopyStep::WriteData)
                return 0;
            copying = true;
            for (int i = 0; i < 4000 && !cancel.load(); ++i)
                QThread::msleep(5);
            return 0;
        });
        selectRows({0, 1});
        auto answerer = answerPanel(target.path(), {"Restore"});
        m_page->restoreButton->click();
        QVERIFY(m_controller->isRestoring());
        QTRY_VERIFY_WITH_TIMEOUT(copying.load(), 10000);
        if (progressShown)
            QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<QProgressDialog *>() &&
                                         m_window->findChild<QProgressDialog *>()->isVisible(),
                                     10000);
        // The window goes as the delegate lets it go when it closes.
        delete m_window;
        m_window = nullptr;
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
        userDefaults->synchronize();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(buildDirectory() + "/bin/app_restore_child", {mode, target.path()});
        QVERIFY(child.waitForStarted(10000));
        QVERIFY2(child.waitForFinished(60000), "the application did not end");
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

        QTest::newRow("on") << 1 << "" << "Status: automatic backup of items in your Trash is enabled and operational"
                            << "icon_status_ok" << false;
        QTest::newRow("on, checks not asked") << 1 << "trash" << "Status: automatic backup of items in your Trash is "
                                                                  "enabled and operational"
                                              << "icon_status_ok" << false;
        QTest::newRow("unsuitable disk") << 0 << "disk" << "Status: backup cannot be enabled because the volume holding "
                                                          "your backups does not have a suitable file system"
                                         << "icon_status_error" << false;
        QTest::newRow("no access") << 0 << "trash" << "Status: backup cannot be enabled because Ashvault has no "
                                                     "permission to read the Trash"
                                   << "icon_status_error" << true;
        QTest::newRow("off") << 0 << "" << "Status: automatic backup of items in your Trash is currently turned off"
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
        notificationCenter->post(kBackupStatusChangedKey);
        qputenv("XDG_DATA_HOME", dataHome);
        if (breakage == "trash") {
            QVERIFY(removeItem(trashFiles));
            QVERIFY(StandardFolders::ensureTrashFolders());
        }

        QCOMPARE(m_page->statusLabel->text(), sentence);
        QCOMPARE(m_controller->statusImageName(), image);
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
        BackupFailures::replace(failures.mid(0, count));
        QLabel *label = m_page->failuresLabel;
        QTRY_VERIFY_WITH_TIMEOUT(!label->isHidden(), 5000);
        QVERIFY2(label->text().startsWith(sentence), qPrintable(label->text()));
        QVERIFY(label->toolTip().contains("huge.iso: No space left on device"));
        // The names and reasons on demand.
        AlertAnswersForTesting answers({"OK"});
        Q_EMIT label->linkActivated("details");
        QCOMPARE(answers.pending(), 0);
        const QString details = answers.asked().first().text;
        QCOMPARE(details.split('\n').size(), count);
        QVERIFY(details.startsWith("huge.iso: No space left on device"));

        BackupFailures::replace({});
        QTRY_VERIFY_WITH_TIMEOUT(label->isHidden(), 5000);
    }

    void switchWritesStatusAndRefreshes()
    {
        int posts = 0;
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
        QCOMPARE(posts, 3);
        QVERIFY(!m_page->statusSwitch->isChecked());
        QVERIFY(!m_page->fullDiskButton->isHidden());

        // The access button leads to the Trash (there is no permission pane here).
        QList<QUrl> opened;
        workspace->setOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        QVERIFY(removeItem(trashFiles));
        m_page->fullDiskButton->click();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(StandardFolders::trashFilesFolder())});
        notificationCenter->removeObserver(token);
    }
};

ASHVAULT_TEST_MAIN(TestMainWindowController)
#include "tst_mainwindowcontroller.moc"
