// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "notificationcenter.h"

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, Observer observer)
{
    QMutexLocker lock(&m_mutex);
    const Token token = m_next++;
    m_entries.push_back({token, name, std::make_shared<Observer>(std::move(observer))});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::shared_ptr<Observer> released; // destroyed after the lock, in case its captures post
    QMutexLocker lock(&m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->token == token) {
            released = std::move(it->observer);
            m_entries.erase(it);
            break;
        }
    }
    lock.unlock();
}

void NotificationCenter::post(const QString &name, const void *object, const QVariantMap &userInfo)
{
    // Observers run without the lock, so they may post, add or remove observers; a
    // change made during this post applies to the posts after it.
    std::vector<std::shared_ptr<Observer>> targets;
    {
        QMutexLocker lock(&m_mutex);
        targets.reserve(m_entries.size());
        for (const Entry &entry : m_entries) {
            if (entry.name.isEmpty() || entry.name == name)
                targets.push_back(entry.observer);
        }
    }
    if (targets.empty())
        return;
    const Notification note{name, object, userInfo};
    for (const auto &observer : targets) {
        if (*observer)
            (*observer)(note);
    }
}

// The centres live until the process ends: observers may be posted to from any
// thread up to the last moment, so they are never destroyed.
NotificationCenter *NotificationCenter::defaultCenter()
{
    static NotificationCenter *center = new NotificationCenter;
    return center;
}

NotificationCenter *NotificationCenter::workspaceCenter()
{
    static NotificationCenter *center = new NotificationCenter;
    return center;
}

NotificationCenter *NotificationCenter::distributedCenter()
{
    static NotificationCenter *center = new NotificationCenter;
    return center;
}
