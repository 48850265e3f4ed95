// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "defaults.h"

#include <platform/userdefaults.h>

namespace {
UserDefaults *store() { return UserDefaults::standardUserDefaults(); }
} // namespace

QVariant defaultObject(const QString &key) { return store()->objectForKey(key); }
void setDefaultObject(const QString &key, const QVariant &value) { store()->setObject(value, key); }
QString defaultString(const QString &key) { return store()->stringForKey(key); }
void setDefaultString(const QString &key, const QString &value) { store()->setObject(value, key); }
std::optional<QVariantList> defaultArray(const QString &key) { return store()->arrayForKey(key); }
void setDefaultArray(const QString &key, const QVariantList &value) { store()->setObject(value, key); }
std::optional<QVariantMap> defaultDict(const QString &key) { return store()->dictionaryForKey(key); }
void setDefaultDict(const QString &key, const QVariantMap &value) { store()->setObject(value, key); }
QUrl defaultURL(const QString &key) { return store()->urlForKey(key); }
void setDefaultURL(const QString &key, const QUrl &value) { store()->setUrl(value, key); }
qint64 defaultInt(const QString &key) { return store()->integerForKey(key); }
void setDefaultInt(const QString &key, qint64 value) { store()->setObject(QVariant::fromValue(value), key); }
float defaultFloat(const QString &key) { return store()->floatForKey(key); }
// Widening to double is exact for a float, so no precision is lost here.
void setDefaultFloat(const QString &key, float value) { store()->setObject(QVariant(double(value)), key); }

void lw_defaults_addtoarray(const QString &key, const QVariant &object, qsizetype maximum)
{
    QVariantList list = defaultArray(key).value_or(QVariantList());
    list.append(object);
    // With maximum 3, appending d to [a, b, c] drops a and stores [b, c, d]. The isEmpty test ends
    // the loop when maximum is negative; zero or less stores an empty list.
    while (list.size() > maximum && !list.isEmpty())
        list.removeFirst();
    setDefaultArray(key, list);
}
