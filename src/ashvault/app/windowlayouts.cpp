// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowlayouts.h"

#include "appdelegate.h"
#include "backupspage.h"
#include "emptyingbar.h"
#include "documentationpage.h"
#include "logincheck.h"
#include "mainwindowcontroller.h"
#include "promotionwindow.h"
#include "settingspage.h"
#include "switchbutton.h"

#include <lumakit/core/lumakit.h>
#include <lumakit/services/interfacefiles.h>
#include <lumakit/services/loginitemmanager.h>
#include <lumakit/widgets/namedimage.h>

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QProgressBar>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {
// The toolbar's page buttons are announced as the tabs they are, not as check boxes:
// named by their titles, the current page selected, pressed to switch to it.
class PageTabAccessible final : public QAccessibleWidget
{
public:
    explicit PageTabAccessible(QWidget *button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return button()->text().remove(QLatin1Char('&'));
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isChecked();
        state.checkable = false;
        state.checked = false;
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            button()->click();
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// Tells the delegate when a window is about to close.
class CloseWatcher final : public QObject
{
public:
    // Being a child of the window, the watcher lives as long as the window does, and parent()
    // below is the window itself.
    CloseWatcher(QWidget *window, std::function<void(QWidget *)> closing)
        : QObject(window), m_closing(std::move(closing))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The callback runs before the window handles the event, so the close may still be refused
        // afterwards. Returning false lets it go on as usual.
        if (event->type() == QEvent::Close && watched == parent())
            m_closing(static_cast<QWidget *>(watched));
        return false;
    }

private:
    std::function<void(QWidget *)> m_closing;
};

// Tests lw before using it, so a title can be made without the shared object; an empty name falls
// back as well.
QString applicationName() { return lw && !lw->appName().isEmpty() ? lw->appName() : QStringLiteral("Ashvault"); }

// The desktop's icon of that name, in its one-colour form where the theme has one, so
// the three look alike; our own one-colour picture where it has none. Either is drawn in
// the palette's text colour.
QIcon pageIcon(const char *themeName, const char *fallbackImage)
{
    return themedIcon(QString::fromLatin1(themeName),
                      paletteTintedIcon(namedImage(QString::fromLatin1(fallbackImage))));
}

// The toolbar's pages' icons: theme name, and our picture where the theme has none.
const std::pair<const char *, const char *> pageIcons[] = {
    {"preferences-system", "page_settings"}, {"document-open-recent", "page_backups"}, {"help-browser", "page_help"}};
// Shared by the toolbar and prepareForFirstWindow, so that the icons drawn in advance have the
// size the toolbar asks for.
constexpr QSize kPageIconSize(24, 24);

// The watcher needs no variable, as the window owns it. The guarded pointer covers a window that
// closes after the delegate is gone.
void watchClose(QWidget *window, AppDelegate *delegate)
{
    new CloseWatcher(window, [delegate = QPointer(delegate)](QWidget *closing) {
        if (delegate)
            delegate->windowWillClose(closing);
    });
}

QObject *loadMainWindow(QObject *owner)
{
    auto *delegate = qobject_cast<AppDelegate *>(owner);

    auto *window = new QMainWindow;
    window->setObjectName(QStringLiteral("mainWindow"));
    window->setWindowTitle(applicationName());
    // On a small or strongly scaled screen the window starts no larger than the screen's
    // free area, and can be made as small as that.
    const QSize available = window->screen() ? window->screen()->availableGeometry().size() : QSize(820, 620);
    window->setMinimumSize(QSize(680, 520).boundedTo(available));
    // Tall enough for the whole settings page without scrolling.
    window->resize(QSize(820, 720).boundedTo(available));
    window->setUnifiedTitleAndToolBarOnMac(true);
    // The help's web view draws through OpenGL: a window made without it would be destroyed
    // and made again (moved, flickering, its size lost on some desktops) when the help first
    // opens. A hidden OpenGL child has it made that way from the start.
    if (DocumentationPage::webViewUnavailable().isNull()) {
        auto *composition = new QOpenGLWidget(window);
        composition->setObjectName(QStringLiteral("helpComposition"));
        composition->setFixedSize(0, 0);
        composition->hide();
    }

    // The toolbar's items follow the page list: settings, backups, a space, documentation.
    auto *toolbar = new QToolBar(QObject::tr("Pages"), window);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(kPageIconSize);
    toolbar->toggleViewAction()->setEnabled(false);
    window->addToolBar(Qt::TopToolBarArea, toolbar);
    window->setContextMenuPolicy(Qt::NoContextMenu);

    auto *group = new QActionGroup(toolbar);
    group->setExclusive(true);
    const auto addPage = [&](const QString &id, const QString &title, const QIcon &icon, const QString &tip) {
        QAction *action = toolbar->addAction(icon, title);
        action->setObjectName(id);
        action->setCheckable(true);
        action->setToolTip(tip);
        group->addAction(action);
        return action;
    };
    QAction *settingsAction =
        addPage(QStringLiteral("settingsItem"), QObject::tr("Settings"),
                pageIcon(pageIcons[0].first, pageIcons[0].second), QObject::tr("What is backed up and for how long"));
    QAction *backupsAction = addPage(QStringLiteral("backupsItem"), QObject::tr("Backups"),
                                     pageIcon(pageIcons[1].first, pageIcons[1].second),
                                     QObject::tr("Your backups, and whether automatic backup is on"));
    auto *space = new QWidget(toolbar);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(space)->setObjectName(QStringLiteral("spaceItem"));
    QAction *documentationAction =
        addPage(QStringLiteral("documentationItem"), QObject::tr("Help"),
                pageIcon(pageIcons[2].first, pageIcons[2].second), QObject::tr("How Ashvault works"));
    // The application menu, after the pages: what is not a page.
    auto *applicationMenu = new QMenu(QObject::tr("Menu"), window);
    applicationMenu->setObjectName(QStringLiteral("applicationMenu"));
    const QPointer<AppDelegate> commands(delegate);
    QObject::connect(applicationMenu->addAction(QObject::tr("About Ashvault")), &QAction::triggered, window,
                     [commands] {
                         if (commands)
                             commands->openPromotionWindow(commands);
                     });
    applicationMenu->addSeparator();
    QObject::connect(applicationMenu->addAction(QObject::tr("Quit Ashvault")), &QAction::triggered, window, [commands] {
        if (commands)
            commands->terminate(commands);
    });
    auto *menuButton = new QToolButton(toolbar);
    menuButton->setObjectName(QStringLiteral("applicationMenuButton"));
    menuButton->setIcon(pageIcon("open-menu", "page_menu"));
    menuButton->setIconSize(kPageIconSize);
    menuButton->setText(QObject::tr("Menu"));
    menuButton->setToolTip(QObject::tr("About Ashvault, and quitting it"));
    menuButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setMenu(applicationMenu);
    menuButton->setAutoRaise(true);
    toolbar->addWidget(menuButton)->setObjectName(QStringLiteral("applicationMenuItem"));
    settingsAction->setChecked(true);
    // Every page from the keyboard; F1 is help wherever the focus is.
    settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    backupsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    documentationAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_3), QKeySequence::HelpContents});
    // The toolbar's overflow button shows an arrow only.
    if (auto *more = toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QObject::tr("More Pages"));
    // Registered before anything asks, so the buttons never get the widgets' own kind.
    for (QAction *action : {settingsAction, backupsAction, documentationAction})
        if (auto *button = qobject_cast<QAbstractButton *>(toolbar->widgetForAction(action)))
            QAccessible::registerAccessibleInterface(new PageTabAccessible(button));
    for (QAction *action : {settingsAction, backupsAction, documentationAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(
            QStringLiteral("%1 (%2)").arg(action->toolTip(), action->shortcut().toString(QKeySequence::NativeText)));
    }
    auto *closeAction = new QAction(QObject::tr("Close Window"), window);
    closeAction->setObjectName(QStringLiteral("closeWindowAction"));
    closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    closeAction->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(closeAction, &QAction::triggered, window, &QWidget::close);
    window->addAction(closeAction);

    auto *stack = new QStackedWidget(window);
    stack->setObjectName(QStringLiteral("pages"));
    window->setCentralWidget(stack);
    // The manager keeps no state: a window without a delegate (pictures, benchmarks) has its own.
    LoginItemManager *loginItems = delegate ? delegate->loginItemManager : new LoginItemManager(window);
    auto *settings = new SettingsPage(delegate ? delegate->visibilityManager : nullptr, stack,
                                      SettingsPage::Build::WhenShown, loginItems);
    auto *backups = new BackupsPage(stack);
    bindLoginCheck(backups->loginCheck, loginItems);
    stack->addWidget(settings);
    stack->addWidget(backups);

    auto *controller = new MainWindowController(window);
    controller->setObjectName(QStringLiteral("mainWindowController"));
    controller->backupFolderContentStatusLabel = backups->totalsLabel;
    controller->backupFolderContentsTable = backups->table;
    controller->searchField = backups->searchField;
    controller->emptyLabel = backups->emptyLabel;
    backups->emptyingBar->setController(controller);
    controller->selectionLabel = backups->selectionLabel;
    controller->statusButton = backups->statusSwitch;
    controller->statusLabel = backups->statusLabel;
    controller->statusImage = backups->statusImage;
    controller->enableFullDiskButton = backups->fullDiskButton;
    controller->restoreButton = backups->restoreButton;
    controller->restoreToButton = backups->restoreToButton;
    controller->deleteButton = backups->deleteButton;
    controller->failuresLabel = backups->failuresLabel;
    controller->skippedLabel = backups->skippedLabel;
    controller->feedbackLabel = backups->feedbackLabel;
    controller->passBar = backups->passBar;
    controller->passLabel = backups->passLabel;
    QObject::connect(backups->restoreButton, &QPushButton::clicked, controller,
                     [controller] { controller->restoreBackups(); });
    QObject::connect(backups->restoreToButton, &QPushButton::clicked, controller,
                     [controller] { controller->restoreBackupsTo(); });
    QObject::connect(backups->deleteButton, &QPushButton::clicked, controller,
                     [controller] { controller->deleteBackups(); });
    controller->awakeFromNib();
    if (delegate && delegate->trashMachine)
        controller->followPasses(delegate->trashMachine);

    if (delegate) {
        delegate->mainWindow = window;
        delegate->toolbar = toolbar;
        delegate->settingsView = settings;
        delegate->backupsView = backups;
        delegate->mainWindowController = controller;
        for (QAction *action : {settingsAction, backupsAction, documentationAction})
            QObject::connect(action, &QAction::triggered, delegate,
                             [delegate, action] { delegate->toolbarClicked(action); });
        watchClose(window, delegate);
    } else {
        // Without a delegate the window still switches its own pages (screenshots, benchmarks).
        const QList<QAction *> items = toolbar->actions();
        for (QAction *action : {settingsAction, backupsAction})
            QObject::connect(action, &QAction::triggered, stack,
                             [stack, position = int(items.indexOf(action))] { stack->setCurrentIndex(position); });
    }
    return window;
}

