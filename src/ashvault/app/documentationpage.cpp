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
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <dlfcn.h>
#include <utility>

namespace {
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

QString overviewPage(const QString &folder)
{
    return QObject::tr(
               "<h2>What Ashvault does</h2>"
               "<p>Ashvault keeps a safety copy of everything you move to the Trash. Emptying the Trash, or a "
               "program that empties it for you, is then no longer the end of a file.</p>"
               "<p>While Ashvault runs, it watches your Trash. Within a few seconds of an item arriving there, "
               "Ashvault copies it into its backup folder. Files, folders and links are copied exactly, with their "
               "names, dates and permissions.</p>"
               "<h3>Where the backups are kept</h3>"
               "<p>Backups live in Ashvault's own folder in your data folder "
               "(<code>$XDG_DATA_HOME/Ashvault</code>, usually <code>~/.local/share/Ashvault</code>). On this "
               "computer that is:</p><p><code>%1</code></p>"
               "<p>Each backup is named after the item's modification date and its name, for example "
               "<code>2021-03-07_09.05.02__Report.pdf</code>. Ashvault keeps the list of its backups in its "
               "settings; other files in the folder are left alone.</p>"
               "<h3>Turning it on</h3>"
               "<p>A fresh installation starts with automatic backup switched off. Open the <b>Backups</b> page and "
               "flip the switch. Ashvault only makes backups while it is running, so keep it running in the "
               "background: <b>Start Ashvault at login</b>, on the same page and in the settings, starts it "
               "whenever you log in.</p>")
        .arg(folder.toHtmlEscaped());
}

QString restoringPage()
{
    return QObject::tr(
        "<h2>Restoring backups</h2>"
        "<p>The <b>Backups</b> page lists every backup with the item's own name, the folder it was trashed "
        "from, when it was deleted and its size. Click a column's header to sort by it; type in the search "
        "field (Ctrl+F) to keep the backups whose name or original location contains what you type.</p>"
        "<ol>"
        "<li>Select one or more backups (hold Ctrl or Shift to select several; Ctrl+A selects all).</li>"
        "<li>Click <b>Restore</b> (or press Return) to put them back where they were. Folders that are gone "
        "are made again.</li>"
        "</ol>"
        "<p>Ashvault never replaces anything. When something of the same name is already where a backup goes, "
        "it asks once for the whole selection: <b>Keep Both</b> restores the backup beside it under a name "
        "such as “report (restored).txt”; <b>Choose Folder…</b> restores it into a folder of your choice. A "
        "backup whose original place is not known can be restored into a folder of your choice.</p>"
        "<p><b>Restore To…</b> copies the selected backups into a folder you choose, under their own names; "
        "if that folder already holds items of the same names, Ashvault asks once, naming them: <b>Keep "
        "Both</b> restores beside them under new names, <b>Choose Folder…</b> picks another folder. Restoring "
        "is copying: the backup stays in the list and in the backup folder. A long restore shows its progress, "
        "and its <b>Cancel</b> stops it. When it is done, the Backups page says what went where, with <b>Show "
        "in Folder</b> (and so does a desktop notification while notifications are on).</p>"
        "<p>The list's context menu (right click) can also put backups back into the Trash, where the "
        "desktop's own Trash shows them, open a read-only copy of a backup, or show the backup folder.</p>"
        "<h3>Deleting backups</h3>"
        "<p>Select backups and click <b>Delete</b> (or press the Delete key) to remove them from the list and "
        "from the backup folder. Ashvault first asks, naming how many backups and how much space; Return and "
        "Escape answer Cancel. It always asks: deleted backups cannot be restored. The tray menu can also delete all "
        "backups at once, after "
        "asking.</p>"
        "<h3>Keyboard</h3>"
        "<p>Ctrl+1, Ctrl+2 and Ctrl+3 show the Settings, Backups and Help pages; F1 shows Help; Ctrl+W closes "
        "the window. In the list of backups the arrow keys move and Tab goes on to the buttons; Shift+F10 or "
        "the Menu key opens the list's menu, and Escape in the search field empties it. Every button and check "
        "box has an access key (Alt and its underlined letter).</p>");
}

QString settingsPage()
{
    return QObject::tr(
        "<h2>Settings</h2>"
        "<h3>What is backed up</h3>"
        "<p><b>Skip files with these extensions</b>: items whose name ends in one of the listed extensions are not "
        "copied. Write the extensions without the dot and separate them with spaces, for example "
        "<code>iso mkv mov mp4</code>. Upper and lower case do not matter: <code>mov</code> also matches "
        "<code>MOV</code>. The Backups page lists the items skipped.</p>"
        "<p><b>Skip items larger than</b>: an item (a file, or a folder with everything in it) above this size "
        "is not copied. Sizes are in mebibytes (1 MiB = 1,048,576 bytes).</p>"
        "<h3>Keeping backups</h3>"
        "<p><b>Limit the backup folder to</b>: when the backup folder grows beyond this size, the oldest backups "
        "are deleted until it fits again.</p>"
        "<p><b>Delete backups older than</b>: backups are deleted once they are this many days old. Ashvault "
        "checks after every backup and once a day.</p>"
        "<h3>Appearance</h3>"
        "<p><b>Show Ashvault</b>: in the taskbar, in the system tray, in both, or nowhere. With the system tray "
        "only, Ashvault can still show itself in the taskbar while one of its windows is open. Shown nowhere, "
        "Ashvault keeps running; start it again to bring this window back.</p>"
        "<p><b>Change the tray icon while a backup is being made</b> shows a different icon while items are "
        "being copied.</p>"
        "<p>A number or a list of extensions takes effect when you press Return or leave the field, or at once "
        "when you use the arrows; a switch takes effect at once. A change that would delete backups you have "
        "now, such as a limit below the size of the backup folder, asks first.</p>");
}

QString troubleshootingPage()
{
    return QObject::tr(
        "<h2>Troubleshooting</h2>"
        "<p>The <b>Backups</b> page shows Ashvault's state in one sentence:</p>"
        "<dl>"
        "<dt><b>Automatic backup of items in your Trash is enabled and operational</b></dt>"
        "<dd>All is well: new items in the Trash are copied within seconds.</dd>"
        "<dt><b>Automatic backup of items in your Trash is currently turned off</b></dt>"
        "<dd>Flip the switch to turn it on.</dd>"
        "<dt><b>Backup cannot be enabled because the volume holding your backups does not have a suitable file "
        "system</b></dt>"
        "<dd>Your home folder is on a file system that does not keep files safely for Ashvault: a temporary "
        "(RAM) file system, a network share or a read-only medium. Ashvault works on local disks such as ext4, "
        "Btrfs or XFS.</dd>"
        "<dt><b>Backup cannot be enabled because Ashvault has no permission to read the Trash</b></dt>"
        "<dd>Ashvault cannot read your Trash folder (<code>~/.local/share/Trash/files</code>). This happens when "
        "its permissions were changed or when Ashvault runs in a sandbox without access to it. Click the button "
        "below the message to open the Trash folder or your desktop's application permissions, allow access, "
        "then come back to Ashvault.</dd>"
        "</dl>"
        "<h3>Backups marked DEFUNCT</h3>"
        "<p>A backup listed with <code>!___ DEFUNCT BACKUP ___!</code> is still in the list but its copy is no "
        "longer in the backup folder, for example because it was removed by hand. Delete it from the list.</p>"
        "<h3>An item was not backed up</h3>"
        "<p>Check the skip settings: its extension may be listed, or it may be larger than the limit. Items "
        "that are still being written to are copied a little later.</p>");
}

// A topic's text is laid out the first time it is shown: opening the main window
// (which makes this page) then costs nothing for topics nobody reads. With the web view
// it stays empty.
class TopicBrowser final : public QTextBrowser
{
public:
    TopicBrowser(DocumentationPage *page, QString html, QWidget *parent)
        : QTextBrowser(parent), m_page(page), m_html(std::move(html))
    {
        setOpenExternalLinks(false);
        setFrameShape(QFrame::NoFrame);
        document()->setDocumentMargin(16);
    }

