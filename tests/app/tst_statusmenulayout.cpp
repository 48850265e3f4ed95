// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The "StatusMenu" layout: what it fills in its owner, the backups submenu's fixed items,
// and its commands reaching the delegate with the item as sender.
#include "testmain.h"
#include "widgetsupport.h"

#include "ashvault/enginefixture.h"

#include <ashvault/app/appdelegate.h>
#include <ashvault/app/documentationpage.h>
#include <ashvault/app/statusmenulayout.h>
#include <ashvault/app/windowlayouts.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/services/interfacefiles.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/namedimage.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

namespace {
// Matches the exact text on the menu's own level; items inside submenus are not searched. The
// first match wins, and null means no such item, which some tests below expect.
QAction *itemTitled(const QMenu *menu, const QString &title)
{
    const auto actions = menu->actions();
    for (QAction *action : actions)
        if (action->text() == title)
            return action;
    return nullptr;
}
} // namespace

// Works on a delegate and menu built anew by init() for every test function and data row, so a
// test may trigger commands or open windows without affecting the next.
class TestStatusMenuLayout final : public QObject
{
    Q_OBJECT

    AppDelegate *m_delegate = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once. The layouts are registered here so that init() can load "StatusMenu" by name.
        EngineFixture::setUpProcess();
        EngineFixture::reset();
        registerStatusMenuInterface();
        registerWindowInterfaces();
    }

    void init()
    {
        // The visibility manager is set before the layout is loaded into the delegate; tests that
        // make their own AppDelegate keep the same order.
        m_delegate = new AppDelegate(this);
        m_delegate->visibilityManager = new VisibilityManager(m_delegate);
        QVERIFY(loadInterfaceFile(QStringLiteral("StatusMenu"), m_delegate));
    }

    void cleanup()
    {
        // Only tests that opened the main window have one to close, and it is closed while its
        // delegate still exists.
        if (m_delegate->mainWindow)
            m_delegate->mainWindow->close();
        // A QPointer turns null when its object is destroyed, so the check after the delete shows
        // that the menu went too. A raw pointer could not tell.
        const QPointer<QMenu> menu = m_delegate->statusItemMenu;
        delete m_delegate; // the menu goes with its owner
        QVERIFY(!menu);
    }

    void fillsItsOwner()
    {
        QMenu *menu = m_delegate->statusItemMenu;
        QVERIFY(menu);
        // The status item itself heads the menu, ahead of the commands.
        QCOMPARE(menu->actions().first(), m_delegate->statusMenuItem.data());
        QVERIFY(m_delegate->backupsMenuItem && m_delegate->backupsMenuItem->menu());
        QVERIFY(menu->actions().contains(m_delegate->backupsMenuItem.data()));
        // Three fixed items lead the backups submenu; the engine lists below them.
        const QList<QAction *> fixed = m_delegate->backupsMenuItem->menu()->actions();
        // Two commands and the separator at index 2. The size is compared first, so at(2) is
        // within range.
        QCOMPARE(fixed.size(), 3);
        QVERIFY(fixed.at(2)->isSeparator());
        QVERIFY(itemTitled(menu, QStringLiteral("Quit Ashvault")));
        QVERIFY(itemTitled(menu, QStringLiteral("Open Ashvault…")));
    }

    void openAshvaultOpensTheBackupsPage()
    {
        itemTitled(m_delegate->statusItemMenu, QStringLiteral("Open Ashvault…"))->trigger();
        QVERIFY(m_delegate->mainWindow && m_delegate->mainWindow->isVisible());
        // The page must be the stack's current one; its mere existence in the window would not
        // show that the command chose it.
        auto *stack = qobject_cast<QStackedWidget *>(m_delegate->mainWindow->centralWidget());
        QVERIFY(stack);
        QCOMPARE(stack->currentWidget(), m_delegate->backupsView.data());
    }

    void ownerMustBeTheDelegate()
    {
        // A plain QObject is no AppDelegate, so the load has to return null.
        QObject stranger;
        QCOMPARE(loadInterfaceFile(QStringLiteral("StatusMenu"), &stranger), nullptr);
    }

    void compiledInImagesAreFound()
    {
        for (const char *name : {"AppIcon", "icon_menubar_ok", "icon_menubar_pause", "icon_menubar_inprogress",
                                 "icon_status_ok", "icon_status_error", "icon_status_paused"}) {
            // Two separate failures are told apart: the file missing from the resources, and an
            // image that is found by name but gives no pixels at 22 by 22. The message names the
            // image in both cases.
            QVERIFY2(QFile::exists(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name))), name);
            QVERIFY2(!namedImage(QLatin1String(name)).pixmap(22, 22).isNull(), name);
        }
    }

    void toggleCommandNamesWhatItDoes()
    {
        QMenu *menu = m_delegate->statusItemMenu;
        // The command takes its title when the menu is about to open, so the setting comes first
        // and the signal is emitted by hand, without showing a menu. Traced: 1 gives "Turn Backups
        // Off", the trigger stores 0, and the next signal turns the same action into "Turn Backups
        // On".
        setDefaultInt(kBackupStatusKey, 1);
        Q_EMIT menu->aboutToShow();
        QAction *toggle = itemTitled(menu, QStringLiteral("Turn Backups Off"));
        QVERIFY(toggle);
        toggle->trigger(); // switching off needs no checks
        QCOMPARE(defaultInt(kBackupStatusKey), 0);
        Q_EMIT menu->aboutToShow();
        QCOMPARE(toggle->text(), QStringLiteral("Turn Backups On"));
    }

    void helpItemsOpenTheirTopic()
    {
        QMenu *help = nullptr;
        // The title alone is not enough: the item must also carry a submenu, whose actions are
        // then compared with the topics.
        for (QAction *action : m_delegate->statusItemMenu->actions())
            if (action->menu() && action->text() == QStringLiteral("Help"))
                help = action->menu();
        QVERIFY(help);
        const QStringList topics = DocumentationPage::topicTitles();
        QCOMPARE(help->actions().size(), topics.size());
        // Index 2 is used because a tab widget starts on tab 0, where a command that selected
        // nothing would go unnoticed.
        QAction *third = help->actions().at(2);
        QCOMPARE(third->text(), topics.at(2));
        third->trigger();
        QVERIFY(m_delegate->mainWindow && m_delegate->mainWindow->isVisible());
        auto *tabs = m_delegate->documentationView->findChild<QTabWidget *>();
        QVERIFY(tabs);
        QCOMPARE(tabs->currentIndex(), 2);
    }

    void makerItemsNeedTheirAddress_data()
    {
        // Each row sets at most one address and expects just the item that depends on it. The feed
        // row names a local file that does not exist, so its check fails without a network.
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("support");
        QTest::addColumn<bool>("updateItem");
        QTest::addColumn<bool>("supportItem");
        QTest::newRow("none configured") << ""
                                         << "" << false << false;
        QTest::newRow("feed") << "file:///nowhere/appcast.xml"
                              << "" << true << false;
        QTest::newRow("support address") << ""
                                         << "help@example.org" << false << true;
    }

    void makerItemsNeedTheirAddress()
    {
        QFETCH(QString, feed);
        QFETCH(QString, support);
        QFETCH(bool, updateItem);
        QFETCH(bool, supportItem);
        // The values are set before the menu is made. The menu from init() already exists by now,
        // which is why this test loads one of its own.
        InfoValuesForTesting info;
        info.set(kFeedURLKey, feed);
        info.set(kFeedbackEmailKey, support);
        AppDelegate owner;
        owner.visibilityManager = new VisibilityManager(&owner);
        QVERIFY(loadInterfaceFile(QStringLiteral("StatusMenu"), &owner));
        // No item that could only fail.
        QCOMPARE(itemTitled(owner.statusItemMenu, QStringLiteral("Check for Updates…")) != nullptr, updateItem);
        QCOMPARE(itemTitled(owner.statusItemMenu, QStringLiteral("Send Support Request…")) != nullptr, supportItem);
        // Only the "feed" row goes on to run the check.
        if (!updateItem)
            return;
        // The check runs in the background and answers in an alert: here, that the feed is not there.
        AlertAnswersForTesting answers({"OK"});
        itemTitled(owner.statusItemMenu, QStringLiteral("Check for Updates…"))->trigger();
        // Polls for up to 30 seconds, since the alert comes after trigger() has returned.
        QTRY_COMPARE_WITH_TIMEOUT(answers.asked().size(), 1, 30000);
        QCOMPARE(answers.asked().first().title, QStringLiteral("Update Check Failed"));
    }

    void aboutOpensTheAboutWindow()
    {
        itemTitled(m_delegate->statusItemMenu, QStringLiteral("About Ashvault"))->trigger();
        // Both the opening and the clearing of promotionWindow after close() are polled, so either
        // may take a few turns of the event loop.
        QTRY_VERIFY(m_delegate->promotionWindow && m_delegate->promotionWindow->isVisible());
        m_delegate->promotionWindow->close();
        QTRY_VERIFY(!m_delegate->promotionWindow);
    }

    void quitAsksFirst()
    {
        // The answer is queued before the trigger because the question is asked and answered
        // within it: the next lines compare without waiting. "Continue running" also keeps the
        // test process from quitting.
        ModalAnswerer answerer({QStringLiteral("Continue running")});
        itemTitled(m_delegate->statusItemMenu, QStringLiteral("Quit Ashvault"))->trigger();
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().contains(QStringLiteral("Quit Ashvault?")));
        // No answer left over means that the expected button was really pressed.
        QCOMPARE(answerer.pending(), 0);
    }
};

ASHVAULT_TEST_MAIN(TestStatusMenuLayout)
#include "tst_statusmenulayout.moc"
