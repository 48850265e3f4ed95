// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/core/dispatchhelpers.h>

#include <lumakit/desktop/docklessapplication.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <platform/notificationcenter.h>
#include <platform/userdefaults.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QWindow>

#include <memory>

namespace {
// The settings shared by the whole process. A manager reads its choice from here when it is
// created, so a test that needs a starting state stores it before constructing one.
UserDefaults *store() { return UserDefaults::standardUserDefaults(); }

// Draws a filled circle two pixels in from each edge and leaves the corners transparent, so that
// the image still has a shape when only its opacity is used, as for a mask. The painter has to end
// before the pixmap is copied into the icon.
QIcon filledIcon(const QColor &colour)
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(pixmap.rect().adjusted(2, 2, -2, -2));
    painter.end();
    return QIcon(pixmap);
}

// The circle spans pixels 2 to 19 in both directions, so (11, 11) lies well inside it and has the
// plain fill colour, which can be compared exactly.
QColor centreColour(const QIcon &icon) { return icon.pixmap(22, 22).toImage().pixelColor(11, 11); }

// The posts of one notification: how many, and the object of the last.
class NotificationRecorder final
{
public:
    explicit NotificationRecorder(const QString &name)
    {
        // The callback holds this, so a recorder has to stay where it was constructed until its
        // destructor removes the observer.
        m_token =
            NotificationCenter::defaultCenter()->addObserver(name, [this](const NotificationCenter::Notification &n) {
                ++count;
                object = n.object;
            });
    }
    ~NotificationRecorder() { NotificationCenter::defaultCenter()->removeObserver(m_token); }
    int count = 0;
    // Kept for comparing addresses; it is not dereferenced.
    const void *object = nullptr;

private:
    NotificationCenter::Token m_token = 0;
};

// Holds a key down as the window system reports it, so the manager's own look at the
// keyboard sees it.
class HeldKey final
{
public:
    HeldKey(QWindow *window, Qt::Key key, Qt::KeyboardModifier modifier) : m_window(window), m_key(key)
    {
        QTest::keyPress(m_window, m_key, modifier);
    }
    // Releases the key without a modifier, so that the next row starts with none held. The window
    // must still exist at this point: the test's local holder is destroyed before cleanup()
    // deletes the window.
    ~HeldKey() { QTest::keyRelease(m_window, m_key, Qt::NoModifier); }

private:
    QWindow *m_window;
    Qt::Key m_key;
};
} // namespace

// Drives a VisibilityManager through its setters and event handlers and checks where the
// application shows: in the taskbar, in the tray, in both or in neither. Tests store a setting,
// create a manager that reads it, and then compare what the manager reports with the application
// object, the real windows and the tray icon. Settings, application icon and palette are shared by
// the whole process, so init() clears the stored choice and tests put back what else they change.
// Checks that wait run the event loop, because some effects arrive after the call that causes
// them.
class TestVisibilityManager : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr; // an ordinary window of the application, shown

