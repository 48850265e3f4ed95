// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "networkserverlogging.h"

#include <lumakit/diagnostics/serverlogging.h>

#include <lumakit/network/http.h>

void installServerLoggingTransport()
{
    // Any HTTP answer counts as taken; its body is not looked at. The wait is bounded by
    // the request's own time-out.
    KTServerLogging::setTransport([](const QUrl &report) { return performBlockingPOST(report, 90).has_value(); });
}
