// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "interfacefiles.h"

#include <QHash>
#include <QMutex>

namespace {
// Keeps a process-wide table from layout names to loader functions, guarded by one mutex.
QMutex g_mutex;
QHash<QString, InterfaceLoader> &loaders()
{
    static QHash<QString, InterfaceLoader> map;
    return map;
}
} // namespace

void registerInterfaceFile(const QString &name, InterfaceLoader loader)
{
    QMutexLocker lock(&g_mutex);
    // A second registration under the same name replaces the first.
    loaders().insert(name, std::move(loader));
}

bool hasInterfaceFile(const QString &name)
{
    QMutexLocker lock(&g_mutex);
    return loaders().contains(name);
}

QObject *loadInterfaceFile(const QString &name, QObject *owner)
{
    InterfaceLoader loader;
    {
        QMutexLocker lock(&g_mutex);
        // An unknown name gives an empty function. The copy lets the loader run unlocked, so it
        // may load or register other layouts.
        loader = loaders().value(name);
    }
    return loader ? loader(owner) : nullptr;
}
