// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ashvault/enginefixture.h"
#include "testmain.h"
#include "widgetsupport.h"

#include <ashvault/app/traypresenter.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/namedimage.h>
#include <platform/workspace.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QSemaphore>

#include <atomic>
#include <memory>

namespace {
// Icons are compared by what they paint, since QIcon has no equality operator. QImage equality
// also takes in size and format, so both sides are drawn at the same 22 by 22 request and
// converted to the same format first.
QImage rendered(const QIcon &icon)
{
    return icon.pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Both icons must be non-null before the pixels are compared: two icons that paint nothing would
// give equal empty images, and a misspelt or missing image name would then pass.
bool showsImage(const QIcon &icon, const QString &name)
{
    const QIcon expected = namedImage(name);
    return !icon.isNull() && !expected.isNull() && rendered(icon) == rendered(expected);
}

// A separator has an empty text and still takes its place in the result, so positions in the list
// match positions in the menu.
QStringList titles(const QList<QAction *> &actions)
{
    QStringList result;
    for (const QAction *action : actions)
        result << action->text();
    return result;
}
} // namespace

// The tray menu's status line and backups submenu and the tray icon, as the presenter
// keeps them from the engine's notifications, linked the way the application delegate
// links it; and the menu's commands that open folders or ask first.
class TestTrayPresenter : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMenu> m_menu;
    // m_status and m_backups are owned by m_menu. Once it is reset they dangle until the next
    // init() sets them again, so use them only while the menu lives.
    QAction *m_status = nullptr;
    QMenu *m_backups = nullptr;
    // The manager is given the menu, and the presenter is given the engine and the manager.
    // Members are destroyed in reverse order, so the presenter goes first and the menu last, the
    // same order cleanup() uses.
    std::unique_ptr<VisibilityManager> m_visibility;
    std::unique_ptr<Ashvault> m_engine;
    std::unique_ptr<TrayPresenter> m_presenter;
    // Filled by the opener set in initTestCase(), which stays in place for the whole run. init()
    // empties it, so a test sees its own openings alone.
    QList<QUrl> m_opened;

    // Skips the two commands and the separator that init() puts at the head of the submenu; with
    // no backups listed the result is empty. The closing separator and the "Show All Backups…"
    // item are still included.
    QStringList listedBackups() const { return titles(m_backups->actions().mid(3)); }
    // The listed backups' names, without their dates and the last two items.
    QStringList listedNames() const
    {
        // An item's text is the name, a tab and the date, so "C.txt", a tab and a date give
        // "C.txt". The separator drops out by its empty text.
        QStringList names;
        for (const QString &title : listedBackups())
            if (!title.isEmpty() && title != QStringLiteral("Show All Backups…"))
                names << title.section(QLatin1Char('\t'), 0, 0);
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        EngineFixture::setUpProcess();
        // The opener records the URL and reports success, so tests can compare what was asked for
        // without a folder window coming up.
        workspace->setOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        // showsImage() is false for a missing expected image, so without the images the icon tests
        // would fail one after another for an unclear reason. A failure here stops the run before
        // the first test, with the cause as its message.
        QVERIFY2(!namedImage(QStringLiteral("icon_menubar_ok")).isNull(), "the build tree holds the named images");
    }

    // Qt Test runs this before each test function and again for each data row, so no row inherits
    // another's menu, engine or presenter.
    void init()
    {
        EngineFixture::reset();
        m_menu = std::make_unique<QMenu>();
        // The submenu starts with exactly three actions: two commands and a separator. The tests
        // count on that with mid(3), first(3) and at(3 + i), so a change here shifts those
        // positions too.
        m_status = m_menu->addAction(QStringLiteral("Status"));
        m_backups = new QMenu(QStringLiteral("Backups"), m_menu.get());
        m_backups->addAction(QStringLiteral("Open Backup Folder"));
        m_backups->addAction(QStringLiteral("Delete All Backups…"));
        m_backups->addSeparator();
        m_menu->addMenu(m_backups);

        // Stored before the manager is constructed, so that the value is already there whenever
        // the manager reads it.
        setDefaultInt(kVisibilityManagerValueKey, 2);
        m_visibility = std::make_unique<VisibilityManager>();
        m_visibility->setStatusItemMenu(m_menu.get());

        // No start-up pass: backup is off while the engine is made.
        setDefaultInt(kBackupStatusKey, 0);
        m_engine = std::make_unique<Ashvault>(nullptr, false);
        m_engine->settleSeconds = 0;
        // Switched on again once the engine exists. Tests that need backup off write 0 themselves
        // and announce it with a notification.
        setDefaultInt(kBackupStatusKey, 1);
        m_presenter = std::make_unique<TrayPresenter>(m_engine.get());
        // The presenter is constructed with the engine alone, so these links must be in place
        // before refreshGUI() can reach the menu and the icon. The submenu is handed over as its
        // menu action, not as the QMenu.
        m_presenter->statusMenuItem = m_status;
        m_presenter->backupsMenuItem = m_backups->menuAction();
        m_presenter->visibilityManager = m_visibility.get();
        // Gives the tests a known start: the line, the submenu and the icon already show the
        // enabled state. The "left alone" row of iconDuringAPass() relies on the icon drawn here.
        m_presenter->refreshGUI();
        m_opened.clear();
    }

