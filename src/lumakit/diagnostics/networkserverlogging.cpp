#include "networkserverlogging.h"

#include "serverlogging.h"

#include <lumakit/foundation/http.h>

void installServerLoggingTransport()
{
    // The server's answer is not looked at.
    KTServerLogging::setTransport([](const QUrl &report) { performPOST(report, {}); });
}
