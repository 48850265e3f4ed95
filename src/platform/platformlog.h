// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Levels are syslog priorities: 0 Emergency, 1 Alert, 2 Critical, 3 Error,
// 4 Warning, 5 Notice, 6 Info, 7 Debug.
enum LogLevel : int {
    LogEmergency = 0,
    LogAlert = 1,
    LogCritical = 2,
    LogError = 3,
    LogWarning = 4,
    LogNotice = 5,
    LogInfo = 6,
    LogDebug = 7,
};

// How the layers below the framework's logging report what goes wrong. Until the
// logging installs itself as the sink, messages go to standard error.
using PlatformLogSink = void (*)(int level, const QString &message);

void platformLog(int level, const QString &message);
void setPlatformLogSink(PlatformLogSink sink);
