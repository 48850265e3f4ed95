// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// How code that links no widgets (the framework's start-up checks, the backup engine)
// puts a question or a message to the user. The application installs a sink that shows
// the modal alert family's windows; tests install their own to see and answer what is
// asked. With no sink installed (a command line, a headless run) the alert is logged
// and answered with its first button.
class AlertSink
{
public:
    virtual ~AlertSink() = default;
    // Answers as alert(): 1000 for the first button, 1001 the second, 1002 the third.
    // Called on the main thread.
    virtual int alert(const QString &title, const QString &message, const QStringList &buttons) = 0;
    // An uncaught exception: the process ends right after this returns.
    virtual void fatal(const QString &title, const QString &details) = 0;
};

// Installs the sink (not owned); null removes it. Returns the one it replaces.
AlertSink *setAlertSink(AlertSink *sink);
AlertSink *alertSink();

// Shows the alert through the installed sink (main thread). A null title is the
// application's name.
int raiseAlert(const QString &title, const QString &message, const QStringList &buttons);
// Reports an uncaught exception through the installed sink, or logs it.
void raiseFatalAlert(const QString &title, const QString &details);
