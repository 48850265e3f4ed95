#pragma once

class QWidget;

// A KTWKWebView, unloaded: the caller sets its properties by name (localHTMLName,
// scrollToAnchor, …) and listens to renderingFailed(QString) for a renderer that ended.
extern "C" QWidget *ashvault_create_documentation_view(QWidget *parent);
using CreateDocumentationView = QWidget *(*)(QWidget *parent);