QObject *loadDocumentationWindow(QObject *owner)
{
    // Never shown itself: its content becomes the main window's documentation page.
    auto *window = new QMainWindow;
    window->setObjectName(QStringLiteral("documentationWindow"));
    window->setWindowTitle(QObject::tr("%1 Help").arg(applicationName()));
    window->setCentralWidget(new DocumentationPage(window));
    if (auto *delegate = qobject_cast<AppDelegate *>(owner))
        delegate->documentationWindow = window;
    return window;
}

// Without a delegate the window is still returned, but nobody is told when it closes.
QObject *loadPromotionWindow(QObject *owner)
{
    auto *window = new PromotionWindow;
    if (auto *delegate = qobject_cast<AppDelegate *>(owner)) {
        delegate->promotionWindow = window;
        watchClose(window, delegate);
    }
    return window;
}
} // namespace

void registerWindowInterfaces()
{
    // Outside a desktop session no icon theme is chosen (only the bare "hicolor");
    // Adwaita is the full theme most systems carry.
    if (const QString fallback = QIcon::fallbackThemeName(); fallback.isEmpty() || fallback == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // Only the loader functions are handed over here; no window is built yet.
    registerInterfaceFile(QStringLiteral("MainWindow"), loadMainWindow);
    registerInterfaceFile(QStringLiteral("DocumentationWindow"), loadDocumentationWindow);
    registerInterfaceFile(QStringLiteral("PromotionWindow"), loadPromotionWindow);
}

// Does slow first-time work early and throws the results away: what counts is what Qt keeps, such
// as the style, the loaded fonts and the theme lookups. Needs the QApplication to exist.
void prepareForFirstWindow()
{
    QApplication::style();
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Measuring text makes Qt really load the font, which creating a QFont alone does not. Regular
    // and bold are separate faces, so each is measured.
    for (const QFont &font : {QApplication::font(), bold})
        QFontMetrics(font).horizontalAdvance(QStringLiteral("Ag"));
    for (const auto &[themeName, image] : pageIcons)
        pageIcon(themeName, image).pixmap(kPageIconSize);
}

// For a main window this is the central widget, which is null if none was set; any other widget is
// its own content. A null window gives null.
QWidget *contentView(QWidget *window)
{
    if (auto *main = qobject_cast<QMainWindow *>(window))
        return main->centralWidget();
    return window;
}
