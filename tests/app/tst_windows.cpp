// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The delegate's windows: opening them, the toolbar's pages, the documentation tab by
// tag, forgetting windows as they close, and the settings page writing the defaults.
#include "testmain.h"
#include "widgetsupport.h"

#include "ashvault/enginefixture.h"

#include <ashvault/app/appdelegate.h>
#include <ashvault/app/mainwindowcontroller.h>
#include <ashvault/app/settingspage.h>
#include <ashvault/app/windowlayouts.h>
#include <ashvault/engine/ashvault.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/widgets/alert.h>

#include <QAbstractButton>
#include <QSet>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

// Drives one application delegate through its windows with real clicks and keys, then reads back
// the page shown, the visibility manager and the stored defaults. The delegate is made once in
// initTestCase() and serves the whole run; the tests open the windows they need and cleanup()
// closes them, so the next one starts with no main window. Stored defaults are not reset between
// tests, which is why tests that change a limit remove its key at the end. Windows are deleted
// some time after closing, so their end is awaited through guarded pointers.
class TestWindows final : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object, its parent, and kept for the whole run.
    AppDelegate *m_delegate = nullptr;
    // Its dynamic property "tag" says which documentation tab a command asks for. cleanup()
    // removes it, so a test starts with no tag.
    QObject m_menuItem; // a command's sender

    // Needs an open main window, which it uses unchecked. Returns null if the central widget is
    // not a page stack.
    QWidget *currentPage() const
    {
        auto *stack = qobject_cast<QStackedWidget *>(m_delegate->mainWindow->centralWidget());
        return stack ? stack->currentWidget() : nullptr;
    }

    // Positions as the tests use them: 0 settings, 1 backups, 2 the space, 3 documentation. The
    // position must exist, since at() does not check it in release builds.
    QAction *toolbarItem(int position) const { return m_delegate->toolbar->actions().at(position); }

    // Clicks the button the toolbar made for the action, so the whole path from the mouse to the
    // page is covered. The check inside returns from this helper alone; the calling test goes on.
    void clickToolbarItem(int position)
    {
        QWidget *button = m_delegate->toolbar->widgetForAction(toolbarItem(position));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The delegate drops its pointer as soon as the window closes, so a guarded copy is taken
    // first. The copy turns null when the window is really deleted, which needs the event loop
    // that QTRY_VERIFY runs.
    void closeMainWindow()
    {
        if (!m_delegate->mainWindow)
            return;
        const QPointer<QMainWindow> window = m_delegate->mainWindow;
        window->close();
        QTRY_VERIFY(!window);
    }

private Q_SLOTS:
    void initTestCase()
    {
        EngineFixture::setUpProcess();
        EngineFixture::reset();
        // Backup is off before the delegate is made, so these tests need no passes and see no
        // files moved by them.
        setDefaultInt(kBackupStatusKey, 0);
        registerWindowInterfaces();
        m_delegate = new AppDelegate(this);
        // The delegate does not go through launching here, so the manager is supplied by hand; the
        // tests then read its state.
        m_delegate->visibilityManager = new VisibilityManager(m_delegate);
    }

    void cleanup()
    {
        closeMainWindow();
        if (m_delegate->promotionWindow)
            m_delegate->promotionWindow->close();
        // Setting an invalid value removes a dynamic property, so the next test finds no tag
        // rather than an empty one.
        m_menuItem.setProperty("tag", QVariant());
    }

    void commandOpensSettingsPage()
    {
        m_delegate->openMainWindow(&m_menuItem);
        QVERIFY(m_delegate->mainWindow && m_delegate->mainWindow->isVisible());
        QVERIFY(m_delegate->mainWindowController);
        // The documentation window exists from the start but stays hidden: its view is shown as a
        // page of the main window.
        QVERIFY(m_delegate->documentationWindow && !m_delegate->documentationWindow->isVisible());
        QVERIFY(m_delegate->documentationView);
        QCOMPARE(currentPage(), m_delegate->settingsView.data());
        QVERIFY(toolbarItem(0)->isChecked());
        QVERIFY(m_delegate->visibilityManager->windowIsOpen());
        const QSize minimum = m_delegate->mainWindow->minimumSize();
        QVERIFY(minimum.width() >= 600 && minimum.height() >= 450);
        // It opens within the screen's free area (this screen is smaller than the usual size).
        const QSize available = m_delegate->mainWindow->screen()->availableGeometry().size();
        // A condition of the test, not of the program: on a larger screen the usual size would fit
        // anyway, and the two checks below would prove nothing.
        QVERIFY2(available.width() < 820 || available.height() < 720, "the screen leaves room for the usual size");
        QVERIFY(m_delegate->mainWindow->width() <= available.width() &&
                m_delegate->mainWindow->height() <= available.height());
    }

    void toolbarSwitchesPages()
    {
        m_delegate->openMainWindow(&m_menuItem);
        clickToolbarItem(1);
        QCOMPARE(currentPage(), m_delegate->backupsView.data());
        // The buttons exclude each other: choosing one must also release the one chosen before.
        QVERIFY(toolbarItem(1)->isChecked() && !toolbarItem(0)->isChecked());
        clickToolbarItem(3);
        QCOMPARE(currentPage(), m_delegate->documentationView.data());
        QVERIFY(toolbarItem(3)->isChecked());

        // The space has no page; other positions and foreign items are ignored.
        QVERIFY(!toolbarItem(2)->isCheckable());
        QAction foreign(QStringLiteral("elsewhere"));
        // Position 2 is the space, 4 lies past the last page and -1 before the first.
        for (const int position : {2, 4, -1})
            m_delegate->toolbarClicked(position);
        // A pointer selects the overload for toolbar actions. An action that is not on the
        // toolbar, and null, must both leave the page alone.
        m_delegate->toolbarClicked(&foreign);
        m_delegate->toolbarClicked(nullptr);
        // Still the page from before the ignored calls, so none of them moved the stack.
        QCOMPARE(currentPage(), m_delegate->documentationView.data());

        m_delegate->toolbarClicked(0);
        QCOMPARE(currentPage(), m_delegate->settingsView.data());
        QVERIFY(toolbarItem(0)->isChecked());
    }

    void keyboardReachesEveryPageAndClosesTheWindow()
    {
        m_delegate->openMainWindow(&m_menuItem);
        QMainWindow *window = m_delegate->mainWindow;
        // Shortcuts reach a window only while it is active, so the keys wait for activation.
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        // The order makes each key change the page. The window opens on settings, so Ctrl+1 comes
        // after the other two, and F1 then starts from settings instead of from the documentation
        // page it leads to.
        const QList<std::pair<QKeySequence, QWidget *>> keys{
            {QKeySequence(Qt::CTRL | Qt::Key_2), m_delegate->backupsView},
            {QKeySequence(Qt::CTRL | Qt::Key_3), m_delegate->documentationView},
            {QKeySequence(Qt::CTRL | Qt::Key_1), m_delegate->settingsView},
            {QKeySequence(Qt::Key_F1), m_delegate->documentationView}};
        for (const auto &[key, page] : keys) {
            QTest::keySequence(window, key);
            QCOMPARE(currentPage(), page);
        }

        // On the backups page Tab leaves the table for the buttons after it.
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_2));
        auto *table = m_delegate->backupsView->findChild<QTableView *>();
        table->setFocus();
        QTRY_VERIFY(table->hasFocus());
        // By default a table view uses Tab to step through its cells, which would keep keyboard
        // users inside it.
        QVERIFY(!table->tabKeyNavigation());
        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(!table->hasFocus());

        // The raw pointer above dangles once the window is deleted; the guarded copy turns null
        // and can be awaited.
        const QPointer<QMainWindow> closing = window;
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_W));
        QTRY_VERIFY(!closing);
        QVERIFY(!m_delegate->mainWindow);
    }

    void openWindowKeepsItsPage()
    {
        m_delegate->openMainWindow(&m_menuItem);
        const QPointer<MainWindowController> controller = m_delegate->mainWindowController;
        m_delegate->toolbarClicked(1);
        // Opening a window that is already open must neither go back to the settings page nor
        // build a second controller.
        m_delegate->openMainWindow(&m_menuItem);
        QCOMPARE(currentPage(), m_delegate->backupsView.data());
        QCOMPARE(m_delegate->mainWindowController, controller);
    }

    void documentationTabByTag_data()
    {
        QTest::addColumn<QVariant>("tag");
        QTest::addColumn<int>("tab");
        QTest::newRow("tag 2") << QVariant(2) << 2;
        // An absent tag converts to 0 as well, so this row and "no tag" together show that the
        // delegate tells a missing tag from tag 0.
        QTest::newRow("tag 0") << QVariant(0) << 0;
        QTest::newRow("no tag") << QVariant() << 1;
        QTest::newRow("negative") << QVariant(-1) << 1;
        // There are four tabs, so valid tags run from 0 to 3. Tags outside that range leave the
        // current tab alone.
        QTest::newRow("beyond the tabs") << QVariant(17) << 1;
    }

    void documentationTabByTag()
    {
        QFETCH(QVariant, tag);
        QFETCH(int, tab);
        m_delegate->openMainWindow(&m_menuItem);
        auto *tabs = m_delegate->documentationView->findChild<QTabWidget *>();
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 4);
        // Tab 1 is the expected result of the rows without a usable tag and of no other row, so
        // ending there means the tab was not touched.
        tabs->setCurrentIndex(1);

        m_menuItem.setProperty("tag", tag);
        m_delegate->openDocumentationWindow(&m_menuItem);
        QCOMPARE(currentPage(), m_delegate->documentationView.data());
        QVERIFY(toolbarItem(3)->isChecked());
        QCOMPARE(tabs->currentIndex(), tab);
    }

    void documentationOpensClosedWindowOnItsPage()
    {
        // Relies on cleanup() having closed the window of the test before; otherwise the opening
        // would not be tested.
        QVERIFY(!m_delegate->mainWindow);
        m_menuItem.setProperty("tag", 3);
        m_delegate->openDocumentationWindow(&m_menuItem);
        QVERIFY(m_delegate->mainWindow && m_delegate->mainWindow->isVisible());
        // A newly built window starts on settings, so the delegate must switch to the
        // documentation page after building it.
        QCOMPARE(currentPage(), m_delegate->documentationView.data());
        QCOMPARE(m_delegate->documentationView->findChild<QTabWidget *>()->currentIndex(), 3);
        // The troubleshooting page explains the status sentences.
        const auto *browser =
            qobject_cast<QTextBrowser *>(m_delegate->documentationView->findChild<QTabWidget *>()->currentWidget());
        QVERIFY(browser && browser->toPlainText().contains("Ashvault has no permission to read the Trash"));
    }

    void closingForgetsWindowControllerAndPages()
    {
        m_delegate->openMainWindow(&m_menuItem);
        m_delegate->toolbarClicked(3);
        const QPointer<QMainWindow> window = m_delegate->mainWindow;
        const QPointer<MainWindowController> controller = m_delegate->mainWindowController;
        // Guarded copies, because the delegate's own pointers are cleared on closing and could not
        // show whether the widgets were really deleted.
        const QList<QPointer<QWidget>> pages{m_delegate->settingsView, m_delegate->backupsView,
                                             m_delegate->documentationView, m_delegate->documentationWindow};

        window->close();
        // Checked with no event loop turn after close(): the delegate must forget everything at
        // once, so that a command coming right after closing builds a new window rather than using
        // the dying one.
        QVERIFY(!m_delegate->mainWindow && !m_delegate->mainWindowController && !m_delegate->settingsView &&
                !m_delegate->backupsView && !m_delegate->documentationView && !m_delegate->documentationWindow);
        QVERIFY(!m_delegate->visibilityManager->windowIsOpen());
        // The objects themselves may go later, once events are handled.
        QTRY_VERIFY(!window && !controller);
        for (const QPointer<QWidget> &page : pages)
            QVERIFY(!page);

        // The next opening builds everything afresh and reads the records anew.
        BackupRecords::append(QStringLiteral("2021-03-07_09.05.02__Report.pdf"), QDateTime::currentDateTimeUtc());
        m_delegate->openMainWindow(&m_menuItem);
        QVERIFY(m_delegate->mainWindowController);
        // One row for the one record just appended, so the new controller has read the records
        // itself.
        QCOMPARE(m_delegate->mainWindowController->numberOfRowsInTableView(), 1);
        // The window was closed on the documentation page, and that choice is not carried over.
        QCOMPARE(currentPage(), m_delegate->settingsView.data());
    }

    void promotionWindowOpensAndIsForgotten()
    {
        m_delegate->openPromotionWindow(&m_menuItem);
        const QPointer<QWidget> window = m_delegate->promotionWindow;
        QVERIFY(window && window->isVisible());
        QStringList texts;
        // The version may stand in any label, so the texts are joined and searched together. On
        // failure they are printed.
        for (const QLabel *label : window->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.join('\n').contains(lw->appVersionString()), qPrintable(texts.join('\n')));
        // With the window already open, a second command must bring back the same one. It comes
        // without a sender, which must be accepted.
        m_delegate->openPromotionWindow(nullptr);
        QCOMPARE(m_delegate->promotionWindow.data(), window.data());

        window->close();
        QVERIFY(!m_delegate->promotionWindow);
        QTRY_VERIFY(!window);
    }

    void aboutOpensFromTheApplicationMenuWithLicenceAndLinks()
    {
        m_delegate->openMainWindow(&m_menuItem);
        auto *button = m_delegate->mainWindow->findChild<QToolButton *>("applicationMenuButton");
        QVERIFY(button && button->menu() && button->isVisible());
        // value(0) gives null for an empty menu where at(0) would be out of range, so the check
        // below can report it.
        QAction *about = button->menu()->actions().value(0);
        QVERIFY(about);
        QCOMPARE(about->text(), QStringLiteral("About Ashvault"));
        about->trigger();
        const QPointer<QWidget> window = m_delegate->promotionWindow;
        QVERIFY(window && window->isVisible());
        QVERIFY(window->findChild<QLabel *>("appLicence")->text().contains("GNU General Public License"));
        // The backup folder always; the product page only where the build names one.
        const QString links = window->findChild<QLabel *>("appLinks")->text();
        // The link must hold the folder's address in its fully encoded form, since a space or
        // another special character would otherwise break it.
        QVERIFY2(links.contains(lw->suppURL().toString(QUrl::FullyEncoded)) && !links.contains("Website"),
                 qPrintable(links));
        window->close();
        QTRY_VERIFY(!window);
    }

    void settingsWriteFlagsAtOnce_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("key");
        // Each row pairs a check box, found by its object name, with the default it must write.
        QTest::newRow("skip types") << "skipTypesCheck" << kSkipTypesEnabledKey;
        QTest::newRow("skip large") << "skipLargeCheck" << kSkipLargeEnabledKey;
        QTest::newRow("trim") << "trimCheck" << kTrimBackupsEnabledKey;
        QTest::newRow("expiry") << "deleteOldCheck" << kDeleteOldEnabledKey;
        QTest::newRow("busy icon") << "changeIconCheck" << kChangeIconDuringBackupKey;
        QTest::newRow("desktop notifications") << "notificationsCheck" << kDesktopNotificationsEnabledKey;
    }

    void settingsWriteFlagsAtOnce()
    {
        QFETCH(QString, check);
        QFETCH(QString, key);
        m_delegate->openMainWindow(&m_menuItem);
        auto *box = m_delegate->settingsView->findChild<QCheckBox *>(check);
        QVERIFY(box && box->isChecked()); // the registered default: on
        // Clicks near the left edge, on the box itself. The widget may be wider than its label,
        // and a click in its middle could then land on empty space, which a check box ignores.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        // Read back without waiting: switching off must be stored at once. Flags are stored as
        // 64-bit integers, and the comparison expects that type.
        QCOMPARE(userDefaults->objectForKey(key), QVariant(qint64(0)));
        // Switches the flag on again, which also leaves it as the next row and the other tests
        // expect it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        // Trimming and expiry first look at what they would delete (nothing here).
        QTRY_COMPARE(userDefaults->objectForKey(key), QVariant(qint64(1)));
    }

    void settingsControlsHaveAccessKeysAndNames()
    {
        m_delegate->openMainWindow(&m_menuItem);
        auto *page = qobject_cast<SettingsPage *>(m_delegate->settingsView);
        QVERIFY(page);
        // Every labelled control has an access key, each its own.
        QSet<QChar> keys;
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            // Passed over are buttons without a label, those hidden on the page, and tool buttons,
            // which need no access key here.
            if (button->text().isEmpty() || !button->isVisibleTo(page) || qobject_cast<QToolButton *>(button))
                continue;
            // The character after the ampersand is the access key. It is compared in lower case
            // because Alt with a letter does not depend on case, so "&Skip" and "&show" would
            // clash.
            const qsizetype amp = button->text().indexOf('&');
            QVERIFY2(amp >= 0, qPrintable(button->text()));
            QVERIFY2(!keys.contains(button->text().at(amp + 1).toLower()), qPrintable(button->text()));
            keys.insert(button->text().at(amp + 1).toLower());
        }
        // The spin boxes are named by what they limit, since their labels are check boxes.
        QStringList names;
        for (QSpinBox *spin : {page->skipLargeSpin, page->trimSpin, page->deleteOldSpin})
            names << QAccessible::queryAccessibleInterface(spin)->text(QAccessible::Name);
        // The order follows the list above: item size, folder size, age.
        QCOMPARE(names, (QStringList{"Largest item to back up, in MiB", "Size limit of the backup folder, in MiB",
                                     "Age after which backups are deleted, in days"}));
    }

    void settingsStoreValuesWhenEditingFinishes()
    {
        m_delegate->openMainWindow(&m_menuItem);
        auto *page = qobject_cast<SettingsPage *>(m_delegate->settingsView);
        QVERIFY(page);
        // These are the registered defaults. They hold only if earlier tests left the keys unset,
        // hence the removals at the end of this one.
        QCOMPARE(page->skipTypesEdit->text(), QStringLiteral("iso img mkv mov mp4"));
        QCOMPARE(page->trimSpin->value(), 3000);

        // Typed key by key, nothing is stored before Return; then the list as the filter reads it.
        page->skipTypesEdit->clear();
        QTest::keyClicks(page->skipTypesEdit, QStringLiteral(" *.MOV  .mkv iso "));
        QCOMPARE(defaultString(kSkipTypesListKey), QStringLiteral("iso img mkv mov mp4"));
        QTest::keyClick(page->skipTypesEdit, Qt::Key_Return);
        // Extra spaces and the leading "*." and "." are dropped, while the order and the letter
        // case stay as typed. The field is rewritten to the same text, so it shows what was
        // stored.
        QCOMPARE(defaultString(kSkipTypesListKey), QStringLiteral("MOV mkv iso"));
        QCOMPARE(page->skipTypesEdit->text(), QStringLiteral("MOV mkv iso"));

        // The last column is the value before editing, which must still be stored after the digits
        // are typed.
        const QList<std::tuple<QSpinBox *, QString, qint64>> spins{{page->skipLargeSpin, kSkipLargeThresholdKey, 1000},
                                                                   {page->trimSpin, kTrimBackupsThresholdKey, 3000},
                                                                   {page->deleteOldSpin, kDeleteOldThresholdKey, 30}};
        for (const auto &[spin, key, before] : spins) {
            // Selecting the old number first makes the digits replace it; otherwise 42 would be
            // added to it.
            spin->selectAll();
            QTest::keyClicks(spin, QStringLiteral("42"));
            QCOMPARE(defaultInt(key), before);
            QTest::keyClick(spin, Qt::Key_Return);
            QTRY_COMPARE(defaultInt(key), 42); // a lower limit first looks at what it would delete
            // The arrows count at once.
            QTest::keyClick(spin, Qt::Key_Up);
            // A step upwards from 42 is stored without Return.
            QCOMPARE(defaultInt(key), 43);
        }
        // Backups expire after a day at the soonest: 0 would delete each as it is made.
        page->deleteOldSpin->selectAll();
        QTest::keyClicks(page->deleteOldSpin, QStringLiteral("0"));
        QTest::keyClick(page->deleteOldSpin, Qt::Key_Return);
        QCOMPARE(page->deleteOldSpin->minimum(), 1);
        // The exact value after typing 0 is left open; what matters is that nothing below one day
        // is stored.
        QVERIFY(defaultInt(kDeleteOldThresholdKey) >= 1);
        // Switched off, a value cannot be edited.
        QTest::mouseClick(page->trimCheck, Qt::LeftButton, {}, QPoint(8, page->trimCheck->height() / 2));
        QVERIFY(!page->trimSpin->isEnabled());

        // Launch at login is there; without a login item manager (this delegate has not
        // finished launching) it cannot be switched.
        QVERIFY(!page->loginCheck->isEnabled() && !page->loginCheck->isChecked());
        // Removing the keys brings back the registered defaults, which later tests compare with:
        // 3000 and 1000 MiB and 30 days.
        for (const QString &key : {kSkipTypesListKey, kSkipLargeThresholdKey, kTrimBackupsThresholdKey,
                                   kDeleteOldThresholdKey, kTrimBackupsEnabledKey})
            userDefaults->removeObject(key);
    }

    void stricterLimitOrExpiryAsksBeforeDeleting_data()
    {
        QTest::addColumn<QString>("spin");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("keptAfterwards");
        // Three backups of 1 MiB against a limit of 1 MiB: the two oldest must go and one stays.
        QTest::newRow("limit below the total")
            << "trimSpin" << kTrimBackupsThresholdKey << "1"
            << "With a limit of 1 MiB, Ashvault will delete the 2 oldest backups, with a total size of 2.0 MiB" << 1;
        // The backups are ten days old, so with five days all three have expired and none stays.
        QTest::newRow("expiry before the backups' age")
            << "deleteOldSpin" << kDeleteOldThresholdKey << "5"
            << "Keeping backups for 5 days, Ashvault will delete the 3 backups older than that, with a total size "
               "of 3.0 MiB"
            << 0;
    }

    void stricterLimitOrExpiryAsksBeforeDeleting()
    {
        QFETCH(QString, spin);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, question);
        QFETCH(int, keptAfterwards);
        // Three backups of 1 MiB, made ten days ago.
        EngineFixture::reset();
        const QDateTime made = QDateTime::currentDateTimeUtc().addDays(-10);
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            // Gives "2021-03-01_09.00.00__item1" up to item3, so the names run from oldest to
            // newest. The expiry goes by the date recorded below, not by the one in the name.
            const QString name = QStringLiteral("2021-03-0%1_09.00.00__item%1").arg(i + 1);
            EngineFixture::makeSparse(EngineFixture::backups() + '/' + name.toUtf8(), 1048576);
            BackupRecords::append(name, made);
            names << name;
        }
        const qint64 stored = defaultInt(key);
        // A separate engine, so that the test can trim whenever it wants and see what the stored
        // limits would delete.
        Ashvault engine(nullptr, false);

        m_delegate->openMainWindow(&m_menuItem);
        auto *box = m_delegate->settingsView->findChild<QSpinBox *>(spin);
        QVERIFY(box);
        // Typed key by key: nothing stored, so a trim meanwhile deletes nothing.
        box->selectAll();
        QTest::keyClicks(box, typed);
        QCOMPARE(defaultInt(key), stored);
        // Trims with the limit stored before, although the box already shows the new number, so
        // the three backups must survive.
        engine.trimBackups();
        QCOMPARE(BackupRecords::backups(), names);

        // Return: the question names what goes; Cancel is the default and keeps everything.
        AlertAnswersForTesting answers({""});
        QTest::keyClick(box, Qt::Key_Return);
        // The question may appear only after the backups have been measured, so the test waits
        // until its answer has been used.
        QTRY_COMPARE_WITH_TIMEOUT(answers.pending(), 0, 10000);
        QCOMPARE(answers.asked().size(), 1);
        QVERIFY2(answers.asked().first().message.contains(question), qPrintable(answers.askedTexts().join('\n')));
        QCOMPARE(defaultInt(key), stored);
        // After a refusal the box goes back to the stored value, so the page does not show a limit
        // that is not in force.
        QCOMPARE(box->value(), int(stored));
        engine.trimBackups();
        QCOMPARE(BackupRecords::backups(), names);
        QCOMPARE(EngineFixture::backupNames().size(), 3);

        // Agreed: stored, and the next trim deletes what the question said.
        answers.enqueue(3 - keptAfterwards == 1 ? "Delete Backup"
                                                : QString("Delete %1 Backups").arg(3 - keptAfterwards));
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        // The value is stored after the question has been answered, not when Return is pressed.
        QTRY_COMPARE_WITH_TIMEOUT(defaultInt(key), typed.toLongLong(), 10000);
        engine.trimBackups();
        // The remaining records are the newest ones: keeping one gives mid(2), the third name;
        // keeping none gives mid(3), an empty list.
        QCOMPARE(BackupRecords::backups(), names.mid(3 - keptAfterwards));
        userDefaults->removeObject(key);
    }

    void settingsChooseWhereTheAppShows()
    {
        m_delegate->openMainWindow(&m_menuItem);
        auto *page = qobject_cast<SettingsPage *>(m_delegate->settingsView);
        VisibilityManager *manager = m_delegate->visibilityManager;
        // Changed through the manager and not the page, which shows that an open page follows it.
        // It also fixes the starting point for the Down key.
        manager->setVisibilitySetting(1);
        QCOMPARE(page->visibilityCombo->currentIndex(), 1); // follows changes made elsewhere
        QVERIFY(!page->visibilityOptionCheck->isEnabled());

        page->visibilityCombo->setFocus();
        QTest::keyClick(page->visibilityCombo, Qt::Key_Down);
        // One step down from 1. The manager and the stored default must both have the new value.
        QCOMPARE(manager->visibilitySetting(), quint8(2));
        QCOMPARE(defaultInt(kVisibilityManagerValueKey), 2);
        // The extra option was disabled with setting 1 and is available with setting 2, so it can
        // be clicked only now.
        QVERIFY(page->visibilityOptionCheck->isEnabled());
        QTest::mouseClick(page->visibilityOptionCheck, Qt::LeftButton, {},
                          QPoint(8, page->visibilityOptionCheck->height() / 2));
        QCOMPARE(manager->visibilityOption(), quint8(1));
        QCOMPARE(defaultInt(kVisibilityManagerOptionValueKey), 1);
    }

    void wheelScrollsTheSettingsPageNotTheControlsUnderIt()
    {
        // A small window: the page scrolls, its choices and numbers passing under the pointer.
        m_delegate->openMainWindow(&m_menuItem);
        // Too low for the page's contents, so the scroll bar gets a range to move in.
        m_delegate->mainWindow->resize(680, 300);
        auto *page = qobject_cast<SettingsPage *>(m_delegate->settingsView);
        qobject_cast<QStackedWidget *>(m_delegate->mainWindow->centralWidget())->setCurrentWidget(page);
        QScrollBar *bar = page->findChild<QScrollArea *>()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0 && page->visibilityCombo->isVisible());
        const quint8 shownIn = m_delegate->visibilityManager->visibilitySetting();
        const auto wheelDown = [](QWidget *control) {
            const QPointF at(control->width() / 2.0, control->height() / 2.0);
            // A wheel notch is 120 units; negative means towards the user, which scrolls down and
            // would lower a number or move a choice on.
            QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // As from the mouse (sendEvent would make it synthetic): passed on where ignored.
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            qApp->notify(control, &wheel);
        };
        // Puts the focus on the text field, so that none of the controls below has it.
        page->skipTypesEdit->setFocus();
        const QList<QWidget *> controls{page->visibilityCombo, page->trimSpin, page->skipLargeSpin,
                                        page->deleteOldSpin};
        for (QWidget *control : controls) {
            // Back to the top for each control, so that a scroll left over from the one before
            // cannot pass for this one's.
            bar->setValue(0);
            wheelDown(control);
            QVERIFY2(bar->value() > 0, qPrintable(control->objectName()));
        }
        // The page scrolled, and the values under the pointer must be as before. The stored limit
        // is checked too, since a step in a spin box is saved at once.
        QCOMPARE(m_delegate->visibilityManager->visibilitySetting(), shownIn);
        QCOMPARE(page->trimSpin->value(), 3000);
        QCOMPARE(page->skipLargeSpin->value(), 1000);
        QCOMPARE(page->deleteOldSpin->value(), 30);
        QCOMPARE(defaultInt(kSkipLargeThresholdKey), 1000);
        // Once chosen, a control takes the wheel.
        page->skipLargeSpin->setFocus();
        QTRY_VERIFY(page->skipLargeSpin->hasFocus());
        wheelDown(page->skipLargeSpin);
        // One notch down with the focus on the box: 1000 becomes 999, stored without a question.
        QCOMPARE(defaultInt(kSkipLargeThresholdKey), 999);
        userDefaults->removeObject(kSkipLargeThresholdKey);
    }
};

// The class is defined in a .cpp file, so its moc output has to be included after it.
ASHVAULT_TEST_MAIN(TestWindows)
#include "tst_windows.moc"
