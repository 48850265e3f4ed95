// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// What the loaded view does through the program that loaded it: its log (level,
// message) and its way of opening a URL in the user's browser.
struct DocumentationViewHost
{
    void (*log)(int level, const QString &message);
    bool (*openURL)(const QUrl &url);
};

// A KTWKWebView, unloaded: the caller sets its properties by name (localHTMLName,
// scrollToAnchor, …) and listens to renderingFailed(QString) for a renderer that ended.
extern "C" QWidget *ashvault_create_documentation_view(QWidget *parent, const DocumentationViewHost *host);
using CreateDocumentationView = QWidget *(*)(QWidget *parent, const DocumentationViewHost *host);
