// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

// A name-keyed notification centre. Observers run synchronously on the posting
// thread, in the order they were added; an observer may post or add observers.
class NotificationCenter final
{
public:
    struct Notification
    {
        QString name;
        const void *object = nullptr;
        QVariantMap userInfo;
    };
    using Observer = std::function<void(const Notification &)>;
    using Token = quint64;

    // name empty: every notification. Returns a token for removeObserver.
    Token addObserver(const QString &name, Observer observer);
    void removeObserver(Token token);
    void post(const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});

    static NotificationCenter *defaultCenter();
    static NotificationCenter *workspaceCenter();
    static NotificationCenter *distributedCenter();

private:
    struct Entry
    {
        Token token;
        QString name;
        std::shared_ptr<Observer> observer;
    };
    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
    Token m_next = 1;
};
