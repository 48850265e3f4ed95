// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "application.h"

#include "widgetalerts.h"
#include <lumakit/core/lumakit.h>

// Registers the widget alert sink once the QApplication base is built, then wraps each event
// delivery, nested ones included, in a catch-all.
Application::Application(int &argc, char **argv) : QApplication(argc, argv) { installWidgetAlertSink(); }

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Lumakit::exceptionHandler(std::current_exception());
    }
}
