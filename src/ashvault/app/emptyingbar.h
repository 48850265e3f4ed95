// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <ashvault/engine/backuprecords.h>

#include <QDateTime>
#include <QFrame>
#include <QPointer>

#include <optional>

class MainWindowController;
class QLabel;
class QPushButton;

// Above the backups table while it shows one emptying of the Trash: what it was ("Emptied
// today at 14:02 — 12 items") and buttons that put it all back into the Trash, restore it
// all to where it was, or show every backup again. Hidden otherwise.
class EmptyingBar final : public QFrame
{
    Q_OBJECT
public:
    explicit EmptyingBar(QWidget *parent = nullptr);

    // The window's controller, whose table the bar filters (weak).
    void setController(MainWindowController *controller);
    // The table shows only the backups of the emptying of that date; false when it is no
    // longer kept.
    bool showEmptying(const QDateTime &emptyingDate);
    // Every backup again.
    void showAll();
    std::optional<BackupRecords::Emptying> emptying() const { return m_emptying; }

private:
    void restoreAll();

    QPointer<MainWindowController> m_controller;
    QLabel *m_title = nullptr;
    QPushButton *m_putBack = nullptr;
    QPushButton *m_restore = nullptr;
    std::optional<BackupRecords::Emptying> m_emptying;
};
