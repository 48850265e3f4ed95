// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class EmptyingBar;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class SwitchButton;

// The backups and status page of the main window: its controls only; the
// MainWindowController fills and runs them.
class BackupsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit BackupsPage(QWidget *parent = nullptr);

    QLabel *statusImage = nullptr;
    QLabel *statusLabel = nullptr;
    SwitchButton *statusSwitch = nullptr;
    QPushButton *fullDiskButton = nullptr;
    QLabel *failuresLabel = nullptr;
    QProgressBar *passBar = nullptr; // busy while a backup pass runs, beside passLabel
    QLabel *passLabel = nullptr;
    QLabel *feedbackLabel = nullptr;    // what the last restore or put-back did, with "Show in Folder"
    QLabel *skippedLabel = nullptr;     // the items the settings kept from being backed up
    QCheckBox *loginCheck = nullptr;    // backups are only made while the application runs
    QLineEdit *searchField = nullptr;   // Ctrl+F anywhere on the page
    EmptyingBar *emptyingBar = nullptr; // while the table shows one emptying of the Trash
    QTableView *table = nullptr;
    QLabel *emptyLabel = nullptr; // over the table while it has no rows
    QLabel *totalsLabel = nullptr;
    QLabel *selectionLabel = nullptr;       // count and size of the selected backups
    QPushButton *restoreButton = nullptr;   // to where the items were
    QPushButton *restoreToButton = nullptr; // into a chosen folder
    QPushButton *deleteButton = nullptr;
};
