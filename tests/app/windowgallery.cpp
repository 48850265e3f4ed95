// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shows the main window's pages, the backups table's context menu, the restore panel,
// the questions asked before backups are restored over something or deleted, the alerts
// of a refused switch-on and of quitting, the about window, the rating window's pages and
// the crash and update questions, with a few backups in a temporary home, and saves a
// picture of each:
//     app_window_gallery OUTPUT_FOLDER
// Run it on an X display (scripts/screenshots-windows.sh uses Xvfb): each picture is
// taken from the screen with ImageMagick's `import`, as a user would see it.
#include "widgetsupport.h"

#include <lumakit/widgets/progresssheets.h>

#include <ashvault/app/appdelegate.h>
#include <ashvault/app/backupspage.h>
#include <ashvault/app/batchprogress.h>
#include <ashvault/app/emptyingbar.h>
#include <ashvault/app/mainwindowcontroller.h>
#include <ashvault/app/restorequeue.h>
#include <ashvault/app/settingspage.h>
#include <ashvault/app/traypresenter.h>
#include <ashvault/app/windowlayouts.h>
#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backupfailures.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/crashreporter.h>
#include <lumakit/desktop/ratingwindow.h>
#include <lumakit/desktop/updatecheck.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/diagnostics/crashlogwriter.h>
#include <lumakit/services/interfacefiles.h>
#include <lumakit/services/loginitemmanager.h>
#include <platform/translations.h>
#include <platform/standardfolders.h>
#include <platform/userdefaults.h>

#include <QScreen>
#include <QProgressBar>
#include <QSignalSpy>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <functional>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString g_folder;
int g_failures = 0;

void capture(QWidget *window, const QString &name)
{
    // Settling longer: the sizes of the backups arrive after the first paint.
    if (!captureWindow(window, QDir(g_folder).filePath(name + QStringLiteral(".png")), 400, 8))
        ++g_failures;
}

void makeBackup(const QString &name, qint64 size, bool folder = false)
{
    const QByteArray path = QFile::encodeName(lw->suppURL().toLocalFile() + QLatin1Char('/') + name);
    if (folder) {
        mkdir(path.constData(), 0755);
        for (int i = 0; i < 3; ++i) {
            const int fd = open((path + "/photo" + QByteArray::number(i) + ".jpg").constData(),
                                O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0 && ftruncate(fd, size / 3) != 0)
                std::perror("ftruncate");
            close(fd);
        }
    } else if (size >= 0) {
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0 && ftruncate(fd, size) != 0)
            std::perror("ftruncate");
        close(fd);
    }
    BackupRecords::append(name, QDateTime::currentDateTimeUtc());
}

// Waits until a progress sheet over `window` is up (or, with `shown` false, gone): the
// sheets' calls are queued to the main thread.
void waitForSheet(QWidget *window, bool shown)
{
    const bool done = QTest::qWaitFor(
        [&] {
            const QList<QWidget *> sheets = window->findChildren<QWidget *>(QStringLiteral("ProgressSheet"));
            return std::any_of(sheets.cbegin(), sheets.cend(), [](QWidget *sheet) { return sheet->isVisible(); }) ==
                   shown;
        },
        10000);
    if (!done) {
        std::fprintf(stderr, "the progress sheet did not %s\n", shown ? "appear" : "go");
        ++g_failures;
    }
}

// Takes the picture of the next question, then answers it with `answer`; `ask` puts it.
void captureQuestion(const QString &name, const QString &answer, const std::function<void()> &ask)
{
    ModalAnswerer answerer({answer});
    answerer.beforeAnswer = [name](QWidget *dialog) { capture(dialog, name); };
    ask();
    if (!QTest::qWaitFor([&] { return answerer.pending() == 0; }, 10000)) {
        std::fprintf(stderr, "%s: no question appeared\n", qPrintable(name));
        ++g_failures;
    }
}