    void cleanup()
    {
        // Work still running must end before the objects it may notify are destroyed. If it does
        // not end within ten seconds, QVERIFY returns here and the resets below are left out; the
        // next init() then replaces the objects.
        if (m_engine)
            QVERIFY(m_engine->finishWork(10000));
        // Users go before what they use: the presenter points at the engine, the manager and the
        // menu's actions, and the manager was given the menu.
        m_presenter.reset();
        m_engine.reset();
        m_visibility.reset();
        m_menu.reset();
    }

    // The status line and the tray use different images for the same state, so each has its own
    // column.
    void statusChangeUpdatesLineAndIcon_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("lineImage");
        QTest::addColumn<QString>("trayImage");
        QTest::newRow("on") << 1 << "Status: backups enabled"
                            << "icon_status_ok"
                            << "icon_menubar_ok";
        QTest::newRow("off") << 0 << "Status: backups disabled"
                             << "icon_status_error"
                             << "icon_menubar_pause";
    }

    void statusChangeUpdatesLineAndIcon()
    {
        QFETCH(int, status);
        QFETCH(QString, line);
        QFETCH(QString, lineImage);
        QFETCH(QString, trayImage);
        // Start from the other state, so the one notification changes all three.
        setDefaultInt(kBackupStatusKey, 1 - status);
        // Draws the opposite state directly, without a notification. For the "on" row that is 1 -
        // 1 = 0, so the line reads as disabled before the change under test.
        m_presenter->refreshGUI();
        // The notification carries no status, so the new value has to be stored before it is
        // posted.
        setDefaultInt(kBackupStatusKey, status);
        notificationCenter->post(kBackupStatusChangedKey);
        // No event loop runs between the post and these checks, so the presenter must have handled
        // the notification by the time post() returns.
        QCOMPARE(m_status->text(), line);
        QVERIFY(showsImage(m_status->icon(), lineImage));
        QVERIFY(showsImage(m_visibility->menubarIcon(), trayImage));
        // The manager's own icon and the one on its status item are checked separately, because
        // the second is what the tray shows.
        QVERIFY(showsImage(m_visibility->statusItem()->icon(), trayImage));
    }

    void submenuListsBackupsNewestFirst_data()
    {
        QTest::addColumn<QStringList>("records"); // oldest first
        QTest::addColumn<QStringList>("listed");  // the items' own names
        QTest::newRow("none") << QStringList{} << QStringList{};
        // A record is a time stamp, two underscores and the file's name. The listed names have the
        // stamp removed and come in reverse order of the records.
        QTest::newRow("A, B, C") << QStringList{"2021-03-07_09.05.02__A.txt", "2021-03-07_09.05.03__B.txt",
                                                "2021-03-07_09.05.04__C.txt"}
                                 << QStringList{"C.txt", "B.txt", "A.txt"};
        // What a menu reads as markup is shown as it is written; a name is shown on one line,
        // bytes that are no text as U+FFFD, and never blank.
        QTest::newRow("ampersand and tab")
            << QStringList{"2021-03-07_09.05.02__Tom & Jerry\t.txt"} << QStringList{"Tom && Jerry\u2192.txt"};
        // The record writes the byte E9 as "/E9"; a slash cannot be part of a file name, so it
        // cannot be mistaken for one. In UTF-8 that byte starts a three-byte sequence, so before
        // ".txt" it is no text and becomes U+FFFD.
        QTest::newRow("line break, invalid UTF-8")
            << QStringList{"2021-03-07_09.05.02__line\nbreak.txt", "2021-03-07_09.05.03__caf/E9.txt"}
            << QStringList{"caf\uFFFD.txt", "line\u21B5break.txt"};
        // The first record has no time stamp, so its three spaces are the whole name; the second
        // leaves two spaces after its stamp. Being newer, the second is listed first, with a
        // visible sign for each space.
        QTest::newRow("only spaces") << QStringList{"   ", "2021-03-07_09.05.02__  "}
                                     << QStringList{"\u2423\u2423", "\u2423\u2423\u2423"};
    }

    void submenuListsBackupsNewestFirst()
    {
        QFETCH(QStringList, records);
        QFETCH(QStringList, listed);
        for (int round = 0; round < 2; ++round) { // a rebuild replaces, never adds
            BackupRecords::update([&](QStringList &names, QVariantMap &) { names = records; });
            notificationCenter->post(kBackupsChangedKey);
            // Three fixed actions, the backups, then a separator and "Show All Backups…" when
            // there is something to show. Three records give 3 + 3 + 2 = 8 actions, none gives 3;
            // leftovers of the first round would raise the second count.
            QCOMPARE(m_backups->actions().size(), 3 + listed.size() + (listed.isEmpty() ? 0 : 2));
        }
        QCOMPARE(titles(m_backups->actions().first(3)),
                 (QStringList{"Open Backup Folder", "Delete All Backups…", QString()}));
        QCOMPARE(listedNames(), listed);
        for (qsizetype i = 0; i < listed.size(); ++i) {
            // The listed items start after the three fixed actions, so item i is at 3 + i.
            const QAction *item = m_backups->actions().at(3 + i);
            QVERIFY(item->isEnabled());
            // A tool tip does not read an ampersand as markup, so the name stands there with a
            // single one: "Tom && Jerry" in the menu is "Tom & Jerry" in the tip.
            QCOMPARE(item->toolTip(), QString(listed.at(i)).replace(QStringLiteral("&&"), QStringLiteral("&")));
        }
        if (!listed.isEmpty()) {
            QVERIFY(m_backups->actions().at(3 + listed.size())->isSeparator());
            QCOMPARE(m_backups->actions().constLast()->text(), QStringLiteral("Show All Backups…"));
        }
    }

    void itemsGoByDeletionDateAndOpenTheirBackup()
    {
        // The Trash's deletion dates, not the order of the backups, say which is newest.
        const QDateTime base = QDateTime::fromSecsSinceEpoch(1777629600);
        // By name the order is old, newest, middle; by the dates set below it is old, middle,
        // newest. The two disagree, so sorting by name or by position would fail.
        const QStringList records{"2021-03-07_09.05.02__old.txt", "2021-03-07_09.05.03__newest.txt",
                                  "2021-03-07_09.05.04__middle.txt"};
        BackupRecords::update([&](QStringList &names, QVariantMap &) { names = records; });
        BackupRecords::setOrigin(records.at(0), {"/home/u/old.txt", base});
        BackupRecords::setOrigin(records.at(1), {"/home/u/newest.txt", base.addDays(2)});
        BackupRecords::setOrigin(records.at(2), {"/home/u/middle.txt", base.addDays(1)});
        QStringList opened;
        // Both callbacks write to the local list through a reference, so they may be called only
        // while this function runs. cleanup() destroys the presenter that holds them.
        m_presenter->openBackup = [&opened](const QString &record) { opened << record; };
        m_presenter->showAllBackups = [&opened] { opened << QStringLiteral("all"); };
        notificationCenter->post(kBackupsChangedKey);

        QCOMPARE(listedNames(), (QStringList{"newest.txt", "middle.txt", "old.txt"}));
        // The date in the menu's second column.
        QCOMPARE(m_backups->actions().at(3)->text().section('\t', 1),
                 QLocale().toString(base.addDays(2).toLocalTime(), QLocale::ShortFormat));
        // Position 4 is the second backup listed, middle.txt, which is the third record. The
        // callback must therefore get the item's own record, not one looked up by its place in the
        // menu.
        m_backups->actions().at(4)->trigger();
        m_backups->actions().constLast()->trigger();
        QCOMPARE(opened, (QStringList{records.at(2), "all"}));
    }

    void manyBackupsListOnlyTheNewest()
    {
        QStringList records;
        // The records share one time stamp and have no dates set, and the number is padded to five
        // digits, so 7 becomes "item 00007.txt" and text order agrees with number order.
        for (int i = 0; i < 10000; ++i)
            records << QStringLiteral("2021-03-07_09.05.02__item %1.txt").arg(i, 5, 10, QLatin1Char('0'));
        BackupRecords::update([&](QStringList &names, QVariantMap &) { names = records; });
        QElapsedTimer timer;
        // Times the rebuild together with the menu coming up on screen. The figure is printed for
        // information; no limit is checked, so a slow machine does not fail the test.
        timer.start();
        notificationCenter->post(kBackupsChangedKey);
        m_backups->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(m_backups));
        qInfo() << "refresh and open with 10,000 backups:" << timer.elapsed() << "ms";
        m_backups->close();

        const QStringList shown = listedNames();
        // Fifteen items are listed, from 09999 down to 9999 - 14 = 09985; the older ones are left
        // to "Show All Backups…".
        QCOMPARE(shown.size(), 15);
        QCOMPARE(shown.first(), QStringLiteral("item 09999.txt"));
        QCOMPARE(shown.last(), QStringLiteral("item 09985.txt"));
        QCOMPARE(m_backups->actions().constLast()->text(), QStringLiteral("Show All Backups…"));
    }

    void tooltipGivesStatusCountAndSize_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("tooltip");
        // 1024 + 1536 = 2560 bytes, which is 2.5 KiB. The expected text is the end of the tool
        // tip, so what precedes the colon is not checked.
        QTest::newRow("on") << 1 << QString::fromUtf8(": On — 2 backups, 2.5 KiB");
        QTest::newRow("off") << 0 << QString::fromUtf8(": Off — 2 backups, 2.5 KiB");
    }

    void tooltipGivesStatusCountAndSize()
    {
        QFETCH(int, status);
        QFETCH(QString, tooltip);
        EngineFixture::writeFile(EngineFixture::backups() + "/2021-03-07_09.05.02__a.txt", QByteArray(1024, 'a'));
        EngineFixture::writeFile(EngineFixture::backups() + "/2021-03-07_09.05.03__b.txt", QByteArray(1536, 'b'));
        // The files and the records are both needed: the count has to come from the records and
        // the size from the disk.
        BackupRecords::update([&](QStringList &names, QVariantMap &) {
            names = {"2021-03-07_09.05.02__a.txt", "2021-03-07_09.05.03__b.txt"};
        });
        // Stored without a status notification, so the presenter has to read the status again when
        // the backups change.
        setDefaultInt(kBackupStatusKey, status);
        notificationCenter->post(kBackupsChangedKey);
        // The count at once, the size once measured in the background.
        QVERIFY2(m_presenter->tooltip().endsWith(QString::fromUtf8(" — 2 backups")),
                 qPrintable(m_presenter->tooltip()));
        QTRY_VERIFY2_WITH_TIMEOUT(m_presenter->tooltip().endsWith(tooltip), qPrintable(m_presenter->tooltip()), 10000);
    }

    void iconDuringAPass_data()
    {
        QTest::addColumn<int>("changeIcon");
        QTest::addColumn<QString>("duringPass");
        QTest::newRow("changing") << 1 << "icon_menubar_inprogress";
        QTest::newRow("left alone") << 0 << "icon_menubar_ok";
    }

    // The hook holds the pass at its start until the semaphore is released, so the icon can be
    // checked during a pass however short it is. backupTrash() must return while the hook waits,
    // or the release below would never be reached.
    void iconDuringAPass()
    {
        QFETCH(int, changeIcon);
        QFETCH(QString, duringPass);
        setDefaultInt(kChangeIconDuringBackupKey, changeIcon);
        EngineFixture::writeFile(EngineFixture::trash() + "/Report.pdf", "report");
        QSemaphore release;
        m_engine->setPassStartHookForTesting([&] { release.acquire(); });
        bool ended = false;
        bool iconKeptAtEnd = false;
        // Connected after the presenter: sees the icon as the pass's end leaves it.
        const auto connection = connect(m_engine.get(), &Ashvault::passEnded, this, [&] {
            ended = true;
            iconKeptAtEnd = showsImage(m_visibility->menubarIcon(), duringPass);
        });

        m_engine->backupTrash();
        // The pass is still held here. For "left alone" the expected image is the one init() drew,
        // so this shows that nothing changed.
        QVERIFY(showsImage(m_visibility->menubarIcon(), duringPass));
        release.release();
        // The wait runs the event loop, which lets the pass's end reach this thread and the lambda
        // above.
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        // The pass's own notification listed the new backup.
        QCOMPARE(listedNames(), QStringList{"Report.pdf"});
        // The icon changes back a moment after the end, not at it.
        QVERIFY(iconKeptAtEnd);
        QTRY_VERIFY_WITH_TIMEOUT(showsImage(m_visibility->menubarIcon(), QStringLiteral("icon_menubar_ok")), 5000);
        // The lambda refers to locals of this function while the engine lives on into cleanup(),
        // so the connection must end first.
        disconnect(connection);
        // Puts the value back to 1, so that the "left alone" row leaves nothing behind for later
        // tests.
        setDefaultInt(kChangeIconDuringBackupKey, 1);
    }

    void goneMenuAndManagerAreSkipped()
    {
        m_menu.reset(); // the status line and the submenu go with it
        m_visibility.reset();
        // The presenter's links have become null by themselves, so they are guarded pointers. The
        // test's own m_status and m_backups are plain pointers and must not be touched from here
        // on.
        QVERIFY(!m_presenter->statusMenuItem && !m_presenter->backupsMenuItem && !m_presenter->visibilityManager);
        // These three calls have no result to compare; the test passes if they return without
        // using a deleted object.
        m_presenter->refreshGUI();
        notificationCenter->post(kBackupStatusChangedKey);
        notificationCenter->post(kBackupsChangedKey);
    }

    void openersGoThroughTheWorkspace()
    {
        m_presenter->openBackupFolder();
        TrayPresenter::openFullDiskPreferences();
        // The whole list is compared, so a second opening by either command would fail too.
        // openFullDiskPreferences() opens the folder of the trashed files, whatever its name
        // suggests.
        QCOMPARE(m_opened, (QList<QUrl>{lw->suppURL(), QUrl::fromLocalFile(StandardFolders::trashFilesFolder())}));
    }

    void deleteAllAsksWithCountAndSize_data()
    {
        QTest::addColumn<QString>("answer");
        // The answer is the label of the button to press, so the second row also checks that the
        // button carries the count.
        QTest::newRow("cancel") << "Cancel";
        QTest::newRow("delete") << "Delete 3 Backups";
    }

    void deleteAllAsksWithCountAndSize()
    {
        QFETCH(QString, answer);
        const QByteArray folder = EngineFixture::backups();
        // The total is 1.5 MiB here and 1 MiB inside the folder below, 2.5 MiB together. The third
        // record has no file: it adds to the count but not to the size.
        EngineFixture::makeSparse(folder + "/2021-03-07_09.05.02__a", kBytesPerMebibyte + kBytesPerMebibyte / 2);
        QVERIFY(mkdir(folder + "/2021-03-07_09.05.02__b", 0755) == 0);
        EngineFixture::makeSparse(folder + "/2021-03-07_09.05.02__b/inner", kBytesPerMebibyte);
        // Has no record, so it must be neither counted in the question nor deleted.
        EngineFixture::writeFile(folder + "/user file", "mine");
        BackupRecords::append("2021-03-07_09.05.02__a", QDateTime::currentDateTimeUtc());
        BackupRecords::append("2021-03-07_09.05.02__b", QDateTime::currentDateTimeUtc());
        BackupRecords::append("2021-03-07_09.05.02__gone", QDateTime::currentDateTimeUtc());
        EngineFixture::settle();

        // Made after the records are in place and settled, so the preparation does not count as a
        // change.
        ChangeCounter changes;
        const int beepsBefore = systemBeepCount();
        ModalAnswerer answerer({answer});
        m_presenter->deleteAllBackups();
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 5000);
        // The headline asks, the message counts and sizes, the button names the action.
        QVERIFY2(answerer.seen().first().endsWith("|Delete All Backups?|All 3 backups (2.5 MiB in all) will be deleted "
                                                  "for good. They cannot be restored afterwards."),
                 qPrintable(answerer.seen().first()));

        if (answer == "Cancel") {
            // Waits until the answer has been used, then gives a wrongly started deletion time to
            // show before checking that nothing changed.
            QTRY_COMPARE_WITH_TIMEOUT(answerer.pending(), 0, 5000);
            EngineFixture::settle();
            QVERIFY(!m_engine->backupsRunning());
            QCOMPARE(changes.count(), 0);
            QCOMPARE(BackupRecords::backups().size(), 3);
            QVERIFY(QFileInfo::exists(QFile::decodeName(folder) + "/2021-03-07_09.05.02__a"));
            return;
        }
        // One notification for the whole deletion, not one for each of the three backups.
        QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(systemBeepCount() - beepsBefore, 1, 5000); // one per missing backup
        QVERIFY(BackupRecords::backups().isEmpty());
        // The keys must still hold an empty list and an empty map. An absent key would read as an
        // empty optional, which is not equal to these.
        QCOMPARE(defaultArray(kBackupsKey), std::optional<QVariantList>(QVariantList()));
        QCOMPARE(defaultDict(kBackupDatesKey), std::optional<QVariantMap>(QVariantMap()));
        QCOMPARE(EngineFixture::backupNames(), QList<QByteArray>{"user file"});
    }

    void deleteAllOfManyShowsCountedProgress_data()
    {
        QTest::addColumn<bool>("withWindow");
        QTest::newRow("over the main window") << true;
        QTest::newRow("without a window") << false;
    }

    void deleteAllOfManyShowsCountedProgress()
    {
        QFETCH(bool, withWindow);
        const QByteArray folder = EngineFixture::backups();
        for (int i = 0; i < 20; ++i) {
            const QByteArray name = "2021-03-07_09.05.02__item " + QByteArray::number(i);
            // Twenty files of a quarter of a mebibyte make the 5.0 MiB expected in the progress
            // text.
            EngineFixture::makeSparse(folder + '/' + name, kBytesPerMebibyte / 4);
            BackupRecords::append(QString::fromUtf8(name), QDateTime::currentDateTimeUtc());
        }
        EngineFixture::settle();
        QWidget window;
        if (withWindow) {
            window.show();
            m_presenter->progressWindow = [&window] { return &window; };
        }
        // Declared after the window, so it runs before the window is destroyed, also when a check
        // returns early. The callback therefore never outlives the window it refers to.
        const auto reset = qScopeGuard([this] { m_presenter->progressWindow = {}; });
        SheetRecorder sheets;
        ModalAnswerer answerer({"Delete 20 Backups"});
        m_presenter->deleteAllBackups();
        QTRY_VERIFY_WITH_TIMEOUT(BackupRecords::backups().isEmpty(), 10000);
        // The size is tested first because first() must not be called on an empty list. Exactly
        // one sheet may have been shown, and it must have closed.
        QTRY_VERIFY_WITH_TIMEOUT(sheets.sheets().size() == 1 && sheets.sheets().first().closed, 10000);
        const SheetRecorder::Sheet sheet = sheets.sheets().first();
        // With a window supplied the sheet sits on it; without one the sheet has to bring its own.
        QCOMPARE(sheet.ownWindow, !withWindow);
        QVERIFY2(sheet.texts.contains("Deleting 20 Backups"), qPrintable(sheet.texts.join(" | ")));
        // The amount already deleted, between the dash and " of 5.0 MiB", depends on timing, so
        // only the two ends of the text are compared. Any recorded text may match.
        QVERIFY2(std::any_of(sheet.texts.cbegin(), sheet.texts.cend(),
                             [](const QString &text) {
                                 return text.startsWith(QString::fromUtf8("20 of 20 \u2013 ")) &&
                                        text.endsWith(" of 5.0 MiB");
                             }),
                 qPrintable(sheet.texts.join(" | ")));
        // The sheet's own window went with it.
        const auto hostsLeft = [] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::count_if(windows.cbegin(), windows.cend(),
                                 [](QWidget *widget) { return widget->testAttribute(Qt::WA_DontShowOnScreen); });
        };
        // Tried repeatedly, because a widget may be destroyed only after control returns to the
        // event loop.
        QTRY_COMPARE_WITH_TIMEOUT(hostsLeft(), 0, 10000);
    }

    void deleteAllWithNothingRecorded()
    {
        // Nothing to delete: said so, and nothing is asked or changed.
        ChangeCounter changes;
        ModalAnswerer answerer({"OK"});
        m_presenter->deleteAllBackups();
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 5000);
        // The part after the last bar is empty: the alert has a headline and no message.
        QVERIFY2(answerer.seen().first().endsWith("|There are no backups to delete.|"),
                 qPrintable(answerer.seen().first()));
        EngineFixture::settle();
        QCOMPARE(changes.count(), 0);
    }
};

// The class is defined in a .cpp file, so the code moc generates for Q_OBJECT has to be included
// after it.
ASHVAULT_TEST_MAIN(TestTrayPresenter)
#include "tst_traypresenter.moc"
