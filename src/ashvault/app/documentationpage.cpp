// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "documentationpage.h"

#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/filesystem.h>
#include <lumakit/webview/documentationview.h>
#include <platform/bundle.h>
#include <platform/workspace.h>

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <dlfcn.h>
#include <utility>

namespace {
// Looked up in the resources before a view is made and then given to the view as its page, so both
// steps use one name.
const QString kHelpPage = QStringLiteral("help/index.html");
// The bundled help's element ids, in tab order.
const QStringList kTopicAnchors{QStringLiteral("overview"), QStringLiteral("restoring"), QStringLiteral("settings"),
                                QStringLiteral("troubleshooting")};

// The bundled help in the user's language where it has one (help/index.de.html), else
// the English page.
QString helpPage()
{
    for (const QString &language : QLocale().uiLanguages()) {
        const QString code = QLocale(language).name().section(u'_', 0, 0);
        const QString page = QStringLiteral("help/index.%1.html").arg(code);
        if (code != u"en" && !resourcePath(page).isNull())
            return page;
    }
    return kHelpPage;
}

void logTextPages(const QString &reason)
{
    lw_log_level(LogNotice, QStringLiteral("Help: showing the text pages; the web view is not available (%@)"), reason);
}

// The topics as text pages: the <section id="…"> blocks of the bundled help page the web
// view would show, in tab order; a line saying so for a topic the page lacks.
QStringList topicPages()
{
    const QString page = helpPage();
    QFile file(resourcePath(page));
    const QString html = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    QStringList topics;
    for (const QString &anchor : kTopicAnchors) {
        const QRegularExpression section(
            QStringLiteral("<section id=\"%1\">(.*?)</section>").arg(QRegularExpression::escape(anchor)),
            QRegularExpression::DotMatchesEverythingOption);
        const QString topic = section.match(html).captured(1);
        topics << (topic.isEmpty() ? QStringLiteral("<p>%1</p>")
                                         .arg(DocumentationPage::tr("This topic is missing from the help page %1.")
                                                  .arg(page)
                                                  .toHtmlEscaped())
                                   : topic);
    }
    return topics;
}

// A topic's text is laid out the first time it is shown: opening the main window
// (which makes this page) then costs nothing for topics nobody reads. With the web view
// it stays empty.
class TopicBrowser final : public QTextBrowser
{
public:
    TopicBrowser(DocumentationPage *page, int topic, QWidget *parent)
        : QTextBrowser(parent), m_page(page), m_topic(topic)
    {
        setOpenExternalLinks(false);
        setFrameShape(QFrame::NoFrame);
        document()->setDocumentMargin(16);
        // As the help's style sheet has it, in the terms a text page knows.
        document()->setDefaultStyleSheet(QStringLiteral("dt { font-weight: bold; margin-top: 10px; }"));
    }

    void populate()
    {
        if (std::exchange(m_populated, true))
            return;
        setHtml(m_page->topicPage(m_topic));
    }

protected:
    // prepare() has to come before the test, since m_webView is null until it has run and the text
    // would be laid out for nothing. On later showings prepare() returns at once, and a browser
    // not filled yet is filled here if there is no view.
    void showEvent(QShowEvent *event) override
    {
        // Shown before the page hears of it: the choice is made here then.
        m_page->prepare();
        if (!m_page->webView())
            populate();
        QTextBrowser::showEvent(event);
    }

private:
    DocumentationPage *m_page;
    int m_topic;
    bool m_populated = false;
};
} // namespace

// In tab order. A new topic needs an entry here, in kTopicAnchors and in the constructor's list of
// pages.
QStringList DocumentationPage::topicTitles()
{
    return {tr("Overview"), tr("Restoring"), tr("Settings"), tr("Troubleshooting")};
}