// The Trash made unreadable while `show` runs.
void withUnreadableTrash(const std::function<void()> &show)
{
    const QByteArray trashFiles = QFile::encodeName(StandardFolders::trashFilesFolder());
    rmdir(trashFiles.constData());
    close(open(trashFiles.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    show();
    unlink(trashFiles.constData());
    StandardFolders::ensureTrashFolders();
}
QPalette darkPalette()
{
    QPalette palette;
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor dimmed(0x80, 0x80, 0x80);
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    palette.setColor(QPalette::Light, QColor(0x45, 0x45, 0x45));
    palette.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    palette.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    return palette;
}
} // namespace

int main(int argc, char **argv)
{
    TemporaryHome home;
    QApplication app(argc, argv);
    // ASHVAULT_GALLERY_LANGUAGE=de shows the windows in German, to check their layout in a
    // language with longer words.
    const QLocale language(qEnvironmentVariable("ASHVAULT_GALLERY_LANGUAGE", QStringLiteral("en")));
    QLocale::setDefault(language);
    installTranslations(language);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);

    registerEngineDefaults();
    new Lumakit;
    StandardFolders::ensureTrashFolders();
    QDir().mkpath(lw->suppURL().toLocalFile());
    registerWindowInterfaces();

    makeBackup(QStringLiteral("2024-05-02_14.31.07__Quarterly Report.pdf"), 2'481'152);
    makeBackup(QStringLiteral("2024-05-03_09.12.44__Holiday photos"), 48'234'496, true);
    makeBackup(QStringLiteral("2024-05-06_17.45.10__notes.txt"), 5'312);
    makeBackup(QStringLiteral("2024-05-07_08.02.59__old-draft.odt"), -1); // removed from outside
    makeBackup(QStringLiteral("2024-05-08_11.20.31__budget 2024.ods"), 734'003);
    makeBackup(QStringLiteral("2024-05-09_16.05.00__presentation-final-FINAL-v3-really.odp"), 12'582'912);
    // Where most of them were trashed from; the report's place is taken again since.
    const QByteArray documents = QFile::encodeName(StandardFolders::documents());
    const QDateTime now = QDateTime::currentDateTime();
    const QList<std::pair<const char *, QByteArray>> origins{
        {"2024-05-02_14.31.07__Quarterly Report.pdf", documents + "/Work/Quarterly Report.pdf"},
        {"2024-05-03_09.12.44__Holiday photos", QFile::encodeName(QDir::homePath()) + "/Pictures/Holiday photos"},
        {"2024-05-06_17.45.10__notes.txt", QFile::encodeName(QDir::homePath()) + "/Desktop/notes.txt"},
        {"2024-05-08_11.20.31__budget 2024.ods", documents + "/Finance/budget 2024.ods"},
    };
    for (qsizetype i = 0; i < origins.size(); ++i)
        BackupRecords::setOrigin(QString::fromUtf8(origins.at(i).first),
                                 {origins.at(i).second, now.addSecs(-3600 * (30 - 7 * i))});
    QDir().mkpath(QFile::decodeName(documents + "/Work"));
    if (QFile taken(QFile::decodeName(documents + "/Work/Quarterly Report.pdf")); !taken.open(QIODevice::WriteOnly))
        ++g_failures;
    setDefaultInt(kBackupStatusKey, 1);

    QObject owner;
    auto *window = qobject_cast<QMainWindow *>(loadInterfaceFile(QStringLiteral("MainWindow"), &owner));
    auto *stack = window->findChild<QStackedWidget *>();
    auto *toolbar = window->findChild<QToolBar *>();
    auto *documentation = qobject_cast<QMainWindow *>(loadInterfaceFile(QStringLiteral("DocumentationWindow"), &owner));
    QWidget *help = contentView(documentation);
    stack->addWidget(help);
    // The settings page as the application shows it, with a visibility and a login item manager.
    auto *settings =
        new SettingsPage(new VisibilityManager(&app), nullptr, SettingsPage::Build::Now, new LoginItemManager(&app));
    delete stack->widget(0);
    stack->insertWidget(0, settings);
    window->move(40, 40);
    window->show();

    const auto showPage = [&](int position, QWidget *page) {
        stack->setCurrentWidget(page);
        toolbar->actions().at(position)->setChecked(true);
    };
    showPage(0, stack->widget(0));
    capture(window, QStringLiteral("page-settings"));
    showPage(1, stack->widget(1));
    capture(window, QStringLiteral("page-backups"));
    // The same two pages under a dark palette, as a dark desktop theme gives one.
    {
        const QPalette light = QApplication::palette();
        QApplication::setPalette(darkPalette());
        showPage(0, stack->widget(0));
        capture(window, QStringLiteral("page-settings-dark"));
        showPage(1, stack->widget(1));
        capture(window, QStringLiteral("page-backups-dark"));
        QApplication::setPalette(light);
    }

    auto *controller = window->findChild<MainWindowController *>();
    // Backup off on a machine where the Trash cannot be read, with items the last pass could not copy.
    BackupFailures::replace({{QStringLiteral("disk-image.iso"), QStringLiteral("No space left on device")},
                             {QStringLiteral("private"), QStringLiteral("Permission denied")}});
    QCoreApplication::processEvents(); // the status change it posts
    withUnreadableTrash([&] {
        setDefaultInt(kBackupStatusKey, 0);
        controller->refreshStatusDisplay();
        capture(window, QStringLiteral("page-backups-no-access"));
    });
    BackupFailures::replace({});
    QCoreApplication::processEvents();
    // Backup off on a volume that keeps nothing (a RAM file system).
    {
        QTemporaryDir ram(QStringLiteral("/dev/shm/ashvault-gallery-XXXXXX"));
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(ram.path()));
        controller->refreshStatusDisplay();
        qputenv("XDG_DATA_HOME", dataHome);
        capture(window, QStringLiteral("page-backups-unsuitable-disk"));
    }
    controller->refreshStatusDisplay();

    auto *table = window->findChild<QTableView *>();
    auto *page = window->findChild<BackupsPage *>();
    // After a restore: what went where; the items the settings left out; a pass running.
    {
        BackupFailures::replaceSkipped(
            {{QStringLiteral("Holiday.MOV"), QStringLiteral("files of type .mov are left out in the settings")},
             {QStringLiteral("disk.iso"), QStringLiteral("files of type .iso are left out in the settings")}});
        QTemporaryDir restored;
        QSignalSpy finished(controller, &MainWindowController::restoreFinished);
        controller->restore({QStringLiteral("2024-05-06_17.45.10__notes.txt")}, restored.path());
        if (!finished.wait(10000))
            ++g_failures;
        page->passBar->show();
        page->passLabel->setText(MainWindowController::tr("Backing up items from the Trash…"));
        page->passLabel->show();
        capture(window, QStringLiteral("page-backups-feedback"));
        const QPalette light = QApplication::palette();
        QApplication::setPalette(darkPalette());
        capture(window, QStringLiteral("page-backups-feedback-dark"));
        QApplication::setPalette(light);
        page->passBar->hide();
        page->passLabel->hide();
        page->feedbackLabel->hide();
        BackupFailures::replaceSkipped({});
        QCoreApplication::processEvents();
    }
    // The context menu of a selected row, shown over the window; from here on in the
    // records' order, the report (whose place is taken) first.
    table->sortByColumn(-1, Qt::AscendingOrder);
    {
        table->selectRow(0);
        QMenu menu(table);
        menu.addActions(table->actions());
        menu.popup(table->viewport()->mapToGlobal(table->visualRect(table->model()->index(0, 1)).center()));
        capture(window, QStringLiteral("page-backups-menu"));
        menu.close();
    }
    // Restoring in place over an item of the same name asks once (Keep Both is the default).
    captureQuestion(QStringLiteral("question-keep-both"), QStringLiteral("Cancel"),
                    [&] { page->restoreButton->click(); });
    // Sorted by deletion date, newest first, and searched.
    table->sortByColumn(2, Qt::DescendingOrder);
    page->searchField->setText(QStringLiteral("o"));
    capture(window, QStringLiteral("page-backups-sorted-searched"));
    page->searchField->setText(QStringLiteral("no such backup"));
    capture(window, QStringLiteral("page-backups-no-match"));
    page->searchField->clear();
    table->sortByColumn(-1, Qt::AscendingOrder);

    // One emptying of the Trash: the table keeps to its backups, with the bar that undoes it.
    {
        const QStringList emptied{QStringLiteral("2024-05-03_09.12.44__Holiday photos"),
                                  QStringLiteral("2024-05-06_17.45.10__notes.txt"),
                                  QStringLiteral("2024-05-08_11.20.31__budget 2024.ods")};
        const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-600);
        BackupRecords::setInTrash({QStringLiteral("2024-05-09_16.05.00__presentation-final-FINAL-v3-really.odp")});
        BackupRecords::recordEmptying({when, {}, emptied});
        window->findChild<MainWindowController *>()->refreshBackupDisplay();
        capture(window, QStringLiteral("page-backups-trash-column"));
        page->emptyingBar->showEmptying(when);
        capture(window, QStringLiteral("page-backups-emptying"));
        page->emptyingBar->showAll();
    }

    // The question before the selected backups are deleted (Cancel is the default).
    table->selectRow(0);
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    captureQuestion(QStringLiteral("question-delete-selected"), QStringLiteral("Cancel"),
                    [&] { window->findChild<BackupsPage *>()->deleteButton->click(); });
    // The same question as the screen shows it: centred on the window.
    {
        ModalAnswerer answerer({QStringLiteral("Cancel")});
        answerer.beforeAnswer = [](QWidget *dialog) {
            // Pictured once the window manager has framed and placed it.
            // (Without a window manager it stays unframed: pictured as it is.)
            [[maybe_unused]] const bool framed =
                QTest::qWaitFor([dialog] { return dialog->frameGeometry() != dialog->geometry(); }, 2000);
            if (!dialog->screen()->grabWindow(0).save(
                    QDir(g_folder).filePath(QStringLiteral("question-on-screen.png"))))
                ++g_failures;
        };
        table->selectRow(1);
        page->deleteButton->click();
        [[maybe_unused]] const bool answered = QTest::qWaitFor([&] { return answerer.pending() == 0; }, 10000);
    }
    table->clearSelection();
    // Delete-all from the tray.
    {
        Ashvault engine(nullptr, false);
        TrayPresenter presenter(&engine);
        captureQuestion(QStringLiteral("question-delete-all"), QStringLiteral("Cancel"),
                        [&] { presenter.deleteAllBackups(); });
    }

    // Progress sheets over the window: a counted one that can stop, an extended one.
    {
        constexpr quint64 kMiB = 1 << 20;
        beginCountedProgress(window, RestoreQueue::tr("Restoring %n Backup(s)", nullptr, 46), [] {});
        setCountedProgress(window, 39, BatchProgress{18, 46, 18 * kMiB, 46 * kMiB}.text());
        waitForSheet(window, true);
        capture(window, QStringLiteral("sheet-counted"));
        endCountedProgress(window);
        waitForSheet(window, false);
        beginExtendedProgress(window, QStringLiteral("Checking Backups"));
        setExtendedProgressMessage(window, QStringLiteral("Reading the backup folder"));
        setExtendedProgressDetail(window,
                                  QStringLiteral("/home/user/.local/share/Ashvault/2021-03-07_09.05.02__A rather long "
                                                 "folder name that does not fit/and a file inside it.txt"));
        waitForSheet(window, true);
        capture(window, QStringLiteral("sheet-extended"));
        endExtendedProgress(window, true);
        waitForSheet(window, false);
    }

    showPage(3, help);
    capture(window, QStringLiteral("page-documentation"));
    // The help under a dark palette: its page follows it.
    {
        const QPalette light = QApplication::palette();
        QApplication::setPalette(darkPalette());
        capture(window, QStringLiteral("page-documentation-dark"));
        QApplication::setPalette(light);
    }
    window->resize(window->minimumSize());
    showPage(0, stack->widget(0));
    capture(window, QStringLiteral("page-settings-smallest"));
    showPage(1, stack->widget(1));
    capture(window, QStringLiteral("page-backups-smallest"));
    window->resize(820, 720);

    // The restore panel, opened from the backups page and cancelled after its picture.
    showPage(1, stack->widget(1));
    window->findChild<QTableView *>()->selectRow(0);
    ModalAnswerer answerer({QStringLiteral("Cancel")});
    answerer.beforeAnswer = [](QWidget *panel) { capture(panel, QStringLiteral("restore-panel")); };
    window->findChild<BackupsPage *>()->restoreToButton->click();

    // A limit below the backup folder's size asks first.
    showPage(0, stack->widget(0));
    captureQuestion(QStringLiteral("question-lower-limit"), QStringLiteral("Cancel"),
                    [&] { settings->trimSpin->setValue(20); });

    // The tray's "Turn Backups On" where the Trash cannot be read, and its Quit.
    {
        AppDelegate delegate;
        withUnreadableTrash([&] {
            setDefaultInt(kBackupStatusKey, 0);
            captureQuestion(QStringLiteral("alert-switch-on-refused"), QStringLiteral("OK"),
                            [&] { delegate.toggleStatus(nullptr); });
        });
        captureQuestion(QStringLiteral("alert-quit"), QStringLiteral("Continue running"),
                        [&] { delegate.terminate(nullptr); });
    }

    auto *about = qobject_cast<QWidget *>(loadInterfaceFile(QStringLiteral("PromotionWindow"), &owner));
    about->move(60, 60);
    about->show();
    capture(about, QStringLiteral("promotion-window"));

    // The rating window's three pages, and the questions of the crash check and the
    // update check.
    {
        InfoValuesForTesting info;
        info.set(kAlternativetoProductPageKey, QStringLiteral("https://alt.example/a"));
        auto *rating = new KTRatingWindowController;
        rating->introTextField->setText(
            AppDelegate::tr("You've now used [APPNAME] to successfully perform [USAGES_ASKREVIEW] operations on "
                            "your data.")
                .replace(QStringLiteral("[APPNAME]"), QStringLiteral("Ashvault"))
                .replace(QStringLiteral("[USAGES_ASKREVIEW]"), QStringLiteral("20")));
        rating->move(60, 60);
        rating->show();
        capture(rating, QStringLiteral("rating-first"));
        rating->happyClicked();
        capture(rating, QStringLiteral("rating-happy"));
        rating->problemsClicked();
        capture(rating, QStringLiteral("rating-unhappy"));
        rating->close();

        QDir().mkpath(CrashLogWriter::userCrashFolder());
        QFile report(CrashLogWriter::userCrashFolder() + QStringLiteral("/Ashvault_gallery.crash"));
        if (report.open(QIODevice::WriteOnly))
            report.write("Crashed Thread: 1\n");
        report.close();
        captureQuestion(QStringLiteral("alert-crash-report"), QStringLiteral("Cancel"),
                        [] { CheckAndReportCrashes(QString(), std::nullopt, std::nullopt); });
        QFile feed(QDir(g_folder).filePath(QStringLiteral("feed.xml")));
        if (feed.open(QIODevice::WriteOnly))
            feed.write("<enclosure sparkle:version=\"999\" sparkle:shortVersionString=\"9.9\"/>");
        feed.close();
        info.set(kFeedURLKey, QUrl::fromLocalFile(feed.fileName()).toString());
        captureQuestion(QStringLiteral("alert-update-available"), QStringLiteral("Cancel"), [] { checkForUpdates(); });
        feed.remove();
    }

    delete about;
    delete documentation;
    delete window;
    UserDefaults::standardUserDefaults()->synchronize();
    return g_failures == 0 ? 0 : 1;
}
