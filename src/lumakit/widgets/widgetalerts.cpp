// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgetalerts.h"

#include "alert.h"
#include <lumakit/core/alertsink.h>
#include <lumakit/core/lumakit.h>

#include <QApplication>

namespace {
// Passes alerts raised through the AlertSink interface on to the widget alert functions, once
// installWidgetAlertSink() has registered the one static instance.
class WidgetAlertSink final : public AlertSink
{
public:
    int alert(const QString &title, const QString &message, const QStringList &buttons) override
    {
        // value() gives a default title past the end of the list, so fewer than three buttons are
        // fine.
        const auto button = [&](qsizetype i) { return ButtonTitle(buttons.value(i)); };
        return ::alert(title, message, button(0), button(1), button(2));
    }
    void fatal(const QString &title, const QString &details) override { alert_feedback_fatal(title, details); }
};
} // namespace

void installWidgetAlertSink()
{
    static WidgetAlertSink sink;
    // Null unless a QApplication already exists, so that has to be constructed before this call.
    application = qobject_cast<QApplication *>(QCoreApplication::instance());
    setAlertSink(&sink);
}
