// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "makestring.h"

#include <platform/platformlog.h>

// The foundation sits below the framework's logging: it reports through the
// platform's sink, which the logging installs, with the same formats.
template <typename... Args> void foundationLog(int level, const QString &format, const Args &...args)
{
    platformLog(level, makeString(format, args...));
}
