// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The documentation web view: what loads when, which navigations stay inside, the zoom
// and anchor scripts, and the wheel. Runs offscreen on the bundled help page.
#include "loopbackserver.h"
#include "testsupport.h"

#include <lumakit/foundation/filesystem.h>
#include <lumakit/webview/ktwkwebview.h>
#include <platform/bundle.h>
#include <platform/workspace.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWheelEvent>

#include <algorithm>

namespace {
const QString kHelp = QStringLiteral("help/index.html");

// Runs a script and waits for its result: also a round trip through the renderer, after
// which anything the view had queued before has happened.
QVariant evaluate(QWebEngineView &view, const QString &script)
{
    // runJavaScript answers later through the callback, so the event loop has to turn until done
    // is set. After 20 seconds without an answer the caller gets a text instead, which fails a
    // string comparison readably and converts to 0 as a number.
    QVariant result;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        return QStringLiteral("no answer");
    return result;
}

// Adds a link to the page and clicks it.
QString clickScript(const QUrl &target)
{
    // The address lands between single quotes in the script, so it must not contain one itself.
    // The closing true gives the script a plain value to return.
    return QStringLiteral("var a = document.createElement('a'); a.href = '%1'; a.textContent = 'out';"
                          "document.body.appendChild(a); a.click(); true")
        .arg(target.toString());
}

// A parent that counts the wheel events reaching it.
class WheelCounter final : public QWidget
{
public:
    // Qt offers a wheel event to the parent when the child leaves it unaccepted, so this count
    // tells whether the view passed the event on. Accepting it here ends its journey.
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        ++wheels;
        event->accept();
    }
};
} // namespace

class TestKTWKWebView : public QObject
{
    Q_OBJECT

private:
    // Addresses handed to the workspace's opener during the current test, in order. The tests
    // compare the whole list, so an extra or repeated opening fails too.
    QList<QUrl> m_opened;

private slots:
    void init()
    {
        m_opened.clear();
        // Replaces the opener for each test row, so that a link sent to the browser ends up in the
        // list. The lambda holds this object, which is why cleanup() takes it out again; Qt Test
        // calls cleanup() even after a failed check.
        Workspace::sharedWorkspace()->setOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    void cleanup() { Workspace::sharedWorkspace()->setOpener({}); }

    void navigationPolicy_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("linkClick");
        QTest::addColumn<bool>("onlyClicks");
        QTest::addColumn<bool>("allowed");
        // Kept as encoded text so that the next row can append a fragment to it and still form the
        // same page's address.
        const QString local = resourceURL(kHelp).toString(QUrl::FullyEncoded);
        QTest::newRow("the local page") << local << true << false << true;
        QTest::newRow("an anchor in it") << local + "#settings" << true << false << true;
        // The address lies below the remote one, so it counts as the remote page. The identifier
        // written out here has to equal the bundle identifier that replaces the placeholder in
        // navigationPolicy().
        QTest::newRow("the remote page") << "http://127.0.0.1:9/help/io.ashvault.Ashvault/x" << true << false << true;
        QTest::newRow("blank") << "about:blank" << false << false << true;
        // Being a file in the same resources folder is not enough: only the help page itself is
        // let in.
        QTest::newRow("another local file") << resourceURL("Info.plist").toString() << true << false << false;
        QTest::newRow("outside, clicked") << "http://127.0.0.1:9/elsewhere" << true << false << false;
        QTest::newRow("outside, scripted") << "http://127.0.0.1:9/elsewhere" << false << false << false;
        // The last two rows show the switch turning the outcome round for scripted navigation
        // alone: the scripted one is now allowed inside, while the clicked one is still refused.
        QTest::newRow("outside, scripted, only clicks out") << "http://127.0.0.1:9/elsewhere" << false << true << true;
        QTest::newRow("outside, clicked, only clicks out") << "http://127.0.0.1:9/elsewhere" << true << true << false;
    }

