// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ktwkwebview.h"

#include <lumakit/core/associatedvalue.h>
#include <lumakit/core/log.h>
#include <lumakit/foundation/filesystem.h>
#include <lumakit/foundation/makestring.h>
#include <platform/bundle.h>
#include <platform/workspace.h>

#include <QApplication>
#include <QChildEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QFontInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWheelEvent>

#include <cmath>
#include <unistd.h>

namespace {
// Set on a view at its first showing. showEvent() uses it to load once; setScrollToAnchor() and
// applyLook() use it to tell whether there may be a page to act on.
const AssociationKey kLoadingStarted;
constexpr int kPollMs = 50;
constexpr int kAnchorDelayMs = 500;
const QString kIdentifierPlaceholder = QStringLiteral("$(CFBundleIdentifier)");

bool openWithWorkspace(const QUrl &url) { return Workspace::sharedWorkspace()->openURL(url); }

// Where the log lines and opened URLs of all views go. Both start with this library's own
// functions and stay non-null, so callers need no check.
KTWKWebView::LogFunction g_log = &lw_log_message;
KTWKWebView::OpenFunction g_open = &openWithWorkspace;

void openInBrowser(const QUrl &url) { g_open(url); }

// Decides each navigation for the view.
class PolicyPage final : public QWebEnginePage
{
public:
    explicit PolicyPage(KTWKWebView *view) : QWebEnginePage(view), m_view(view) {}

protected:
    // Returning false cancels the navigation in the view. A refused address goes to the browser if
    // it was for the main frame or came from a click, even a click inside a frame.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        const bool isLinkClick = type == NavigationTypeLinkClicked;
        if (m_view->allowsNavigation(url, isLinkClick))
            return true;
        // A frame inside the page that loads something else is refused quietly; only
        // what the user would have seen in the view goes to the browser.
        if (isMainFrame || isLinkClick)
            openInBrowser(url);
        return false;
    }

    // A link that asks for a new window: its address goes to the browser.
    QWebEnginePage *createWindow(WebWindowType) override;

private:
    KTWKWebView *m_view;
};

// Stands in for the new window a link asked for: hands its first navigation to the
// browser and goes away.
class NewWindowPage final : public QWebEnginePage
{
public:
    // Parented to the page that asked for it, so it goes with that page even if no navigation ever
    // arrives.
    explicit NewWindowPage(QObject *parent) : QWebEnginePage(parent) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // deleteLater() acts only once control is back in the event loop, so another request may
        // still arrive; the flag keeps it from opening a second browser page.
        if (!m_handed) {
            m_handed = true;
            openInBrowser(url);
            deleteLater();
        }
        return false;
    }

private:
    bool m_handed = false;
};

QWebEnginePage *PolicyPage::createWindow(WebWindowType) { return new NewWindowPage(this); }

// Chromium refuses its sandbox for root; everyone else keeps it. The engine's dump of
// its start parameters is for debugging it (QT_LOGGING_RULES still brings it back).
void prepareEngine()
{
    // The engine reads this variable when it starts, so it must be set before the first view
    // exists. A value already in the environment is kept.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // setFilterRules() replaces the rules set by an earlier call. Running it once per process
    // keeps later views from wiping rules the application has installed meanwhile.
    static const bool quietened = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        return true;
    }();
    Q_UNUSED(quietened);
}

// Escapes a text for use between single quotes in a script; the caller supplies the quotes.
// Backslashes must go first: it's becomes it\'s, whereas a later backslash pass would double the
// new one and let the quote end the string.
QString javaScriptString(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return text;
}
} // namespace

// The comma expression runs prepareEngine() before the base class is constructed, which a call in
// the body could not do.
KTWKWebView::KTWKWebView(QWidget *parent) : QWebEngineView((prepareEngine(), parent))
{
    // Must come before the connections and applyLook(), which all work on the current page;
    // replacing it later would lose them.
    setPage(new PolicyPage(this));
    // Room for the border drawn around the page.
    setContentsMargins(1, 1, 1, 1);
    connect(this, &QWebEngineView::loadFinished, this, &KTWKWebView::pageLoaded);
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    emit renderingFailed(
                        tr("the page's renderer ended (status %1, code %2)").arg(int(status)).arg(exitCode));
            });
    applyLook();
    m_initialNavigationPoll.setInterval(kPollMs);
    connect(&m_initialNavigationPoll, &QTimer::timeout, this, &KTWKWebView::waitForInitialNavigation);
}

KTWKWebView::~KTWKWebView() = default;

// Applies to every view in the process, existing ones included. A null function restores the
// default.
void KTWKWebView::useHostServices(LogFunction log, OpenFunction open)
{
    g_log = log ? log : &lw_log_message;
    g_open = open ? open : &openWithWorkspace;
}