    void populate()
    {
        if (!m_html.isNull())
            setHtml(std::exchange(m_html, QString()));
    }

protected:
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
    QString m_html;
};
} // namespace

QStringList DocumentationPage::topicTitles()
{
    return {tr("Overview"), tr("Restoring"), tr("Settings"), tr("Troubleshooting")};
}

DocumentationPage::DocumentationPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("documentationPage"));
    const QString folder = lw ? lw->suppURL().toLocalFile() : QString();
    const QStringList titles = topicTitles();
    const QStringList pages{overviewPage(folder), restoringPage(), settingsPage(), troubleshootingPage()};

    m_folderLine = new QLabel(tr("Backups on this computer: %1").arg(folder), this);
    m_folderLine->setObjectName(QStringLiteral("documentationFolderLine"));
    m_folderLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folderLine->setWordWrap(true);
    m_folderLine->hide();

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("documentationTabs"));
    m_tabs->setDocumentMode(true);
    for (qsizetype i = 0; i < titles.size(); ++i)
        m_tabs->addTab(new TopicBrowser(this, pages.at(i), m_tabs), titles.at(i));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_folderLine);
    layout->addWidget(m_tabs);
}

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
    m_folderLine->show();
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
    m_folderLine->hide();
    m_tabs->setMaximumHeight(QWIDGETSIZE_MAX);
    if (auto *browser = dynamic_cast<TopicBrowser *>(m_tabs->currentWidget()))
        browser->populate();
}
