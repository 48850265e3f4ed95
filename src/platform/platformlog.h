#pragma once

#include <QString>

// How the platform layer reports what goes wrong. Levels are syslog priorities
// (0 emergency … 3 error, 4 warning, 5 notice … 7 debug). Until the framework's
// logging installs itself as the sink, messages go to standard error.
using PlatformLogSink = void (*)(int level, const QString &message);

void platformLog(int level, const QString &message);
void setPlatformLogSink(PlatformLogSink sink);
