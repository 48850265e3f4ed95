// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <lumakit/core/defaults.h>
#include <lumakit/core/log.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Reading back the log ring in the preferences: ten slots per level, each holding
// "date: yyyy-MM-dd HH:mm:ss +0000 message: <message>", the oldest overwritten first.
constexpr int kLogRingSlots = 10;

inline QString logRingKey(int level, int slot)
{
    return QStringLiteral("lumakit_asl_lev%1_pos%2").arg(level).arg(slot);
}

// The message of one slot's entry; a null string for an empty slot or an entry that is
// not of the ring's form.
inline QString logRingMessage(const QString &entry)
{
    static const QRegularExpression form(
        QStringLiteral("^date: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+0000 message: (.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(entry);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The messages at one level, in slot order (so the ten most recent, not by age), from
// the given settings (e.g. a file another process wrote).
inline QStringList loggedMessages(int level, const QVariantMap &settings)
{
    QStringList messages;
    for (int slot = 0; slot < kLogRingSlots; ++slot)
        if (const QString message = logRingMessage(settings.value(logRingKey(level, slot)).toString());
            !message.isNull())
            messages << message;
    return messages;
}

// The same from this process's settings.
inline QStringList loggedMessages(int level)
{
    lw_log_install(); // what the layers below report reaches the ring too
    QStringList messages;
    for (int slot = 0; slot < kLogRingSlots; ++slot)
        if (const QString message = logRingMessage(defaultString(logRingKey(level, slot))); !message.isNull())
            messages << message;
    return messages;
}

// The slot holding exactly this message at the level, or -1.
inline int logRingSlotOf(int level, const QString &message)
{
    lw_log_install();
    for (int slot = 0; slot < kLogRingSlots; ++slot)
        if (logRingMessage(defaultString(logRingKey(level, slot))) == message)
            return slot;
    return -1;
}

// Empties the ring of one level, so a test sees only what it causes.
inline void clearLoggedMessages(int level)
{
    lw_log_install();
    for (int slot = 0; slot < kLogRingSlots; ++slot)
        setDefaultObject(logRingKey(level, slot), QVariant());
}

// Logs a mark at the level and empties the slots after it, so lines() gives exactly what
// was logged at that level since, oldest first (up to nine lines).
class LogRingMark final
{
public:
    explicit LogRingMark(int level = LogError) : m_level(level), m_marker(QStringLiteral("test mark %1").arg(++s_count))
    {
        lw_log_level(level, QStringLiteral("%@"), m_marker);
        m_slot = std::max(0, logRingSlotOf(level, m_marker));
        for (int i = 1; i < kLogRingSlots; ++i)
            setDefaultObject(logRingKey(level, (m_slot + i) % kLogRingSlots), QVariant());
    }

    QStringList lines() const
    {
        QStringList out;
        for (int i = 1; i < kLogRingSlots; ++i) {
            const QString entry = defaultString(logRingKey(m_level, (m_slot + i) % kLogRingSlots));
            if (entry.isNull())
                break;
            out << logRingMessage(entry);
        }
        return out;
    }

private:
    static inline int s_count = 0;
    int m_level;
    QString m_marker;
    int m_slot = 0;
};
