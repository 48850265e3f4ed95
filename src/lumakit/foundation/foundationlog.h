#pragma once

#include "makestring.h"

#include <platform/platformlog.h>

// The foundation sits below the framework's logging: it reports through the
// platform's sink, which the logging installs, with the same formats.
template <typename... Args> void foundationLog(int level, const QString &format, const Args &...args)
{
    platformLog(level, makeString(format, args...));
}
