/*
 * Reads and writes single settings in the defaults store under the key each object refers to.
 * Flags and texts pass straight through, while counts are checked on reading, not on writing: a
 * negative or unreadable one gives way to the registered default.
 */
#include "settings.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>

#include <QMutex>
#include <QSet>

#include <cmath>
#include <limits>

bool FlagSetting::isOn() const { return defaultInt(key) != 0; }
void FlagSetting::set(bool on) const { setDefaultInt(key, on ? 1 : 0); }

qint64 CountSetting::value() const
{
    const QVariant stored = defaultObject(key);
    bool ok = false;
    qint64 number = 0;
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        number = stored.toLongLong(&ok);
        break;
    case QMetaType::Double: {
        const double real = stored.toDouble();
        ok = std::isfinite(real);
        // From 9.2e18, just under 2^63, the maximum stands in, as converting a larger double is
        // undefined. Fractions are cut: 2.7 reads as 2.
        number = real >= 9.2e18 ? std::numeric_limits<qint64>::max() : qint64(real);
        break;
    }
    case QMetaType::QString:
        number = stored.toString().trimmed().toLongLong(&ok);
        break;
    default:
        break;
    }
    if (ok && number >= 0)
        return number;
    const qint64 fallback = registered.value_or(0);
    // Nothing stored is no mistake, so no warning.
    if (!stored.isValid())
        return fallback;
    // Shared by all counts, hence the mutex. Key and text are remembered together: -5 warns once
    // per process, a later -6 again.
    static QMutex lock;
    static QSet<QString> reported;
    QMutexLocker locker(&lock);
    const QString seen = key + QLatin1Char('=') + stored.toString();
    if (!reported.contains(seen)) {
        reported.insert(seen);
        lw_log_level(LogWarning,
                     QStringLiteral("Warning: the setting %@ holds \"%@\", which is not a usable value; %lli is used instead"),
                     key, stored.toString(), fallback);
    }
    return fallback;
}

void CountSetting::set(qint64 value) const { setDefaultInt(key, value); }

QString TextSetting::value() const { return defaultString(key); }
void TextSetting::set(const QString &value) const { setDefaultString(key, value); }
