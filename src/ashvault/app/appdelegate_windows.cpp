// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The delegate's window operations: opening the main, documentation and promotion
// windows, switching the main window's page, and forgetting windows as they close.
#include "appdelegate.h"

#include "backupstablemodel.h"
#include "mainwindowcontroller.h"
#include "windowlayouts.h"

#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/services/interfacefiles.h>

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QStackedWidget>
#include <QTabWidget>

namespace {
constexpr int kSettingsPage = 0;
constexpr int kBackupsPage = 1;
constexpr int kDocumentationPage = 3;

void dispose(QObject *object)
{
    if (object)
        object->deleteLater();
}
} // namespace

void AppDelegate::openMainWindow(QObject *sender)
{
    if (visibilityManager)
        visibilityManager->handleWindowOpened();
    openWindow(mainWindow, QStringLiteral("MainWindow"));
    if (!documentationWindow) {
        loadInterfaceFile(QStringLiteral("DocumentationWindow"), this);
        documentationView = documentationWindow ? contentView(documentationWindow) : nullptr;
        // A window opened by a command starts on the settings page (the first one on
        // the backups page, with the status); one that stayed open keeps its page.
        if (sender)
            toolbarClicked(m_pageForCommands);
        m_pageForCommands = kSettingsPage;
    }
}

void AppDelegate::openBackupsPage(QObject *)
{
    openMainWindow(nullptr);
    toolbarClicked(kBackupsPage);
}

void AppDelegate::openDocumentationWindow(QObject *sender)
{
    openMainWindow(nullptr);
    toolbarClicked(kDocumentationPage);
    if (!sender || !documentationView)
        return;
    bool isNumber = false;
    const int tag = sender->property("tag").toInt(&isNumber);
    if (!isNumber || tag < 0)
        return;
    if (auto *tabs = documentationView->findChild<QTabWidget *>(); tabs && tag < tabs->count())
        tabs->setCurrentIndex(tag);
}

void AppDelegate::openBackup(const QString &record)
{
    openMainWindow(this);
    toolbarClicked(kBackupsPage);
    if (record.isEmpty() || !mainWindowController)
        return;
    const BackupsTableModel *model = mainWindowController->model();
    QTableView *table = mainWindowController->backupFolderContentsTable;
    const auto rowOf = [model, &record] {
        for (int row = 0; model && row < model->rowCount(); ++row)
            if (model->recordAt(row) == record)
                return row;
        return -1;
    };
    int row = rowOf();
    // A search that hides the backup is cleared, so the backup shows.
    if (row < 0 && mainWindowController->searchField && !mainWindowController->searchField->text().isEmpty()) {
        mainWindowController->searchField->clear();
        row = rowOf();
    }
    if (row < 0 || !table)
        return;
    table->selectRow(row);
    table->scrollTo(model->index(row, 0));
    table->setFocus();
}

void AppDelegate::openPromotionWindow(QObject *) { openWindow(promotionWindow, QStringLiteral("PromotionWindow")); }

void AppDelegate::toolbarClicked(QObject *item)
{
    auto *action = qobject_cast<QAction *>(item);
    if (!toolbar || !action)
        return;
    const qsizetype position = toolbar->actions().indexOf(action);
    if (position >= 0)
        toolbarClicked(int(position));
}

void AppDelegate::toolbarClicked(int position)
{
    if (!mainWindow)
        return;
    // The page list; the third toolbar item is a space and has no page.
    const QList<QWidget *> pages{settingsView, backupsView, nullptr, documentationView};
    if (position < 0 || position >= pages.size() || !pages.at(position))
        return;
    auto *stack = qobject_cast<QStackedWidget *>(mainWindow->centralWidget());
    if (!stack)
        return;
    QWidget *page = pages.at(position);
    if (stack->indexOf(page) < 0)
        stack->addWidget(page);
    stack->setCurrentWidget(page);
    if (toolbar) {
        const QList<QAction *> items = toolbar->actions();
        if (position < items.size() && items.at(position)->isCheckable())
            items.at(position)->setChecked(true);
    }
}

void AppDelegate::windowWillClose(QWidget *window)
{
    if (!window)
        return;
    if (window == mainWindow) {
        if (mainWindowController)
            mainWindowController->windowWillClose();
        // The pages and the controller belong to the main window and go with it.
        dispose(mainWindow);
        mainWindow = nullptr;
        mainWindowController = nullptr;
        dispose(documentationWindow);
        documentationWindow = nullptr;
        documentationView = nullptr;
        settingsView = nullptr;
        backupsView = nullptr;
        if (visibilityManager)
            visibilityManager->handleWindowClosed();
    } else if (window == promotionWindow) {
        dispose(promotionWindow);
        promotionWindow = nullptr;
    }
}