QVariant KTWKWebView::documentZoom() const { return m_zoom ? QVariant(double(*m_zoom)) : QVariant(); }

// Anything that does not convert to a number clears the zoom. The value is only stored here;
// pageLoaded() applies it.
void KTWKWebView::setDocumentZoom(const QVariant &factor)
{
    bool isNumber = false;
    const double value = factor.toDouble(&isNumber);
    m_zoom = isNumber ? std::optional<float>(float(value)) : std::nullopt;
}

void KTWKWebView::setScrollToAnchor(const QString &anchor)
{
    m_scrollToAnchor = anchor;
    // A later choice of topic: the page is there, so scroll now.
    if (didFinishInitialNavigation() && !associatedValueForKey(this, kLoadingStarted).isNull() &&
        remoteAddress().isEmpty())
        scrollToAnchorNow();
}

QString KTWKWebView::localPrefix() const
{
    return m_localHTMLName.isEmpty() ? QString() : resourceURL(m_localHTMLName).toString(QUrl::FullyEncoded);
}

// The placeholder is expanded on each call, so the property keeps the text as it was set.
QString KTWKWebView::remoteAddress() const
{
    QString address = m_remoteHTMLURL;
    if (address.contains(kIdentifierPlaceholder))
        address.replace(kIdentifierPlaceholder, Bundle::mainBundle().bundleIdentifier());
    return address;
}

// Addresses are compared as encoded prefixes, so the local page followed by #setup still counts as
// the local page. The emptiness tests matter because every text starts with an empty prefix, which
// would let any address through. With m_openOnlyClicksInBrowser set, navigations that are not link
// clicks are also allowed.
bool KTWKWebView::allowsNavigation(const QUrl &target, bool isLinkClick) const
{
    const QString address = target.toString(QUrl::FullyEncoded);
    const QString local = localPrefix();
    const QString remote = remoteAddress();
    return (!local.isEmpty() && address.startsWith(local)) || (!remote.isEmpty() && address.startsWith(remote)) ||
           address == u"about:blank" || (m_openOnlyClicksInBrowser && !isLinkClick);
}

void KTWKWebView::showEvent(QShowEvent *event)
{
    QWebEngineView::showEvent(event);
    // The widget that takes the input may have changed since the last showing, so this runs each
    // time; installing the same filter again does not make it run twice.
    if (QWidget *surface = focusProxy())
        surface->installEventFilter(this);
    // The loading steps run for the first showing only.
    if (!associatedValueForKey(this, kLoadingStarted).isNull())
        return;
    // Marked before the timer fires, so a second showing in between cannot schedule another load.
    setAssociatedValue(this, true, kLoadingStarted);
    QTimer::singleShot(0, this, &KTWKWebView::startLoading);
}

void KTWKWebView::startLoading()
{
    const QUrl local = m_localHTMLName.isEmpty() ? QUrl() : resourceURL(m_localHTMLName);
    if (!local.isEmpty())
        load(local);
    else
        // Nothing to wait for: no local page, or none in the resources.
        m_didFinishInitialNavigation = true;

    // The remote page waits for the local one. Without a local page the flag is already set, and
    // the first poll, 50 ms later, loads the remote address.
    if (!m_remoteHTMLURL.isEmpty()) {
        m_initialNavigationWait.start();
        m_initialNavigationPoll.start();
        return;
    }
    // Reached only without a remote page. If the local page is still loading after the delay,
    // m_anchorDue passes the scroll on to pageLoaded().
    if (!m_scrollToAnchor.isEmpty())
        QTimer::singleShot(kAnchorDelayMs, this, [this] {
            if (didFinishInitialNavigation())
                scrollToAnchorNow();
            else
                m_anchorDue = true;
        });
}

// Runs on each tick of the poll timer. Both outcomes stop the timer, so the remote page is
// requested at most once, and after the time limit it is given up for good.
void KTWKWebView::waitForInitialNavigation()
{
    if (didFinishInitialNavigation()) {
        m_initialNavigationPoll.stop();
        load(QUrl(remoteAddress()));
    } else if (m_initialNavigationWait.hasExpired(kInitialNavigationLimitMs)) {
        m_initialNavigationPoll.stop();
        g_log(LogNotice, makeString(QStringLiteral("Web view: %@ did not finish loading within %i seconds; %@ is not "
                                                   "loaded"),
                                    m_localHTMLName, kInitialNavigationLimitMs / 1000, remoteAddress()));
    }
}

void KTWKWebView::pageLoaded(bool ok)
{
    // Runs before the reset below, which clears the value it needs. A zoom of 1.5 is written as
    // "1.5000".
    if (ok && zoomPending())
        runScript(QString::asprintf("document.documentElement.style.zoom = \"%.4f\"", double(*m_zoom)));
    if (ok)
        m_zoom.reset();
    // A page that failed ends the wait as well: the remote page may still come.
    m_didFinishInitialNavigation = true;
    // Reads and clears the flag in one step, so later page loads do not scroll again.
    if (std::exchange(m_anchorDue, false))
        scrollToAnchorNow();
}

