// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "alertsink.h"

#include "log.h"
#include "lumakit.h"

#include <atomic>

namespace {
std::atomic<AlertSink *> g_sink{nullptr};
} // namespace

AlertSink *setAlertSink(AlertSink *sink) { return g_sink.exchange(sink); }

AlertSink *alertSink() { return g_sink.load(); }

int raiseAlert(const QString &title, const QString &message, const QStringList &buttons)
{
    // Only a null title is replaced; an empty one stays, and without lw the title remains null.
    const QString shownTitle = !title.isNull() ? title : lw ? lw->appName() : QString();
    if (AlertSink *sink = g_sink.load())
        return sink->alert(shownTitle, message, buttons);
    lw_log_level(LogError, QStringLiteral("%@: %@"), shownTitle, message);
    return 1000;
}

void raiseFatalAlert(const QString &title, const QString &details)
{
    if (AlertSink *sink = g_sink.load()) {
        sink->fatal(title, details);
        return;
    }
    lw_log_level(LogCritical, QStringLiteral("%@: %@"), title, details);
}
