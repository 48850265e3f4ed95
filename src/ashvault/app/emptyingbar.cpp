// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "emptyingbar.h"

#include "backupstablemodel.h"
#include "emptyingundorunner.h"
#include "mainwindowcontroller.h"

#include <ashvault/engine/emptyingundo.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

// Narrows the backups table to one emptying and offers actions on it. showEmptying() looks the
// emptying up by date, keeps a copy in m_emptying and sets the filter on the controller's model;
// showAll() drops both and hides the bar. Undoing goes to the shared EmptyingUndoRunner, while
// restoring selects what the table shows and leaves the work to the controller. setController()
// has to come first: without a controller showEmptying() falls back to showAll().
EmptyingBar::EmptyingBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("emptyingBar"));
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::AlternateBase);
    setAutoFillBackground(true);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("emptyingTitle"));
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    // Broken into lines where the buttons leave too little room (longer words in some languages).
    m_title->setWordWrap(true);
    m_putBack = new QPushButton(tr("Put All Back into Trash"), this);
    m_putBack->setObjectName(QStringLiteral("emptyingPutBackButton"));
    m_putBack->setToolTip(tr("Undo the emptying: every item goes back into the Trash it left, with its original "
                             "place and date"));
    m_restore = new QPushButton(tr("Restore All"), this);
    m_restore->setObjectName(QStringLiteral("emptyingRestoreButton"));
    m_restore->setToolTip(tr("Put every item of this emptying back where it was before it was trashed"));
    auto *all = new QPushButton(tr("Show All Backups"), this);
    all->setObjectName(QStringLiteral("emptyingShowAllButton"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_putBack);
    layout->addWidget(m_restore);
    layout->addWidget(all);
    connect(m_putBack, &QPushButton::clicked, this, [this] {
        if (m_emptying)
            EmptyingUndoRunner::instance().undo(m_emptying->date);
    });
    connect(m_restore, &QPushButton::clicked, this, &EmptyingBar::restoreAll);
    connect(all, &QPushButton::clicked, this, &EmptyingBar::showAll);
    // The runner is shared, so this also answers an undo started elsewhere, during which
    // showEmptying() may have disabled the button.
    connect(&EmptyingUndoRunner::instance(), &EmptyingUndoRunner::finished, this,
            [this] { m_putBack->setEnabled(true); });
    connect(m_putBack, &QPushButton::clicked, this, [this] { m_putBack->setEnabled(false); });
    hide();
}

void EmptyingBar::setController(MainWindowController *controller) { m_controller = controller; }

bool EmptyingBar::showEmptying(const QDateTime &emptyingDate)
{
    const std::optional<BackupRecords::Emptying> found = EmptyingUndo::withDate(emptyingDate);
    if (!found || !m_controller) {
        showAll();
        return false;
    }
    m_emptying = *found;
    QString title = EmptyingUndoRunner::title(*found);
    // With two entries in gone, the title ends in "(2 removed since)": tr() fills in the number,
    // arg() then the title.
    if (!found->gone.isEmpty())
        title = tr("%1 (%n removed since)", nullptr, int(found->gone.size())).arg(title);
    m_title->setText(title);
    // The runner ignores a second undo while one runs, so the button waits for finished.
    m_putBack->setEnabled(!EmptyingUndoRunner::instance().isRunning());
    m_controller->model()->setOnlyRecords(found->backups);
    show();
    return true;
}

void EmptyingBar::showAll()
{
    m_emptying.reset();
    // The controller is held weakly and may be gone; the bar still hides.
    if (m_controller)
        m_controller->model()->setOnlyRecords(std::nullopt);
    hide();
}

// The whole emptying selected and restored as the window restores a selection: asked once
// about anything in the way, never replacing it.
void EmptyingBar::restoreAll()
{
    if (!m_controller || !m_controller->backupFolderContentsTable)
        return;
    // Selects the rows the table shows, so the filter set by showEmptying() is what keeps the
    // restore to this emptying.
    m_controller->backupFolderContentsTable->selectAll();
    m_controller->restoreBackups();
}
