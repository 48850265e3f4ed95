// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <lumakit/desktop/applicationdelegate.h>

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

class Ashvault;
class LoginItemManager;
class MainWindowController;
class TrayPresenter;
class VisibilityManager;
class QAction;

// The application's delegate: wires the status menu, the visibility manager and the
// backup engine together at launch, opens the windows, passes menu commands on to
// the engine and asks before quitting. Lives on the main thread for the whole run.
class AppDelegate final : public KTApplicationDelegate
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // What the class initialisation does: the engine's defaults, registered.
    static void registerDefaults();

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void increaseUsages(bool count, bool allowNow);
    // The quit confirmation.
    void terminate(QObject *sender) override;
    // After the event loop has ended: lets the engine's work finish (bounded) and
    // writes the settings. The process may then leave without destructors.
    void applicationWillTerminate();

    // True while the tray icon can be seen: the setting asks for it and the desktop has a tray.
    bool trayIconShown() const;
    // Started at login (--background): no window opens by itself.
    bool startedInBackground = false;

    // Windows and toolbar.
    void openMainWindow(QObject *sender = nullptr);
    // The main window on its Backups page (the tray's "Open Ashvault…").
    void openBackupsPage(QObject *sender = nullptr);
    void openDocumentationWindow(QObject *sender = nullptr); // sender's "tag" property picks the tab
    void openPromotionWindow(QObject *sender = nullptr);
    // The main window on its backups page, with this backup selected (none: as it was).
    void openBackup(const QString &record);
    void toolbarClicked(QObject *item); // a toolbar item
    void toolbarClicked(int position);  // a page position
    void windowWillClose(QWidget *window);

    // Menu commands, passed on to the engine.
    void openBackupFolder(QObject *sender = nullptr);
    void deleteAllBackups(QObject *sender = nullptr);
    void toggleStatus(QObject *sender = nullptr);

    // Filled by the layouts ("MainWindow", "DocumentationWindow", "PromotionWindow", "StatusMenu").
    QPointer<QMainWindow> mainWindow;
    QPointer<QWidget> documentationWindow;
    QPointer<QWidget> promotionWindow;
    QPointer<QMenu> statusItemMenu;
    QPointer<QMenu> updateCheckMenu;
    QPointer<QWidget> settingsView;
    QPointer<QWidget> backupsView;
    QPointer<QWidget> documentationView;
    QPointer<QToolBar> toolbar;
    QString version;
    QString build;
    QPointer<MainWindowController> mainWindowController;
    VisibilityManager *visibilityManager = nullptr;
    LoginItemManager *loginItemManager = nullptr;
    Ashvault *trashMachine = nullptr;
    TrayPresenter *trayPresenter = nullptr; // the engine's face in the tray
    QPointer<QAction> statusMenuItem;
    QPointer<QAction> backupsMenuItem;

private:
    // Where no tray icon can be seen, a start by the user opens the window; a start at
    // login stays in the background and says once how to open it.
    void showWhenTheTrayCannot();

    // The page the main window opens on when a command opens it.
    int m_pageForCommands = 0;
};
