#pragma once

#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>

#include <QString>
#include <QStringList>

// What was logged at one level, read back from the preferences ring (ten slots per
// level, so the ten most recent messages), in slot order.
inline QString logRingKey(int level, int slot)
{
    return QStringLiteral("lumakit_asl_lev%1_pos%2").arg(level).arg(slot);
}

inline QStringList loggedMessages(int level)
{
    lw_log_install(); // what the layers below report reaches the ring too
    QStringList messages;
    for (int slot = 0; slot < 10; ++slot) {
        const QString entry = defaultString(logRingKey(level, slot));
        if (const qsizetype at = entry.indexOf(QLatin1String(" message: ")); at >= 0)
            messages << entry.mid(at + 10);
    }
    return messages;
}

// Empties the ring of one level, so a test sees only what it causes.
inline void clearLoggedMessages(int level)
{
    lw_log_install();
    for (int slot = 0; slot < 10; ++slot)
        setDefaultObject(logRingKey(level, slot), QVariant());
}
