// The "StatusMenu" layout: what it fills in its owner, the backups submenu's fixed items,
// and its commands reaching the delegate with the item as sender.
#include "testmain.h"
#include "widgetsupport.h"

#include "ashvault/enginefixture.h"

#include <ashvault/app/appdelegate.h>
#include <ashvault/app/documentationpage.h>
#include <ashvault/app/statusmenulayout.h>
#include <ashvault/app/windowlayouts.h>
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
QAction *itemTitled(const QMenu *menu, const QString &title)
{
    const auto actions = menu->actions();
    for (QAction *action : actions)
        if (action->text() == title)
            return action;
    return nullptr;
}
} // namespace

class TestStatusMenuLayout final : public QObject
{
    Q_OBJECT

    AppDelegate *m_delegate = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        EngineFixture::setUpProcess();
        EngineFixture::reset();
        registerStatusMenuInterface();
        registerWindowInterfaces();
    }

    void init()
    {
        m_delegate = new AppDelegate(this);
        m_delegate->visibilityManager = new VisibilityManager(m_delegate);
        QVERIFY(loadInterfaceFile(QStringLiteral("StatusMenu"), m_delegate));
    }

    void cleanup()
    {
        if (m_delegate->mainWindow)
            m_delegate->mainWindow->close();
        const QPointer<QMenu> menu = m_delegate->statusItemMenu;
        delete m_delegate; // the menu goes with its owner
        QVERIFY(!menu);
    }

    void fillsItsOwner()
    {
        QMenu *menu = m_delegate->statusItemMenu;
        QVERIFY(menu);
        QCOMPARE(menu->actions().first(), m_delegate->statusMenuItem.data());
        QVERIFY(m_delegate->backupsMenuItem && m_delegate->backupsMenuItem->menu());
        QVERIFY(menu->actions().contains(m_delegate->backupsMenuItem.data()));
        // Three fixed items lead the backups submenu; the engine lists below them.
        const QList<QAction *> fixed = m_delegate->backupsMenuItem->menu()->actions();
        QCOMPARE(fixed.size(), 3);
        QVERIFY(fixed.at(2)->isSeparator());
        QVERIFY(itemTitled(menu, QStringLiteral("Quit Ashvault")));
        QVERIFY(itemTitled(menu, QStringLiteral("Open Ashvault…")));
    }

    void openAshvaultOpensTheBackupsPage()
    {
        itemTitled(m_delegate->statusItemMenu, QStringLiteral("Open Ashvault…"))->trigger();
        QVERIFY(m_delegate->mainWindow && m_delegate->mainWindow->isVisible());
        auto *stack = qobject_cast<QStackedWidget *>(m_delegate->mainWindow->centralWidget());
        QVERIFY(stack);
        QCOMPARE(stack->currentWidget(), m_delegate->backupsView.data());
    }

    void ownerMustBeTheDelegate()
    {
        QObject stranger;
        QCOMPARE(loadInterfaceFile(QStringLiteral("StatusMenu"), &stranger), nullptr);
    }

    void compiledInImagesAreFound()
    {
        for (const char *name : {"AppIcon", "icon_menubar_ok", "icon_menubar_pause", "icon_menubar_inprogress",
                                 "icon_status_ok", "icon_status_error", "icon_status_paused"}) {
            QVERIFY2(QFile::exists(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name))), name);
            QVERIFY2(!namedImage(QLatin1String(name)).pixmap(22, 22).isNull(), name);
        }
    }

    void toggleCommandNamesWhatItDoes()
    {
        QMenu *menu = m_delegate->statusItemMenu;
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
        for (QAction *action : m_delegate->statusItemMenu->actions())
            if (action->menu() && action->text() == QStringLiteral("Help"))
                help = action->menu();
        QVERIFY(help);
        const QStringList topics = DocumentationPage::topicTitles();
        QCOMPARE(help->actions().size(), topics.size());
        QAction *third = help->actions().at(2);
        QCOMPARE(third->text(), topics.at(2));
        third->trigger();
        QVERIFY(m_delegate->mainWindow && m_delegate->mainWindow->isVisible());
        auto *tabs = m_delegate->documentationView->findChild<QTabWidget *>();
        QVERIFY(tabs);
        QCOMPARE(tabs->currentIndex(), 2);
    }

    void updateCheckIsAskedFromTheMenu()
    {
        // No feed address in this build: the check says it failed.
        AlertAnswersForTesting answers({"OK"});
        itemTitled(m_delegate->statusItemMenu, QStringLiteral("Check for Updates…"))->trigger();
        QCOMPARE(answers.asked().value(0).title, QStringLiteral("Update Check Failed"));
        // Nor a support address: no item that could do nothing.
        QVERIFY(!itemTitled(m_delegate->statusItemMenu, QStringLiteral("Send Support Request…")));
    }

    void quitAsksFirst()
    {
        ModalAnswerer answerer({QStringLiteral("Continue running")});
        itemTitled(m_delegate->statusItemMenu, QStringLiteral("Quit Ashvault"))->trigger();
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().contains(QStringLiteral("Quit Ashvault?")));
        QCOMPARE(answerer.pending(), 0);
    }
};

ASHVAULT_TEST_MAIN(TestStatusMenuLayout)
#include "tst_statusmenulayout.moc"