// A factor within 0.0001 of 1 counts as no zoom: 1.00005 is not pending, 1.5 is.
bool KTWKWebView::zoomPending() const { return m_zoom && std::fabs(*m_zoom - 1.0f) >= 0.0001f; }

void KTWKWebView::scrollToAnchorNow()
{
    if (!m_scrollToAnchor.isEmpty())
        runScript(QStringLiteral("document.getElementById('%1').scrollIntoView(true);")
                      .arg(javaScriptString(m_scrollToAnchor)));
}

// scriptRun tells that the script was handed to the page, not that it finished: runJavaScript()
// returns without waiting for it.
void KTWKWebView::runScript(const QString &script)
{
    page()->runJavaScript(script);
    emit scriptRun(script);
}

// Rebuilds the style from the current palette and font. It runs from the constructor and again on
// each palette or font change, so it has to replace its earlier result rather than add to it.
void KTWKWebView::applyLook()
{
    const QPalette colours = palette();
    const auto css = [&colours](QPalette::ColorRole role) { return colours.color(role).name(QColor::HexRgb); };
    QString family = font().family();
    // The name is placed between double quotes in the style sheet; a quote or backslash in it
    // would break the rule.
    family.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    const QString style =
        QStringLiteral(":root { color-scheme: %1; } body { background: %2; color: %3; font-family: \"%4\", system-ui, "
                       "sans-serif; font-size: %5px; } a { color: %6; } a:visited { color: %7; } nav { color: %8; }")
            .arg(colours.color(QPalette::Base).lightness() < 128 ? QStringLiteral("dark") : QStringLiteral("light"),
                 css(QPalette::Base), css(QPalette::Text), family, QString::number(QFontInfo(font()).pixelSize()),
                 css(QPalette::Link), css(QPalette::LinkVisited), css(QPalette::PlaceholderText));
    // A style element of its own, after the page's: put in whenever a document is ready, and
    // into the one shown now.
    const QString script = QStringLiteral("(function () { var s = document.getElementById('ktwk-look'); if (!s) { s = "
                                          "document.createElement('style'); s.id = 'ktwk-look'; (document.head || "
                                          "document.documentElement).appendChild(s); } s.textContent = '%1'; })();")
                               .arg(javaScriptString(style));
    // The script is found again by its name and removed first, otherwise each change of look would
    // add one more to run on every page.
    QWebEngineScriptCollection &scripts = page()->scripts();
    for (const QWebEngineScript &old : scripts.find(QStringLiteral("ktwk-look")))
        scripts.remove(old);
    QWebEngineScript look;
    look.setName(QStringLiteral("ktwk-look"));
    look.setInjectionPoint(QWebEngineScript::DocumentReady);
    look.setWorldId(QWebEngineScript::MainWorld);
    look.setSourceCode(script);
    scripts.insert(look);
    // No white flash before the page is drawn.
    page()->setBackgroundColor(colours.color(QPalette::Base));
    // The registered script acts only on documents loaded from now on, so the page on show gets it
    // directly. This bypasses runScript(), and scriptRun is not emitted.
    if (!associatedValueForKey(this, kLoadingStarted).isNull())
        page()->runJavaScript(script);
}

void KTWKWebView::paintEvent(QPaintEvent *event)
{
    QWebEngineView::paintEvent(event);
    // A one-pixel grey border, lighter under a light palette.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const double white = dark ? 0.27 : 0.72;
    QPainter painter(this);
    painter.setPen(QColor::fromRgbF(float(white), float(white), float(white), 1.0f));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height: a view 200
    // wide needs a rectangle of 199 to cover columns 0 to 199. The margins set in the constructor
    // keep the page off this line.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool KTWKWebView::event(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        applyLook();
    // The page is drawn by a child widget, which is the one that receives the wheel.
    if (event->type() == QEvent::ChildAdded)
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
    return QWebEngineView::event(event);
}

// While a zoom is pending or scrolling is disabled, the wheel goes to the parent, so a surrounding
// scroll area moves instead of the page. Without a parent the page keeps the event.
bool KTWKWebView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && (zoomPending() || m_disableScrolling) && parentWidget()) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        QWidget *target = parentWidget();
        // The parent expects positions in its own coordinates, so the event is rebuilt from the
        // global position rather than passed on as it is.
        const QPointF position = target->mapFromGlobal(wheel->globalPosition());
        QWheelEvent forwarded(position, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                              wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
        // sendEvent() delivers before it returns, so an event on the stack is enough. Returning
        // true then keeps the page from scrolling as well.
        QApplication::sendEvent(target, &forwarded);
        return true;
    }
    return QWebEngineView::eventFilter(watched, event);
}
