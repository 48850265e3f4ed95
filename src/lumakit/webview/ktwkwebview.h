// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWebEngineView>

#include <atomic>
#include <optional>

// The framework's web view for documentation pages. On its first showing it loads a page
// from the application's resources at once and, when a remote address is set, replaces it
// by the remote page as soon as the local one has finished loading: the user sees the
// bundled text immediately and the current online text when it is reachable. Navigations
// that lead away from both addresses open in the user's browser instead.
//
// Links are decided by the view's own page (see acceptNavigationRequest in the source);
// every script the view runs is announced through scriptRun().
class KTWKWebView : public QWebEngineView
{
    Q_OBJECT
    // Name (with extension, may include a folder) of an HTML file in the resources.
    Q_PROPERTY(QString localHTMLName READ localHTMLName WRITE setLocalHTMLName)
    // Address of the online page; "$(CFBundleIdentifier)" in it stands for the bundle identifier.
    Q_PROPERTY(QString remoteHTMLURL READ remoteHTMLURL WRITE setRemoteHTMLURL)
    // A document zoom applied once, after the first page has loaded; null for none.
    Q_PROPERTY(QVariant zoomFactor READ documentZoom WRITE setDocumentZoom)
    // An element id scrolled to after loading; set later, it is scrolled to at once.
    Q_PROPERTY(QString scrollToAnchor READ scrollToAnchor WRITE setScrollToAnchor)
    // The view does not scroll itself: wheel events go to the enclosing widget.
    Q_PROPERTY(bool disableScrolling READ disableScrolling WRITE setDisableScrolling)
    // Only link clicks go to the browser; scripted and form navigations stay inside.
    Q_PROPERTY(bool openOnlyClicksInBrowser READ openOnlyClicksInBrowser WRITE setOpenOnlyClicksInBrowser)
    Q_PROPERTY(bool didFinishInitialNavigation READ didFinishInitialNavigation)

public:
    explicit KTWKWebView(QWidget *parent = nullptr);
    ~KTWKWebView() override;

    QString localHTMLName() const { return m_localHTMLName; }
    void setLocalHTMLName(const QString &name) { m_localHTMLName = name; }
    QString remoteHTMLURL() const { return m_remoteHTMLURL; }
    void setRemoteHTMLURL(const QString &url) { m_remoteHTMLURL = url; }
    QVariant documentZoom() const;
    void setDocumentZoom(const QVariant &factor);
    QString scrollToAnchor() const { return m_scrollToAnchor; }
    void setScrollToAnchor(const QString &anchor);
    bool disableScrolling() const { return m_disableScrolling; }
    void setDisableScrolling(bool disable) { m_disableScrolling = disable; }
    bool openOnlyClicksInBrowser() const { return m_openOnlyClicksInBrowser; }
    void setOpenOnlyClicksInBrowser(bool only) { m_openOnlyClicksInBrowser = only; }
    bool didFinishInitialNavigation() const { return m_didFinishInitialNavigation.load(); }

    // The local page's address as compared with navigations (empty without one), and the
    // remote one with its placeholder filled in.
    QString localPrefix() const;
    QString remoteAddress() const;

    // Whether a navigation to the target stays in the view.
    bool allowsNavigation(const QUrl &target, bool isLinkClick) const;

    // The longest wait for the local page before the remote one is given up.
    static constexpr int kInitialNavigationLimitMs = 10000;

    // The log and the browser opener every view uses: by default this build's own; a
    // program that loads the view as a library passes its own, since the library's copy
    // of the framework must not keep a second set of preferences or openers.
    using LogFunction = void (*)(int level, const QString &message);
    using OpenFunction = bool (*)(const QUrl &url);
    static void useHostServices(LogFunction log, OpenFunction open);

signals:
    // A script the view ran on its page (the zoom, the anchor).
    void scriptRun(const QString &script);
    // The page's renderer ended abnormally: the view shows nothing any more.
    void renderingFailed(const QString &reason);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startLoading();
    void pageLoaded(bool ok);
    void waitForInitialNavigation();
    void scrollToAnchorNow();
    void runScript(const QString &script);
    bool zoomPending() const;
    // The page in the widget's palette and font (dark on a dark desktop, the system font).
    void applyLook();

    QString m_localHTMLName;
    QString m_remoteHTMLURL;
    std::optional<float> m_zoom;
    QString m_scrollToAnchor;
    bool m_disableScrolling = false;
    bool m_openOnlyClicksInBrowser = false;
    std::atomic<bool> m_didFinishInitialNavigation{false};
    bool m_anchorDue = false;
    QTimer m_initialNavigationPoll;
    QElapsedTimer m_initialNavigationWait;
};
