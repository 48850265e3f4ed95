// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "statusmenulayout.h"

#include "appdelegate.h"
#include "documentationpage.h"
#include "emptyingundorunner.h"

#include <ashvault/engine/keys.h>
#include <ashvault/engine/settings.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/updatecheck.h>
#include <lumakit/diagnostics/supportmail.h>
#include <lumakit/services/interfacefiles.h>
#include <platform/notificationcenter.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {
QObject *loadStatusMenu(QObject *ownerObject)
{
    auto *owner = qobject_cast<AppDelegate *>(ownerObject);
    if (!owner) {
        lw_log_level(LogError, QStringLiteral("Error: the StatusMenu layout needs the application delegate as owner"));
        return nullptr;
    }
    const QPointer<AppDelegate> delegate(owner);
    auto *menu = new QMenu;
    menu->setObjectName(QStringLiteral("StatusMenu"));
    // The menu lives as long as its owner.
    QObject::connect(owner, &QObject::destroyed, menu, [menu] { delete menu; });

    // Runs a delegate command with the item as sender, while the delegate exists.
    auto command = [&](QAction *action, void (AppDelegate::*operation)(QObject *)) {
        QObject::connect(action, &QAction::triggered, menu, [delegate, action, operation] {
            if (delegate)
                (delegate->*operation)(action);
        });
    };

    // The status line; the engine sets its text and image. It leads to the window that
    // explains the status.
    QAction *status = menu->addAction(QStringLiteral("Status"));
    status->setObjectName(QStringLiteral("statusMenuItem"));
    command(status, &AppDelegate::openMainWindow);
    QAction *toggle = menu->addAction(QString());
    toggle->setObjectName(QStringLiteral("toggleStatusMenuItem"));
    command(toggle, &AppDelegate::toggleStatus);
    // While the latest emptying of the Trash can be undone.
    QAction *undoEmptying = menu->addAction(QString());
    undoEmptying->setObjectName(QStringLiteral("undoEmptyTrashMenuItem"));
    QObject::connect(undoEmptying, &QAction::triggered, menu,
                     [undoEmptying] { EmptyingUndoRunner::instance().undo(undoEmptying->data().toDateTime()); });
    auto retitleUndo = [undoEmptying] {
        const std::optional<BackupRecords::Emptying> emptying = EmptyingUndoRunner::undoable();
        undoEmptying->setVisible(emptying && !EmptyingUndoRunner::instance().isRunning());
        if (!emptying)
            return;
        const qsizetype count = emptying->backups.size();
        undoEmptying->setText(
            QCoreApplication::translate("StatusMenu", "Undo Empty Trash (%n item(s))", nullptr, int(count)));
        undoEmptying->setToolTip(EmptyingUndoRunner::title(*emptying));
        undoEmptying->setData(emptying->date);
    };
    retitleUndo();
    QObject::connect(menu, &QMenu::aboutToShow, undoEmptying, retitleUndo);
    QObject::connect(&EmptyingUndoRunner::instance(), &EmptyingUndoRunner::finished, undoEmptying, retitleUndo);
    const quint64 changes = notificationCenter->addObserver(
        kBackupsChangedKey, [undoEmptying = QPointer(undoEmptying), retitleUndo](const auto &) {
            if (undoEmptying)
                retitleUndo();
        });
    QObject::connect(menu, &QObject::destroyed, [changes] { notificationCenter->removeObserver(changes); });
    menu->addSeparator();

    auto *backups = new QMenu(QCoreApplication::translate("StatusMenu", "Backups"), menu);
    backups->setObjectName(QStringLiteral("backupsMenu"));
    backups->setToolTipsVisible(true); // long names are shortened; the tip shows all
    QAction *openFolder = backups->addAction(QCoreApplication::translate("StatusMenu", "Open Backup Folder"));
    command(openFolder, &AppDelegate::openBackupFolder);
    QAction *deleteAll = backups->addAction(QCoreApplication::translate("StatusMenu", "Delete All Backups…"));
    command(deleteAll, &AppDelegate::deleteAllBackups);
    backups->addSeparator(); // the third fixed item: the backups follow, newest first
    QAction *backupsItem = menu->addMenu(backups);
    backupsItem->setObjectName(QStringLiteral("backupsMenuItem"));

    QAction *openWindow = menu->addAction(QCoreApplication::translate("StatusMenu", "Open Ashvault…"));
    command(openWindow, &AppDelegate::openBackupsPage);
    menu->addSeparator();

    // One item per documentation topic; the tag picks its tab.
    auto *help = new QMenu(QCoreApplication::translate("StatusMenu", "Help"), menu);
    const QStringList topics = DocumentationPage::topicTitles();
    for (qsizetype tab = 0; tab < topics.size(); ++tab) {
        QAction *item = help->addAction(topics.at(tab));
        item->setProperty("tag", int(tab));
        command(item, &AppDelegate::openDocumentationWindow);
    }
    menu->addMenu(help);
    // Asking the maker: whether a newer build exists, and for help where an address is set.
    if (updateCheckAvailable()) {
        QAction *updates = menu->addAction(QCoreApplication::translate("StatusMenu", "Check for Updates…"));
        updates->setObjectName(QStringLiteral("checkForUpdatesMenuItem"));
        command(updates, &AppDelegate::checkForUpdatesAction);
    }
    if (!feedbackAddress().isEmpty()) {
        QAction *support = menu->addAction(QCoreApplication::translate("StatusMenu", "Send Support Request…"));
        support->setObjectName(QStringLiteral("supportRequestMenuItem"));
        support->setProperty("tag", 1); // the support-request destination
        command(support, &AppDelegate::openURL);
    }
    QAction *about = menu->addAction(QObject::tr("About Ashvault"));
    about->setObjectName(QStringLiteral("aboutMenuItem"));
    command(about, &AppDelegate::openPromotionWindow);
    menu->addSeparator();

    QAction *quit = menu->addAction(QCoreApplication::translate("StatusMenu", "Quit Ashvault"));
    quit->setObjectName(QStringLiteral("quitMenuItem"));
    command(quit, &AppDelegate::terminate);

    // The command names what it will do, read when the menu opens.
    auto retitleToggle = [toggle] {
        toggle->setText(Settings::backupStatus.isOn() ? QCoreApplication::translate("StatusMenu", "Turn Backups Off")
                                                      : QCoreApplication::translate("StatusMenu", "Turn Backups On"));
    };
    retitleToggle();
    QObject::connect(menu, &QMenu::aboutToShow, toggle, retitleToggle);

    owner->statusItemMenu = menu;
    owner->statusMenuItem = status;
    owner->backupsMenuItem = backupsItem;
    return menu;
}
} // namespace

void registerStatusMenuInterface()
{
    // The images live in this static library; they are registered explicitly, since
    // nothing else would pull their object file into the program.
    Q_INIT_RESOURCE(icons);
    registerInterfaceFile(QStringLiteral("StatusMenu"), loadStatusMenu);
}
