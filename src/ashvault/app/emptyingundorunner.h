// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/emptyingundo.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// Undoing an emptying of the Trash from the desktop notification, the tray or the window:
// in the background, one at a time, with a counted progress sheet on progressWindow() while
// it runs, and what it did told at its end (a notification, or a message when something
// was not put back). Main thread; one for the process.
class EmptyingUndoRunner final : public QObject
{
    Q_OBJECT
public:
    static EmptyingUndoRunner &instance();

    // The latest emptying while some of its items are not in the Trash again.
    static std::optional<BackupRecords::Emptying> undoable();
    // "Emptied today at 14:02 — 12 items": how the window and the tray name an emptying.
    static QString title(const BackupRecords::Emptying &emptying);

    bool isRunning() const { return m_running; }
    // Puts every item of the emptying (found again by its date) back into the Trash it left.
    void undo(const QDateTime &emptyingDate);
    // The window to show progress on; none: a window of the sheet's own.
    std::function<QWidget *()> progressWindow;

Q_SIGNALS:
    // `summary`: what it did in a line ("3 items put back into the Trash"), for a window to show.
    void finished(const QString &summary);

private:
    QString tell(const EmptyingUndo::Outcome &outcome);
    bool m_running = false;
};
