// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTabWidget;

// The help pages, one tab per topic: what Ashvault does, restoring, the settings and
// what the status messages mean. The bundled HTML help is shown through the web view
// library (loaded the first time the page is shown, so the tray process never carries
// the web engine until then), the tabs then jumping to a topic's anchor; where that
// library or the engine is not available, each tab shows its topic's section of the same
// page as a text page. The line above the tabs names the backup folder either way.
class DocumentationPage final : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentationPage(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }

    // The topics' titles, in tab order.
    static QStringList topicTitles();
    // Whether the help will be shown by the web view (a display that shows web pages, the
    // bundled page, the view's library); null when it will, else why not.
    static QString webViewUnavailable();

    // The web view, once shown and while it works; null with the text pages.
    QWidget *webView() const { return m_webView; }
    // The page was shown and chose between the web view and the text pages.
    bool prepared() const { return m_prepared; }

    // Picks the web view or the text pages; done on the first showing.
    void prepare();

    // A topic's text page (in tab order): its section of the bundled help page, read once.
    QString topicPage(int topic);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    // The web view gave up: the text pages take its place.
    void showTextPages(const QString &reason);

private:
    QWidget *createWebView(QString *failure);

    QTabWidget *m_tabs = nullptr;
    QLabel *m_folderLine = nullptr;
    QPointer<QWidget> m_webView;
    QStringList m_topicPages;
    bool m_prepared = false;
};
