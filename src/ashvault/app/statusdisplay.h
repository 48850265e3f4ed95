// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QString>

// What the status area shows: a sentence, its icon, and whether the button that leads
// to the Trash's permissions is offered.
struct StatusDisplay
{
    Q_DECLARE_TR_FUNCTIONS(StatusDisplay)
public:
    QString sentence;
    QString imageName;
    bool showAccessButton = false;

    // The sentence as a reason on its own: without "Status: ", capitalised, with a full stop.
    QString reason() const;

    // The status area's content for the current settings; runs the health checks
    // when backup is off.
    static StatusDisplay current();
};
