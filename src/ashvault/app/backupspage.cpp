// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backupspage.h"

#include "emptyingbar.h"
#include "switchbutton.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QAction>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the page's controls once, publishes them through the public pointer members and arranges
// them in two group boxes: the status of automatic backup above, the list of backups below. Apart
// from the search field's own actions nothing is wired up here, so texts, icons, the table's model
// and the buttons' effects come from whoever holds the page. Messages and controls that apply only
// at times start hidden and take no room until shown. Each control is created with its box as
// parent, which owns it, and the layouts at the end of each part decide where it appears.
BackupsPage::BackupsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backupsPage"));

    // Status: icon, sentence, switch, and the access button when access is missing.
    auto *statusBox = new QGroupBox(tr("Automatic Backup"), this);
    statusImage = new QLabel(statusBox);
    statusImage->setObjectName(QStringLiteral("statusImage"));
    statusImage->setFixedSize(32, 32);
    statusLabel = new QLabel(statusBox);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(true);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    statusSwitch = new SwitchButton(statusBox);
    statusSwitch->setObjectName(QStringLiteral("statusSwitch"));
    statusSwitch->setAccessibleName(tr("Automatic backup"));
    statusSwitch->setToolTip(tr("Switch automatic backup of the Trash on or off"));
    fullDiskButton = new QPushButton(tr("Open Trash &Access Settings…"), statusBox);
    fullDiskButton->setObjectName(QStringLiteral("fullDiskButton"));
    // Hidden explicitly, because a child that was never hidden would appear together with the
    // page. The same holds for the messages and the pass bar below.
    fullDiskButton->hide();
    failuresLabel = new QLabel(statusBox);
    failuresLabel->setObjectName(QStringLiteral("failuresLabel"));
    failuresLabel->setWordWrap(true);
    failuresLabel->setTextFormat(Qt::RichText);
    // These flags replace the label's default ones, so links can be clicked and reached with Tab.
    // The label is not told to open links itself, so activating one emits linkActivated.
    failuresLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    failuresLabel->hide();
    // While a backup pass runs: a busy bar and what it does.
    passBar = new QProgressBar(statusBox);
    passBar->setObjectName(QStringLiteral("passBar"));
    // Equal minimum and maximum make Qt draw a moving busy indicator in place of a percentage, as
    // the length of a pass is not given here.
    passBar->setRange(0, 0);
    passBar->setTextVisible(false);
    // Slimmer than a usual bar, yet it grows with the font: a font height of 18 gives 18 / 2 + 2 =
    // 11 pixels at most.
    passBar->setMaximumHeight(passBar->fontMetrics().height() / 2 + 2);
    passBar->setAccessibleName(tr("Backing up"));
    passBar->hide();
    passLabel = new QLabel(statusBox);
    passLabel->setObjectName(QStringLiteral("passLabel"));
    passLabel->hide();
    feedbackLabel = new QLabel(statusBox);
    feedbackLabel->setObjectName(QStringLiteral("feedbackLabel"));
    feedbackLabel->setWordWrap(true);
    // Read as HTML, so a file name put into this text must have characters such as < and & escaped
    // first.
    feedbackLabel->setTextFormat(Qt::RichText);
    feedbackLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    feedbackLabel->hide();
    skippedLabel = new QLabel(statusBox);
    skippedLabel->setObjectName(QStringLiteral("skippedLabel"));
    skippedLabel->setWordWrap(true);
    skippedLabel->setTextFormat(Qt::RichText);
    skippedLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    skippedLabel->hide();
    loginCheck = new QCheckBox(tr("Start Ashvault at &login, so that it keeps backing up the Trash"), statusBox);
    loginCheck->setObjectName(QStringLiteral("backupsLoginCheck"));
    loginCheck->setToolTip(tr("Ashvault only makes backups while it is running"));

    // Column 0 holds the icon, column 1 the text and column 2 the switch. The rows below the first
    // start at column 1 and span two columns, so they line up with the sentence and run under the
    // switch. A row whose widgets are all hidden closes up.
    auto *statusLayout = new QGridLayout(statusBox);
    statusLayout->setHorizontalSpacing(12);
    statusLayout->addWidget(statusImage, 0, 0, Qt::AlignTop);
    statusLayout->addWidget(statusLabel, 0, 1);
    statusLayout->addWidget(statusSwitch, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    statusLayout->addWidget(fullDiskButton, 1, 1, 1, 2, Qt::AlignLeft);
    auto *pass = new QHBoxLayout;
    pass->addWidget(passLabel);
    pass->addWidget(passBar, 1);
    statusLayout->addLayout(pass, 2, 1, 1, 2);
    statusLayout->addWidget(feedbackLabel, 3, 1, 1, 2);
    statusLayout->addWidget(failuresLabel, 4, 1, 1, 2);
    statusLayout->addWidget(skippedLabel, 5, 1, 1, 2);
    statusLayout->addWidget(loginCheck, 6, 1, 1, 2);
    // Only the text column takes extra width; the icon and the switch stay at their own size.
    statusLayout->setColumnStretch(1, 1);

    // The backups.
    auto *listBox = new QGroupBox(tr("Backups"), this);
    searchField = new QLineEdit(listBox);
    searchField->setObjectName(QStringLiteral("searchField"));
    searchField->setPlaceholderText(tr("Search by name or original location"));
    // Creates the clear button at once, so this has to come before the loop below that looks for
    // it among the field's children.
    searchField->setClearButtonEnabled(true);
    searchField->setAccessibleName(tr("Search backups"));
    // The field's own clear button shows an icon only.
    for (QToolButton *button : searchField->findChildren<QToolButton *>())
        button->setAccessibleName(tr("Clear search"));
    auto *findAction = new QAction(tr("Find"), this);
    findAction->setObjectName(QStringLiteral("findAction"));
    findAction->setShortcut(QKeySequence::Find);
    findAction->setShortcutContext(Qt::WindowShortcut); // while the page is shown
    connect(findAction, &QAction::triggered, searchField, [field = searchField] {
        field->setFocus(Qt::ShortcutFocusReason);
        // Selects the old text, so typing replaces the last search.
        field->selectAll();
    });
    // A shortcut works only once its action belongs to a widget; being the page's child object is
    // not enough.
    addAction(findAction);
    // Escape empties the search, so the whole list shows again.
    auto *clearAction = new QAction(tr("Clear Search"), searchField);
    clearAction->setObjectName(QStringLiteral("clearSearchAction"));
    clearAction->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape is taken only while the field itself has the focus, so it keeps its usual meaning
    // elsewhere in the window.
    clearAction->setShortcutContext(Qt::WidgetShortcut);
    connect(clearAction, &QAction::triggered, searchField, &QLineEdit::clear);
    searchField->addAction(clearAction);
    searchField->setToolTip(tr("Show only the backups whose name or original location contains this text (%1)")
                                .arg(findAction->shortcut().toString(QKeySequence::NativeText)));

    table = new QTableView(listBox);
    table->setObjectName(QStringLiteral("backupsTable"));
    table->setAccessibleName(tr("Backups"));
    // A child of the viewport rather than of the table, so it covers the rows' area without the
    // header, and the layout below keeps it fitted when the table is resized.
    emptyLabel = new QLabel(table->viewport());
    emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLabel->setTextFormat(Qt::PlainText); // it quotes what was typed into the search field
    emptyLabel->setWordWrap(true);
    emptyLabel->setForegroundRole(QPalette::PlaceholderText);
    // Clicks and wheel turns go through the label to the table underneath.
    emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *emptyLayout = new QVBoxLayout(table->viewport());
    emptyLayout->setContentsMargins(24, 24, 24, 24);
    emptyLayout->addWidget(emptyLabel);
    emptyLabel->hide();
    totalsLabel = new QLabel(listBox);
    totalsLabel->setObjectName(QStringLiteral("totalsLabel"));
    totalsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    selectionLabel = new QLabel(listBox);
    selectionLabel->setObjectName(QStringLiteral("selectionLabel"));
    selectionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Beside the buttons, which take more room in some languages: a narrow window breaks the
    // lines rather than cutting them off.
    totalsLabel->setWordWrap(true);
    selectionLabel->setWordWrap(true);
    restoreButton = new QPushButton(tr("&Restore"), listBox);
    restoreButton->setObjectName(QStringLiteral("restoreButton"));
    restoreButton->setToolTip(tr("Put the selected backups back where they were before they were trashed"));
    restoreToButton = new QPushButton(tr("Restore &To…"), listBox);
    restoreToButton->setObjectName(QStringLiteral("restoreToButton"));
    restoreToButton->setToolTip(tr("Copy the selected backups into a folder of your choice"));
    deleteButton = new QPushButton(tr("&Delete"), listBox);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    deleteButton->setToolTip(tr("Delete the selected backups"));

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(totalsLabel);
    lines->addWidget(selectionLabel);
    auto *buttons = new QHBoxLayout;
    // The stretch gives the two lines of text whatever width the buttons leave over.
    buttons->addLayout(lines, 1);
    buttons->addWidget(restoreButton);
    buttons->addWidget(restoreToButton);
    buttons->addWidget(deleteButton);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(searchField);
    emptyingBar = new EmptyingBar(listBox);
    listLayout->addWidget(emptyingBar);
    listLayout->addWidget(table, 1);
    listLayout->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(statusBox);
    // Extra height goes to the list; the status box keeps the height it needs.
    layout->addWidget(listBox, 1);
}
