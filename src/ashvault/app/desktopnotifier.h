// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>

// Tells the desktop, through its notifications, what the user would otherwise only find
// in the log: an item that could not be backed up (once per item and reason, while it
// stays in the list), backups deleted by trimming, automatic backup switched off by a
// failed check, backup paused because the disk that holds the backups is not connected, and
// an emptied Trash, with buttons that undo the emptying or show it. Listens to the engine's
// notifications; quiet while the setting is off. Main thread; made before the engine, so a check failing at launch is
// seen too.
class DesktopNotifier final : public QObject
{
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // What the "Show" button of an emptying's notification does: the window, filtered to
    // the emptying of that date.
    std::function<void(const QDateTime &emptyingDate)> showEmptying;

private:
    void trashEmptied(const QVariantMap &userInfo);
    void statusChanged();
    void backupsTrimmed(const QVariantMap &userInfo);
    void trashDiskOffered(const QVariantMap &userInfo);

    QSet<QString> m_announcedFailures; // item name and reason of each failure already told
    bool m_wasOn = false;
    bool m_wasAway = false; // backup paused: the disk that holds the backups is not connected
    QList<quint64> m_observerTokens;
};
