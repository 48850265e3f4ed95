// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The library's one entry point. The application resolves it the first time it shows a
// documentation page, so a process that never does so never maps the web engine.
#include "documentationview.h"

#include "ktwkwebview.h"

extern "C" __attribute__((visibility("default"))) QWidget *
ashvault_create_documentation_view(QWidget *parent, const DocumentationViewHost *host)
{
    if (host)
        KTWKWebView::useHostServices(host->log, host->openURL);
    return new KTWKWebView(parent);
}