private Q_SLOTS:
    // Runs before each test and each data row. Without the removals a row would start from the
    // choice the previous one stored.
    void init()
    {
        store()->removeObject(kVisibilityManagerValueKey);
        store()->removeObject(kVisibilityManagerOptionValueKey);
        m_window = new QWidget;
        m_window->resize(200, 120);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // Runs after a failed test too, so the window does not stay behind and add itself to the next
    // test.
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    void settingDecidesTaskbarAndTray_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<bool>("taskbar");
        QTest::addColumn<bool>("tray");
        // The option matters only with setting 2, where option 1 adds the taskbar entry while a
        // window is open. Here option 1 and an open window change nothing.
        QTest::newRow("0: nowhere") << 0 << 1 << true << false << false;
        QTest::newRow("1: taskbar") << 1 << 0 << false << true << false;
        QTest::newRow("2: tray") << 2 << 0 << true << false << true;
        QTest::newRow("2, option 1, no window") << 2 << 1 << false << false << true;
        QTest::newRow("2, option 1, window open") << 2 << 1 << true << true << true;
        QTest::newRow("2, option 2, window open") << 2 << 2 << true << false << true;
        QTest::newRow("3: both") << 3 << 0 << false << true << true;
        // 7 has the two lowest bits set, so testing the setting bit by bit would show both places.
        // Only the exact values 1 to 3 show anything.
        QTest::newRow("7: unknown, nowhere") << 7 << 1 << true << false << false;
    }

    void settingDecidesTaskbarAndTray()
    {
        QFETCH(int, setting);
        QFETCH(int, option);
        QFETCH(bool, windowOpen);
        QFETCH(bool, taskbar);
        QFETCH(bool, tray);
        // Start from the opposite state, so every row proves a change.
        store()->setObject(qint64(taskbar ? 0 : 3), kVisibilityManagerValueKey);
        VisibilityManager manager;
        manager.setMenubarIcon(filledIcon(Qt::blue));
        manager.setVisibilityOption(quint8(option));
        if (windowOpen)
            manager.handleWindowOpened();
        // Comes last, so that the option and the open window are already known when the new
        // setting is applied.
        manager.setVisibilitySetting(quint8(setting));

        QCOMPARE(manager.currentlyVisibleInDock(), taskbar);
        QCOMPARE(manager.dockIconIsCurrentlyVisible(), taskbar);
        QCOMPARE(KTDocklessApplication::instance()->taskbarEntryVisible(), taskbar);
        // The window itself may follow later than the manager's and the application's own state,
        // so this one check is repeated for up to two seconds.
        QTRY_COMPARE_WITH_TIMEOUT(KTDocklessApplication::hasTaskbarEntry(m_window), taskbar, 2000);
        QVERIFY(m_window->isVisible()); // switching its kind never leaves it hidden
        QCOMPARE(manager.visibleInMenubar(), tray);
        QCOMPARE(manager.statusItem() != nullptr, tray);
        QCOMPARE(manager.menuTooltip().isNull(), !tray);
        // Permanent means by the setting alone. With setting 2, option 1 and an open window the
        // entry is visible now, yet not permanently.
        QCOMPARE(manager.permanentlyVisibleInDock(), setting == 1 || setting == 3);
    }

    void windowsFollowTheOpenWindowWithOption1_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("taskbarWhileOpen");
        QTest::newRow("option 1") << 1 << true;
        QTest::newRow("option 0") << 0 << false;
    }

    void windowsFollowTheOpenWindowWithOption1()
    {
        QFETCH(int, option);
        QFETCH(bool, taskbarWhileOpen);
        store()->setObject(qint64(2), kVisibilityManagerValueKey);
        store()->setObject(qint64(option), kVisibilityManagerOptionValueKey);
        VisibilityManager manager;
        QVERIFY(!KTDocklessApplication::instance()->taskbarEntryVisible());

        // As the delegate does it: told first, then the window appears.
        manager.handleWindowOpened();
        auto window = std::make_unique<QWidget>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // This follows the two handler calls, not the windows on screen: the window from init() is
        // visible throughout, and still the answer is false after handleWindowClosed().
        QVERIFY(manager.windowIsOpen());
        QCOMPARE(KTDocklessApplication::hasTaskbarEntry(window.get()), taskbarWhileOpen);

        window->close();
        manager.handleWindowClosed();
        QVERIFY(!manager.windowIsOpen());
        QVERIFY(!KTDocklessApplication::instance()->taskbarEntryVisible());
        // The window from init() is still open and has to lose its entry as well, which may take a
        // pass of the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(!KTDocklessApplication::hasTaskbarEntry(m_window), 2000);
    }

    // Changing a visible window's kind in Qt hides it, and it has to be shown again. The manager
    // is told while the window is still handling its close, so a switch at that moment could bring
    // the window back. It must stay closed and still become a tool window afterwards.
    void windowClosingItselfStaysClosed()
    {
        store()->setObject(qint64(2), kVisibilityManagerValueKey);
        store()->setObject(qint64(1), kVisibilityManagerOptionValueKey);
        VisibilityManager manager;
        manager.handleWindowOpened();
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(KTDocklessApplication::hasTaskbarEntry(&window));
        // As the delegate does it: told while the window handles its close.
        struct CloseWatcher final : QObject
        {
            VisibilityManager *manager;
            explicit CloseWatcher(VisibilityManager *m) : manager(m) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                // The filter sees the event before the window does, so the window is still visible
                // during this call.
                if (event->type() == QEvent::Close)
                    manager->handleWindowClosed();
                // Lets the event through; returning true would swallow it and the window would
                // never close.
                return false;
            }
        } watcher(&manager);
        window.installEventFilter(&watcher);
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(window.windowType(), Qt::Tool, 5000);
    }

    void windowsShownLaterTakeTheCurrentKind()
    {
        store()->setObject(qint64(0), kVisibilityManagerValueKey);
        VisibilityManager manager;
        QWidget later;
        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later));
        QCOMPARE(later.windowType(), Qt::Tool);
        // The native window has flags of its own, and those are what the desktop sees, so both are
        // checked.
        QCOMPARE(later.windowHandle()->flags() & Qt::WindowType_Mask, Qt::Tool);
        QDialog dialog; // dialogs never had an entry and keep their kind
        dialog.show();
        QCOMPARE(dialog.windowType(), Qt::Dialog);
        // Nor do windows outside the window manager's care, such as the tray icon's own.
        QWidget unmanaged(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        unmanaged.show();
        QCOMPARE(unmanaged.windowType(), Qt::Window);

        manager.setVisibilitySetting(1);
        QTRY_COMPARE_WITH_TIMEOUT(later.windowType(), Qt::Window, 2000);
        QVERIFY(later.isVisible());
        QCOMPARE(dialog.windowType(), Qt::Dialog);
        manager.setVisibilitySetting(0);
        // Checked again after two switches: the first check only covers showing the window, not a
        // change of setting while it is open.
        QCOMPARE(unmanaged.windowType(), Qt::Window);
        manager.setVisibilitySetting(1);
        // A window that is hidden during the switch must not be missed. It has the tool kind as
        // soon as it is shown again.
        later.hide();
        manager.setVisibilitySetting(0);
        later.show();
        QCOMPARE(later.windowType(), Qt::Tool);
    }

    void settersStoreAtOnceAndNotify()
    {
        VisibilityManager manager;
        // Created after the manager, because creating a manager posts this notification too and
        // would be counted.
        NotificationRecorder changes(kVisibilitySettingDidChangeNotificationKey);
        manager.setVisibilitySetting(3);
        QCOMPARE(changes.count, 1);
        QCOMPARE(changes.object, static_cast<const void *>(&manager));
        manager.setVisibilityOption(1);
        QCOMPARE(changes.count, 2);
        // Written to the file already, not only into memory.
        UserDefaults onDisk(store()->filePath());
        QCOMPARE(onDisk.integerForKey(kVisibilityManagerValueKey), 3);
        QCOMPARE(onDisk.integerForKey(kVisibilityManagerOptionValueKey), 1);
    }

    void newManagerRestoresTheChoice()
    {
        {
            VisibilityManager first;
            QCOMPARE(first.visibilitySetting(), quint8(1)); // the registered default, written back
            // The key was removed in init(), so a value found here was stored by the manager's
            // creation.
            QCOMPARE(store()->persistentDomain().value(kVisibilityManagerValueKey).toLongLong(), 1);
            first.setVisibilitySetting(2);
            first.setVisibilityOption(1);
        }
        // This time the recorder comes first, in order to catch the one post made while the second
        // manager is created.
        NotificationRecorder changes(kVisibilitySettingDidChangeNotificationKey);
        VisibilityManager second;
        QCOMPARE(second.visibilitySetting(), quint8(2));
        QCOMPARE(second.visibilityOption(), quint8(1));
        QVERIFY(second.statusItem());
        QCOMPARE(changes.count, 1); // creation goes through the setter
        QCOMPARE(changes.object, static_cast<const void *>(&second));
    }

    // Alt changes only the setting 0, which would leave the user no way to reach the application,
    // and turns it into 1. A setting of 2 already shows a tray icon and stays as it is.
    void altBringsAHiddenApplicationBack_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<int>("atCreation");
        QTest::addColumn<int>("afterReopen");
        QTest::newRow("hidden, Alt held") << 0 << true << 1 << 1;
        QTest::newRow("hidden, no key") << 0 << false << 0 << 0;
        QTest::newRow("tray, Alt held") << 2 << true << 2 << 2;
    }

    void altBringsAHiddenApplicationBack()
    {
        QFETCH(int, stored);
        QFETCH(bool, alt);
        QFETCH(int, atCreation);
        QFETCH(int, afterReopen);
        store()->setObject(qint64(stored), kVisibilityManagerValueKey);
        // Lives until the end of the test, so the key is still down for the re-opening below, not
        // just for the creation.
        std::unique_ptr<HeldKey> held;
        if (alt)
            held = std::make_unique<HeldKey>(m_window->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
        VisibilityManager manager;
        QCOMPARE(manager.visibilitySetting(), quint8(atCreation));
        // The rescue is stored as well, so the next start does not go back to being hidden.
        QCOMPARE(store()->integerForKey(kVisibilityManagerValueKey), atCreation);
        // Re-opening looks at the keys again.
        manager.setVisibilitySetting(quint8(stored));
        manager.handleAppReopen();
        QCOMPARE(manager.visibilitySetting(), quint8(afterReopen));
    }

    void dockIconAppliesOnlyWhileTheEntryShows()
    {
        store()->setObject(qint64(2), kVisibilityManagerValueKey);
        VisibilityManager manager;
        const QIcon before = filledIcon(Qt::green);
        // A known image to start from, so that an unchanged icon can be told from one the manager
        // replaced.
        KTDocklessApplication::setApplicationIcon(before);
        manager.setDockIcon(filledIcon(Qt::red));
        // With setting 2 and no open window there is no taskbar entry, so the manager keeps the
        // red image without applying it.
        QCOMPARE(centreColour(KTDocklessApplication::applicationIcon()), QColor(Qt::green));
        manager.setVisibilitySetting(3); // the redisplay applies the kept image
        QCOMPARE(centreColour(KTDocklessApplication::applicationIcon()), QColor(Qt::red));
        // The application icon is shared by the whole process and would carry over into later
        // tests.
        KTDocklessApplication::setApplicationIcon(QIcon());
    }

    // Setting 0 keeps the plain image even on a dark panel, 2 makes it a mask even on a light one,
    // and 1 decides by the panel: plain when light, mask when dark.
    void templateSetting_data()
    {
        QTest::addColumn<int>("templateSetting");
        QTest::addColumn<bool>("darkPanel");
        QTest::addColumn<bool>("mask");
        QTest::newRow("0, dark") << 0 << true << false;
        QTest::newRow("1, light") << 1 << false << false;
        QTest::newRow("1, dark") << 1 << true << true;
        QTest::newRow("2, light") << 2 << false << true;
    }

    void templateSetting()
    {
        QFETCH(int, templateSetting);
        QFETCH(bool, darkPanel);
        QFETCH(bool, mask);
        const QPalette saved = QGuiApplication::palette();
        QPalette palette = saved;
        palette.setColor(QPalette::Window, darkPanel ? QColor(30, 30, 30) : QColor(240, 240, 240));
        palette.setColor(QPalette::WindowText, darkPanel ? QColor(250, 250, 250) : QColor(10, 10, 10));
        // Has to happen before the image is set, because that is when the panel's brightness
        // decides about the mask.
        QApplication::setPalette(palette);
        store()->setObject(qint64(2), kVisibilityManagerValueKey);
        VisibilityManager manager;
        manager.setTemplateSetting(quint8(templateSetting));
        manager.setMenubarIcon(filledIcon(Qt::blue));
        // Restored before the first check, since a failing check returns at once and would leave
        // the changed palette to later tests. The expected colour below is taken from the local
        // copy, not from the application.
        QApplication::setPalette(saved);

        QCOMPARE(manager.menubarIcon().isMask(), mask);
        // A mask is drawn in the panel's text colour; any other image as it is.
        const QColor shown = centreColour(manager.statusItem()->icon());
        QCOMPARE(shown, mask ? palette.color(QPalette::WindowText) : QColor(Qt::blue));
    }

    void trayIconCarriesTheMenuOrAPopover()
    {
        store()->setObject(qint64(2), kVisibilityManagerValueKey);
        VisibilityManager manager;
        QMenu menu;
        menu.addAction(QStringLiteral("Item"));
        manager.setStatusItemMenu(&menu);
        manager.setMenubarIcon(filledIcon(Qt::blue));
        QCOMPARE(manager.statusItem()->contextMenu(), &menu);
        // Visibility can be demanded only where the desktop offers a tray; without one the icon
        // object exists but cannot show.
        QVERIFY(manager.statusItem()->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable());

        // A left click opens the menu too.
        manager.handleStatusItemClick(Qt::LeftButton, Qt::NoModifier);
        QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), 2000);
        menu.close();

        QLabel popover(QStringLiteral("Popover"));
        manager.setStatusItemPopover(&popover);
        QCOMPARE(manager.statusItem()->contextMenu(), &menu); // takes effect at the next image
        manager.setMenubarIcon(filledIcon(Qt::blue));
        // With a popover the icon no longer carries the menu itself. A right click or Alt-click
        // then opens it through handleStatusItemClick(), as the rows of clicksWithAPopover()
        // expect.
        QCOMPARE(manager.statusItem()->contextMenu(), nullptr);
    }

    // Exactly one thing happens per row, or nothing for a Ctrl-click. The button and the modifiers
    // travel as int and are turned back into Qt's types in the test.
    void clicksWithAPopover_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("popover");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("shiftNotification");
        QTest::newRow("left") << int(Qt::LeftButton) << int(Qt::NoModifier) << true << false << false;
        QTest::newRow("Ctrl-left: left to the desktop")
            << int(Qt::LeftButton) << int(Qt::ControlModifier) << false << false << false;
        QTest::newRow("Shift-left") << int(Qt::LeftButton) << int(Qt::ShiftModifier) << false << false << true;
        QTest::newRow("Alt-left") << int(Qt::LeftButton) << int(Qt::AltModifier) << false << true << false;
        QTest::newRow("right") << int(Qt::RightButton) << int(Qt::NoModifier) << false << true << false;
    }

    void clicksWithAPopover()
    {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(bool, popover);
        QFETCH(bool, menu);
        QFETCH(bool, shiftNotification);
        store()->setObject(qint64(2), kVisibilityManagerValueKey);
        VisibilityManager manager;
        QMenu statusMenu;
        statusMenu.addAction(QStringLiteral("Item"));
        QLabel content(QStringLiteral("Popover"));
        manager.setStatusItemMenu(&statusMenu);
        manager.setStatusItemPopover(&content);
        manager.setMenubarIcon(filledIcon(Qt::blue));
        NotificationRecorder shiftClicks(kVisibilityShiftLeftClickNotificationKey);

        manager.handleStatusItemClick(Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        // A Shift-click is told after a delay: a timer started later and running longer
        // fires after it, so once it has, what was told is all there is.
        auto pastTheDelay = std::make_shared<bool>(false);
        dispatch_after_main([pastTheDelay] { *pastTheDelay = true; }, 1.0f);
        QTRY_VERIFY_WITH_TIMEOUT(*pastTheDelay, 20000);
        QCOMPARE(manager.isPopoverShown(), popover);
        QCOMPARE(statusMenu.isVisible(), menu);
        QCOMPARE(shiftClicks.count, shiftNotification ? 1 : 0);
        if (popover) {
            // The label was created as an ordinary widget; the manager turns it into a frameless
            // pop-up, the window kind that Qt closes on a click outside.
            QCOMPARE(content.windowFlags(), Qt::Popup | Qt::FramelessWindowHint);
            const QRect area = content.screen()->availableGeometry();
            // The whole pop-up has to fit the screen area left free by panels, wherever the icon
            // sits.
            QVERIFY(area.contains(content.geometry()));
            // A second click closes it.
            manager.handleStatusItemClick(Qt::LeftButton, Qt::NoModifier);
            QTRY_VERIFY_WITH_TIMEOUT(!manager.isPopoverShown(), 2000);
            // The pop-up closes itself on a click outside, the icon's included: that
            // click does not open it again, a later one does.
            manager.showPopoverWithAnimation(false);
            QVERIFY(manager.isPopoverShown());
            QElapsedTimer sinceClosed;
            sinceClosed.start();
            content.close();
            // Read after the click, so the elapsed time below is an upper bound: if it is at most
            // 300 ms, the click came within the guard.
            manager.handleStatusItemClick(Qt::LeftButton, Qt::NoModifier);
            // The click belongs to the closing while it comes within the guard's 300 ms,
            // which a stalled machine may overrun; that is no fault of the manager's.
            if (sinceClosed.elapsed() <= 300)
                QVERIFY(!manager.isPopoverShown());
            // The waiting macro calls this again and again. Clicks within the guard open nothing,
            // and the first one after it does. Without the test for an open pop-up, a further call
            // could close it again.
            const auto clickOpens = [&] { // a click on the open pop-up would close it
                if (!manager.isPopoverShown())
                    manager.handleStatusItemClick(Qt::LeftButton, Qt::NoModifier);
                return manager.isPopoverShown();
            };
            QTRY_VERIFY_WITH_TIMEOUT(clickOpens(), 5000);
            // The label and the menu are declared after the manager and so are destroyed before
            // it. Both are closed while they still exist.
            manager.hidePopover();
        }
        statusMenu.close();
    }

    void dialogUsedWithAPopoverReportsLosingActivation()
    {
        store()->setObject(qint64(2), kVisibilityManagerValueKey);
        VisibilityManager manager;
        QLabel content(QStringLiteral("Popover"));
        manager.setStatusItemPopover(&content);
        manager.setMenubarIcon(filledIcon(Qt::blue));
        NotificationRecorder resigned(kVisibilityAlertWindowDidResignNotificationKey);

        QDialog dialog;
        dialog.show();
        // Waits for real activation: a window that was never active cannot lose activation, and
        // the zero count below would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QCOMPARE(resigned.count, 0); // not used: nothing to report

        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The click is what marks the dialog as used. Being activated was not enough in the first
        // round.
        QTest::mouseClick(&dialog, Qt::LeftButton);
        m_window->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(resigned.count, 1, 2000);
        // Once per use.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        m_window->activateWindow();
        // Waits until the activation has really moved. Otherwise a second report could still be on
        // its way when the count is compared.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QCOMPARE(resigned.count, 1);
    }

    void leavingTheTrayRemovesTheIconAndClosesThePopover()
    {
        store()->setObject(qint64(3), kVisibilityManagerValueKey);
        VisibilityManager manager;
        QLabel content(QStringLiteral("Popover"));
        manager.setStatusItemPopover(&content);
        manager.setMenubarIcon(filledIcon(Qt::blue));
        manager.showPopoverWithAnimation(true);
        QVERIFY(manager.isPopoverShown());
        // Watches the icon object itself. The count is compared without running the event loop in
        // between, so the icon has to be deleted within the setter; a deleteLater() would not have
        // taken effect yet.
        QSignalSpy gone(manager.statusItem(), &QObject::destroyed);
        manager.setVisibilitySetting(1);
        QCOMPARE(gone.count(), 1);
        // The manager must also forget the deleted icon, as callers such as these tests use the
        // returned pointer directly.
        QCOMPARE(manager.statusItem(), nullptr);
        QVERIFY(!manager.isPopoverShown());
        // The image is kept for when the tray is used again.
        manager.setVisibilitySetting(2);
        QVERIFY(manager.statusItem());
        // The icon is a new object and no image was set again, so the blue can only come from the
        // image the manager kept.
        QCOMPARE(centreColour(manager.statusItem()->icon()), QColor(Qt::blue));
    }
};

ASHVAULT_TEST_MAIN(TestVisibilityManager)
#include "tst_visibilitymanager.moc"