    void navigationPolicy()
    {
        QFETCH(QString, target);
        QFETCH(bool, linkClick);
        QFETCH(bool, onlyClicks);
        QFETCH(bool, allowed);
        // The view is not shown and the policy is asked directly, so no server has to answer at
        // these addresses.
        KTWKWebView view;
        view.setLocalHTMLName(kHelp);
        view.setRemoteHTMLURL(QStringLiteral("http://127.0.0.1:9/help/$(CFBundleIdentifier)/"));
        view.setOpenOnlyClicksInBrowser(onlyClicks);
        QCOMPARE(view.remoteAddress(),
                 QStringLiteral("http://127.0.0.1:9/help/%1/").arg(Bundle::mainBundle().bundleIdentifier()));
        QCOMPARE(view.allowsNavigation(QUrl(target), linkClick), allowed);
    }

    // The local page loads on the first showing; a second showing loads nothing.
    void loadsOnceOnFirstShowing()
    {
        KTWKWebView view;
        view.setLocalHTMLName(kHelp);
        // Both spies exist before show(), so the signals of the first load cannot be missed.
        QSignalSpy started(&view, &QWebEngineView::loadStarted);
        QSignalSpy finished(&view, &QWebEngineView::loadFinished);
        view.resize(600, 400);
        QVERIFY(!view.didFinishInitialNavigation());
        view.show();
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(view.didFinishInitialNavigation());
        QCOMPARE(view.url(), resourceURL(kHelp));
        QCOMPARE(view.title(), QStringLiteral("Ashvault Help"));

        view.hide();
        view.show();
        // The script's round trip gives a load caused by the second showing time to begin. Without
        // it the count of starts below could be read too early and pass wrongly.
        QCOMPARE(evaluate(view, QStringLiteral("document.title")).toString(), QStringLiteral("Ashvault Help"));
        QCOMPARE(started.size(), 1);
    }

    // A click on a link outside goes to the browser and the view stays on its page.
    void linkOutsideGoesToTheBrowser()
    {
        LoopbackServer server;
        KTWKWebView view;
        view.setLocalHTMLName(kHelp);
        QSignalSpy finished(&view, &QWebEngineView::loadFinished);
        view.resize(600, 400);
        view.show();
        QVERIFY(finished.wait(30000));

        // A server that is really listening, so that a request slipping through would be seen as a
        // connection.
        const QUrl outside = server.url(QStringLiteral("/elsewhere"));
        evaluate(view, clickScript(outside));
        QTRY_COMPARE_WITH_TIMEOUT(m_opened, QList<QUrl>{outside}, 20000);
        QCOMPARE(view.url(), resourceURL(kHelp));
        // No connection at all means the navigation was refused before anything was sent, not
        // stopped halfway.
        QCOMPARE(server.connections(), 0);
    }

    // With only clicks going out, a form sent elsewhere loads inside the view while a
    // click still goes to the browser.
    void onlyClicksGoToTheBrowser()
    {
        LoopbackServer server;
        server.setResponse("online");
        KTWKWebView view;
        // With no local page set, the remote one is the first to load, and the single wait below
        // is enough.
        view.setRemoteHTMLURL(server.url(QStringLiteral("/help")).toString());
        view.setOpenOnlyClicksInBrowser(true);
        QSignalSpy finished(&view, &QWebEngineView::loadFinished);
        view.resize(600, 400);
        view.show();
        QVERIFY(finished.wait(30000));
        QCOMPARE(view.url().path(), QStringLiteral("/help"));

        const QUrl outside = server.url(QStringLiteral("/elsewhere"));
        evaluate(view, clickScript(outside));
        QTRY_COMPARE_WITH_TIMEOUT(m_opened, QList<QUrl>{outside}, 20000);
        QCOMPARE(view.url().path(), QStringLiteral("/help"));

        // Submitting a form from a script is not a link click, so this navigation should stay in
        // the view although its address is as foreign as the one clicked before.
        evaluate(view, QStringLiteral("var f = document.createElement('form'); f.method = 'get'; f.action = '%1';"
                                      "document.body.appendChild(f); f.submit(); true")
                           .arg(server.url(QStringLiteral("/form")).toString()));
        QTRY_COMPARE_WITH_TIMEOUT(view.url().path(), QStringLiteral("/form"), 20000);
        // A GET form without fields still adds an empty query, hence the question mark in the
        // request; url().path() above leaves the query out.
        QVERIFY(std::any_of(server.requests().cbegin(), server.requests().cend(),
                            [](const LoopbackServer::Request &request) { return request.target == "/form?"; }));
        // Still only the earlier click: the form did not also go to the browser.
        QCOMPARE(m_opened.size(), 1);
    }

