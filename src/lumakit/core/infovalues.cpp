// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "infovalues.h"

#include <platform/bundle.h>

#include <QHash>
#include <QMutex>

namespace {
QMutex g_lock;
QHash<QString, QString> *g_overrides = nullptr;
} // namespace

QString infoString(const char *key)
{
    const QString name = QString::fromLatin1(key);
    {
        QMutexLocker locker(&g_lock);
        // Testing for presence, not content, lets an override with an empty string hide the file's
        // entry.
        if (g_overrides && g_overrides->contains(name))
            return g_overrides->value(name);
    }
    const QVariant value = Bundle::mainBundle().objectForInfoDictionaryKey(name);
    // An entry of another type, such as a number, reads as empty instead of being converted.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

InfoValuesForTesting::InfoValuesForTesting()
{
    QMutexLocker locker(&g_lock);
    Q_ASSERT(!g_overrides);
    g_overrides = new QHash<QString, QString>;
}

InfoValuesForTesting::~InfoValuesForTesting()
{
    QMutexLocker locker(&g_lock);
    delete g_overrides;
    g_overrides = nullptr;
}

void InfoValuesForTesting::set(const char *key, const QString &value)
{
    QMutexLocker locker(&g_lock);
    g_overrides->insert(QString::fromLatin1(key), value);
}
