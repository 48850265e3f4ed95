// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "associatedvalue.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>

const AssociationKey LumawerkAssociatedValue;

namespace {
// The values of one object. The guard tells a live entry from one left behind by a
// destroyed object whose address has been reused.
struct Entry
{
    QPointer<QObject> guard;
    QHash<const AssociationKey *, QVariant> values;
};

QMutex g_lock;

// Never destroyed: objects may outlive static destruction at exit.
QHash<const QObject *, Entry> &table()
{
    static auto *entries = new QHash<const QObject *, Entry>;
    return *entries;
}

// Values are released only after the lock is given up: releasing one may destroy an
// object that carries values itself.
void forget(const QObject *object)
{
    Entry dropped;
    QMutexLocker locker(&g_lock);
    if (auto it = table().find(object); it != table().end()) {
        dropped = std::move(*it);
        table().erase(it);
    }
    locker.unlock();
}
} // namespace

void setAssociatedValue(const QObject *object, const QVariant &value, const AssociationKey &key)
{
    if (!object)
        return;
    Entry stale;
    QVariant previous;
    bool watch = false;
    QMutexLocker locker(&g_lock);
    auto it = table().find(object);
    if (it != table().end() && it->guard.data() != object) {
        stale = std::move(*it);
        table().erase(it);
        it = table().end();
    }
    if (it == table().end()) {
        if (value.isNull())
            return;
        it = table().insert(object, Entry{QPointer<QObject>(const_cast<QObject *>(object)), {}});
        watch = true;
    }
    if (value.isNull())
        previous = it->values.take(&key);
    else
        previous = std::exchange(it->values[&key], value);
    locker.unlock();

    // The entry stays until the object goes, so this connection is made once per object.
    if (watch)
        QObject::connect(
            object, &QObject::destroyed, object, [object] { forget(object); }, Qt::DirectConnection);
}

QVariant associatedValueForKey(const QObject *object, const AssociationKey &key)
{
    if (!object)
        return {};
    QMutexLocker locker(&g_lock);
    const auto it = table().constFind(object);
    if (it == table().cend() || it->guard.data() != object)
        return {};
    return it->values.value(&key);
}

void setAssociatedValue(const QObject *object, const QVariant &value)
{
    setAssociatedValue(object, value, LumawerkAssociatedValue);
}

QVariant associatedValue(const QObject *object) { return associatedValueForKey(object, LumawerkAssociatedValue); }
