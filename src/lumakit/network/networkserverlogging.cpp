#include "networkserverlogging.h"

#include <lumakit/diagnostics/serverlogging.h>

#include <lumakit/network/http.h>

void installServerLoggingTransport()
{
    // The server's answer is not looked at.
    KTServerLogging::setTransport([](const QUrl &report) { performPOST(report, {}); });
}