DocumentationPage::DocumentationPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("documentationPage"));
    const QString folder = lw ? lw->suppURL().toLocalFile() : QString();
    const QStringList titles = topicTitles();

    m_folderLine = new QLabel(tr("Backups on this computer: %1").arg(folder), this);
    m_folderLine->setObjectName(QStringLiteral("documentationFolderLine"));
    m_folderLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folderLine->setWordWrap(true);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("documentationTabs"));
    m_tabs->setDocumentMode(true);
    for (qsizetype i = 0; i < titles.size(); ++i)
        m_tabs->addTab(new TopicBrowser(this, int(i), m_tabs), titles.at(i));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_folderLine);
    layout->addWidget(m_tabs);
}

QString DocumentationPage::topicPage(int topic)
{
    if (m_topicPages.isEmpty())
        m_topicPages = topicPages();
    return m_topicPages.value(topic);
}

// Either this or the current browser's showEvent() reaches prepare() first; the other call then
// finds the work done.
void DocumentationPage::showEvent(QShowEvent *event)
{
    prepare();
    QWidget::showEvent(event);
}

void DocumentationPage::prepare()
{
    if (std::exchange(m_prepared, true))
        return;
    QString failure;
    QWidget *view = createWebView(&failure);
    if (!view) {
        logTextPages(failure);
        return;
    }
    m_webView = view;
    view->setObjectName(QStringLiteral("documentationWebView"));
    view->setProperty("localHTMLName", helpPage());
    view->setProperty("scrollToAnchor", kTopicAnchors.value(m_tabs->currentIndex()));
    // A renderer that ends takes the page with it: the text pages take over.
    connect(view, SIGNAL(renderingFailed(QString)), this, SLOT(showTextPages(QString)));
    // The tabs pick a topic in the one page.
    connect(m_tabs, &QTabWidget::currentChanged, view,
            [view](int index) { view->setProperty("scrollToAnchor", kTopicAnchors.value(index)); });
    m_tabs->setMaximumHeight(m_tabs->tabBar()->sizeHint().height());
    static_cast<QVBoxLayout *>(layout())->addWidget(view, 1);
}

QString DocumentationPage::webViewUnavailable()
{
    // The web engine draws through a window system; offscreen nothing would look at it.
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        return QStringLiteral("the %1 platform shows no web pages").arg(platform);
    if (resourcePath(kHelpPage).isNull())
        return QStringLiteral("%1 is missing from the resources").arg(kHelpPage);
    if (qEnvironmentVariableIsEmpty("ASHVAULT_WEBVIEW_MODULE") && sizeof(ASHVAULT_WEBVIEW_LIBRARY) == 1)
        return QStringLiteral("this build has no web view");
    return {};
}

QWidget *DocumentationPage::createWebView(QString *failure)
{
    if (*failure = webViewUnavailable(); !failure->isNull())
        return nullptr;
    QString library = qEnvironmentVariable("ASHVAULT_WEBVIEW_MODULE");
    if (library.isEmpty())
        library = Bundle::mainBundle().privateFrameworksPath() + QStringLiteral("/" ASHVAULT_WEBVIEW_LIBRARY);
    // Never closed: the web engine cannot be unloaded.
    void *module = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    const auto create =
        module ? reinterpret_cast<CreateDocumentationView>(dlsym(module, "ashvault_create_documentation_view"))
               : nullptr;
    if (!create) {
        *failure = QStringLiteral("cannot load %1: %2").arg(library, QString::fromLocal8Bit(dlerror()));
        return nullptr;
    }
    static const DocumentationViewHost host{&lw_log_message,
                                            [](const QUrl &url) { return Workspace::sharedWorkspace()->openURL(url); }};
    QWidget *view = create(this, &host);
    if (!view)
        *failure = QStringLiteral("the web engine did not start");
    return view;
}

void DocumentationPage::showTextPages(const QString &reason)
{
    if (!m_webView)
        return;
    logTextPages(reason);
    m_webView->hide();
    m_webView->deleteLater();
    m_webView = nullptr;
    m_tabs->setMaximumHeight(QWIDGETSIZE_MAX);
    if (auto *browser = dynamic_cast<TopicBrowser *>(m_tabs->currentWidget()))
        browser->populate();
}