    void zoomScript_data()
    {
        QTest::addColumn<QVariant>("factor");
        QTest::addColumn<QStringList>("scripts");
        // An invalid variant means no zoom was set, which is different from a zoom of 1.0, though
        // neither runs a script.
        QTest::newRow("none") << QVariant() << QStringList();
        QTest::newRow("one") << QVariant(1.0) << QStringList();
        // The difference of 0.00005 is treated as no zoom. Factors that do count are written with
        // four decimals, so 1.5 becomes "1.5000".
        QTest::newRow("1.00005 is one") << QVariant(1.00005) << QStringList();
        QTest::newRow("1.5") << QVariant(1.5)
                             << QStringList{QStringLiteral("document.documentElement.style.zoom = \"1.5000\"")};
        QTest::newRow("0.75") << QVariant(0.75)
                              << QStringList{QStringLiteral("document.documentElement.style.zoom = \"0.7500\"")};
    }

    // The zoom is applied once, after the first page, and only when it is not one.
    void zoomScript()
    {
        QFETCH(QVariant, factor);
        QFETCH(QStringList, scripts);
        KTWKWebView view;
        view.setLocalHTMLName(kHelp);
        view.setDocumentZoom(factor);
        QStringList run;
        // Records each script the view reports, so the comparisons below check both the text and
        // the number of scripts.
        connect(&view, &KTWKWebView::scriptRun, this, [&](const QString &script) { run << script; });
        QSignalSpy finished(&view, &QWebEngineView::loadFinished);
        view.resize(600, 400);
        view.show();
        QVERIFY(finished.wait(30000));
        // Compared without a further wait, so the view has to report its zoom script by the time
        // the load's end has been handled.
        QCOMPARE(run, scripts);
        // The page gives the number back without trailing zeros: "1.5000" reads as "1.5", which is
        // also what QString::number makes of 1.5.
        if (!scripts.isEmpty())
            QCOMPARE(evaluate(view, QStringLiteral("document.documentElement.style.zoom")).toString(),
                     QString::number(factor.toDouble()));
        // Applied once: a second page gets none.
        QVERIFY(!view.documentZoom().isValid());
        // The zoom is cleared by now in each row, even where no script was needed, so the reload
        // must leave the recorded list as it was.
        view.page()->triggerAction(QWebEnginePage::Reload);
        QVERIFY(finished.wait(30000));
        QCOMPARE(run, scripts);
    }

    // Without a remote page the view scrolls to the anchor after loading, and to a later
    // one at once; with a remote page it does not.
    void anchor()
    {
        KTWKWebView view;
        view.setLocalHTMLName(kHelp);
        view.setScrollToAnchor(QStringLiteral("troubleshooting"));
        QSignalSpy scripts(&view, &KTWKWebView::scriptRun);
        // The low height makes the page taller than the view; without room to scroll, the offset
        // would stay at 0.
        view.resize(600, 300);
        view.show();
        QVERIFY(scripts.wait(30000));
        QCOMPARE(scripts.first().first().toString(),
                 QStringLiteral("document.getElementById('troubleshooting').scrollIntoView(true);"));
        // Retried because the script runs in the renderer and the new offset may show only some
        // time after scriptRun was emitted.
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(view, QStringLiteral("window.scrollY")).toDouble() > 0, 20000);

