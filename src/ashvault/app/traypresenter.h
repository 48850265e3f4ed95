#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class Ashvault;
class QAction;
class VisibilityManager;

// The engine's face in the tray: the status line, the backups submenu and the tray
// icon, kept up to date from the engine's notifications, and the commands of the menu
// that open folders or ask before acting. Lives on the main thread.
class TrayPresenter final : public QObject
{
    Q_OBJECT
public:
    explicit TrayPresenter(Ashvault *engine, QObject *parent = nullptr);
    ~TrayPresenter() override;

    void refreshStatusMenu();
    void refreshBackupMenu();
    void refreshMenubarIcon();
    void refreshGUI();

    void openBackupFolder();
    // Where the user looks when the Trash cannot be read.
    static void openFullDiskPreferences();
    // Asks for confirmation (with the count and total size of the recorded backups),
    // then deletes them, with a progress sheet on progressWindow() when there are more
    // than a few. Measuring runs in the background.
    void deleteAllBackups();
    // The window to show such progress on; none: a window of the sheet's own.
    std::function<QWidget *()> progressWindow;

    // Menu items and the tray icon's owner, linked after construction (weak).
    QPointer<QAction> statusMenuItem;
    QPointer<QAction> backupsMenuItem;
    QPointer<VisibilityManager> visibilityManager;

private:
    void setMenubarImage(const QString &imageName);

    QPointer<Ashvault> m_engine;
    QList<quint64> m_observerTokens;
};
