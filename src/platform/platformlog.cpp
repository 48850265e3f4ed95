// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platformlog.h"

#include <atomic>
#include <cstdio>

namespace {
// Hands log messages to the installed sink, or to standard error while there is none.
std::atomic<PlatformLogSink> g_sink{nullptr};
}

void platformLog(int level, const QString &message)
{
    // Loaded once, so a sink cleared meanwhile cannot become a null call.
    if (PlatformLogSink sink = g_sink.load())
        sink(level, message);
    else
        std::fprintf(stderr, "<%d> %s\n", level, message.toUtf8().constData());
}

void setPlatformLogSink(PlatformLogSink sink) { g_sink.store(sink); }