        const double troubleshooting = evaluate(view, QStringLiteral("window.scrollY")).toDouble();
        view.setScrollToAnchor(QStringLiteral("restoring"));
        // The page is already loaded, so the second script must be reported within the call
        // itself, with no wait in between.
        QCOMPARE(scripts.size(), 2);
        // The second anchor stands higher on the page than the first, so a smaller offset proves
        // that the view moved again.
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(view, QStringLiteral("window.scrollY")).toDouble() < troubleshooting, 20000);
        // An id is data, never code.
        view.setScrollToAnchor(QStringLiteral("x'); document.title = ('y"));
        QCOMPARE(evaluate(view, QStringLiteral("document.title")).toString(), QStringLiteral("Ashvault Help"));
    }

    // The remote page is asked for only once the local one has finished, with the
    // placeholder filled in; no anchor is scrolled to then.
    void remoteAfterLocal_data()
    {
        // In the last two rows there is no local load to wait for: the name is either null or
        // leads to no bundled file.
        QTest::addColumn<QString>("local");
        QTest::newRow("bundled page first") << kHelp;
        QTest::newRow("no local page") << QString();
        QTest::newRow("local page missing") << QStringLiteral("help/none.html");
    }

    void remoteAfterLocal()
    {
        QFETCH(QString, local);
        LoopbackServer server;
        server.setResponse("online");
        KTWKWebView view;
        view.setLocalHTMLName(local);
        view.setRemoteHTMLURL(server.url(QStringLiteral("/help")).toString() +
                              QStringLiteral("?$(CFBundleIdentifier)"));
        view.setScrollToAnchor(QStringLiteral("settings"));
        QSignalSpy scripts(&view, &KTWKWebView::scriptRun);
        QStringList events;
        connect(&view, &QWebEngineView::loadFinished, this,
                [&](bool ok) { events << QStringLiteral("finished %1 %2").arg(view.url().scheme()).arg(ok); });
        connect(&view, &QWebEngineView::loadStarted, this,
                [&] { events << QStringLiteral("started %1").arg(view.didFinishInitialNavigation()); });
        view.resize(600, 400);
        view.show();
        // The page's own requests only: the engine may ask for a favicon beside it.
        const auto pageRequests = [&server] {
            QList<QByteArray> targets;
            for (const auto &request : server.requests())
                if (request.target != "/favicon.ico")
                    targets << request.target;
            return targets;
        };
        QTRY_COMPARE_WITH_TIMEOUT(pageRequests().size(), 1, 30000);
        QCOMPARE(pageRequests().value(0), "/help?" + Bundle::mainBundle().bundleIdentifier().toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(view, QStringLiteral("document.body.innerText")).toString(),
                                  QStringLiteral("online"), 20000);
        // Every load started after the first one finished, or with nothing to wait for.
        if (!local.isNull() && resourceURL(local).isValid()) {
            QCOMPARE(events.value(0), QStringLiteral("started 0"));
            QCOMPARE(events.value(1), QStringLiteral("finished file 1"));
        }
        QCOMPARE(events.filter(QStringLiteral("started 0")).size(), local == kHelp ? 1 : 0);
        QCOMPARE(scripts.size(), 0);
    }

    // While the view may not scroll, the wheel goes to the enclosing widget; otherwise
    // the view keeps it.
    void wheel_data()
    {
        QTest::addColumn<bool>("disableScrolling");
        QTest::addColumn<int>("toParent");
        QTest::newRow("scrolls itself") << false << 0;
        QTest::newRow("scrolling disabled") << true << 1;
    }

    void wheel()
    {
        QFETCH(bool, disableScrolling);
        QFETCH(int, toParent);
        WheelCounter parent;
        parent.resize(600, 400);
        auto *view = new KTWKWebView(&parent);
        view->setLocalHTMLName(kHelp);
        view->setDisableScrolling(disableScrolling);
        view->resize(600, 400);
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        parent.show();
        QVERIFY(finished.wait(30000));
        QWidget *surface = view->focusProxy();
        QVERIFY(surface);
        const QPointF inside(100, 100);
        QWheelEvent event(inside, surface->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface, &event);
        QCOMPARE(parent.wheels, toParent);
    }
};

int main(int argc, char **argv)
{
    // Created before the application and therefore destroyed after it, as local objects go in
    // reverse order.
    TemporaryHome home;
    // Qt WebEngine needs shared OpenGL contexts, and the attribute takes effect only if set before
    // the application object is created.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestKTWKWebView test;
    // The result is 0 only when no test failed, so it serves directly as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ktwkwebview.moc"
