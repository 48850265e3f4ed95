// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class Ashvault;
class BackupSizeCache;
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
    // What the submenu's items do: open the window with one backup selected, or on all.
    std::function<void(const QString &record)> openBackup;
    std::function<void()> showAllBackups;
    // The tray icon's tool tip: the status, the number of backups and their size.
    QString tooltip() const;

    // Menu items and the tray icon's owner, linked after construction (weak).
    QPointer<QAction> statusMenuItem;
    QPointer<QAction> backupsMenuItem;
    QPointer<VisibilityManager> visibilityManager;

private:
    void setMenubarImage(const QString &imageName);
    void refreshTooltip();

    QPointer<Ashvault> m_engine;
    BackupSizeCache *m_sizes = nullptr;
    // The records' count and total size, once measured.
    qsizetype m_count = 0;
    std::optional<quint64> m_bytes;
    QList<quint64> m_observerTokens;
};
