// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rich-text view: its local document from the resources folder, loaded on the
// first showing only, and the remote HTML page that replaces it when one arrives.
// Remote pages come from a server on 127.0.0.1 or from a closed loopback port.
#include "logring.h"
#include "loopbackserver.h"
#include "testmain.h"

#include <lumakit/views/rtfview.h>
#include <platform/bundle.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>

namespace {
// Holds a font table and a bold word, so the plain text "Local help text." comes out only if the
// file is read as RTF and not shown as it stands.
const QByteArray kLocalDocument = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 Local \\b help\\b0  text.}";

// A loopback address where nothing listens.
QString closedLoopbackURL()
{
    // The system picks a free port when none is named. The port is read before the close, since a
    // server that isn't listening reports 0; afterwards a connection to it is refused. An empty
    // result means that listening failed, and the caller checks for it.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return {};
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1/page.html").arg(port);
}
} // namespace

class TestRTFView : public QObject
{
    Q_OBJECT
private:
    QString m_name;
    QString m_path;

private Q_SLOTS:
    void initTestCase()
    {
        // The process number keeps test runs going on side by side from overwriting or removing
        // each other's file in the shared resources folder.
        m_name = QStringLiteral("tst_rtfview-%1.rtf").arg(QCoreApplication::applicationPid());
        m_path = Bundle::mainBundle().resourcePath() + "/" + m_name;
        QFile file(m_path);
        // A failure here ends the whole test run, as the later tests need the document. The file
        // is flushed and closed when it goes out of scope, before the first of them starts.
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(m_path));
        file.write(kLocalDocument);
    }
    void cleanupTestCase() { QFile::remove(m_path); }

    void showsTheLocalDocumentWhenFirstShown()
    {
        KTRTFView view;
        view.setLocalRTFName(m_name);
        // Setting the name alone loads nothing.
        QVERIFY(view.toPlainText().isEmpty());
        view.show();
        // Compared right after show(), with no event loop in between: the local document is loaded
        // during the call.
        QCOMPARE(view.toPlainText(), QStringLiteral("Local help text."));
        QVERIFY(view.isReadOnly());
    }

    void loadsOnlyOnce()
    {
        KTRTFView view;
        view.setLocalRTFName(m_name);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A marker in place of the document: any second loading would overwrite it. Hiding,
        // showing, viewWillDraw() and repaint() below are the occasions on which that might
        // happen.
        view.setPlainText(QStringLiteral("changed since"));
        view.hide();
        view.show();
        view.viewWillDraw();
        view.repaint();
        QCOMPARE(view.toPlainText(), QStringLiteral("changed since"));
    }

    void aMissingNameIsLoggedOnce()
    {
        // Set before the view exists, so that lines logged by earlier tests are not counted.
        LogRingMark mark(LogError);
        KTRTFView view;
        view.show();
        view.hide();
        view.show();
        view.viewWillDraw();
        // One line for two showings and a direct viewWillDraw(): the first attempt counts as the
        // only one, even though it had no name to load.
        QCOMPARE(mark.lines(), QStringList{"Error: localRTFName not set on KTRTFView"});
        QVERIFY(view.toPlainText().isEmpty());
    }

    void anUnreadableResourceLeavesTheViewEmpty()
    {
        LogRingMark mark(LogError);
        KTRTFView view;
        view.setLocalRTFName(QStringLiteral("no-such-document.rtf"));
        view.show();
        QVERIFY(view.toPlainText().isEmpty());
        // Unlike a name that was never set, a document that can't be read is not logged as an
        // error.
        QVERIFY(mark.lines().isEmpty());
    }

    void anUnreachablePageKeepsTheLocalDocument()
    {
        const QString unreachable = closedLoopbackURL();
        QVERIFY(!unreachable.isEmpty());
        KTRTFView view;
        view.setLocalRTFName(m_name);
        view.setRemoteHTMLURL(unreachable);
        // Connected before show(), which starts the fetch; a signal sent before the spy exists
        // would be missed.
        QSignalSpy finished(&view, &KTRTFView::remoteLoadFinished);
        view.show();
        // The time is a limit and not a pause: the wait returns as soon as the signal comes.
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(view.toPlainText(), QStringLiteral("Local help text."));
    }

    void theRemotePage_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("text");
        QTest::newRow("a page with text replaces the document")
            << QByteArray("<html><head><title>T</title></head><body><p>Remote <b>page</b></p></body></html>") << true
            << "Remote page";
        // The byte 0xE9 alone is not valid UTF-8, so é appears only if the character set named in
        // the page is used.
        QTest::newRow("a page in Latin-1 by its meta tag")
            << QByteArray("<html><head><meta charset=\"iso-8859-1\"></head><body>caf\xe9</body></html>") << true
            << "caf\u00e9";
        // The paragraph holds only a space. Such a page counts as not replaced, and the signal
        // carries false just as for a failed fetch.
        QTest::newRow("a page without text leaves the document")
            << QByteArray("<html><body> <p> </p></body></html>") << false << "Local help text.";
        QTest::newRow("an empty answer leaves the document") << QByteArray() << false << "Local help text.";
    }

    void theRemotePage()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, replaced);
        QFETCH(QString, text);
        LoopbackServer server;
        server.setResponse(page);
        KTRTFView view;
        view.setLocalRTFName(m_name);
        view.setRemoteHTMLURL(server.url(QStringLiteral("/help.html")).toString());
        QSignalSpy finished(&view, &KTRTFView::remoteLoadFinished);
        view.show();
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), replaced);
        QCOMPARE(view.toPlainText(), text);
        // One showing makes one request, whether or not the answer is used.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().target, QByteArray("/help.html"));
    }

    void noPageIsFetchedWithoutALocalDocument()
    {
        LoopbackServer server;
        server.setResponse("<p>Remote</p>");
        {
            // Has an address but no local name, and without the local document the fetch must not
            // start.
            KTRTFView view;
            view.setRemoteHTMLURL(server.url().toString());
            view.show();
        }
        // A view that does fetch, shown after, is answered; the first was never asked.
        KTRTFView witness;
        witness.setLocalRTFName(m_name);
        witness.setRemoteHTMLURL(server.url(QStringLiteral("/witness")).toString());
        QSignalSpy finished(&witness, &KTRTFView::remoteLoadFinished);
        witness.show();
        QVERIFY(finished.wait(30000));
        // A request from the first view would be counted here as well, so the single entry for
        // /witness rules it out without waiting for something not to happen.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().target, QByteArray("/witness"));
    }

    void aViewGoneBeforeItsPageArrivesIsNotTouched()
    {
        LoopbackServer server;
        // The 300 milliseconds leave time to delete the view while its answer is still under way.
        server.setResponse("<p>late page</p>", 300); // the server answers late
        auto *view = new KTRTFView;
        view->setLocalRTFName(m_name);
        view->setRemoteHTMLURL(server.url().toString());
        view->show();
        delete view;
        // Waits until the answer was sent, so the fetch ends with its view already gone. The count
        // stands at 1 because the witness has not asked yet.
        QTRY_COMPARE_WITH_TIMEOUT(server.answered(), 1, 30000);

        // The gone view's main-thread step was queued before this witness's can be.
        KTRTFView witness;
        witness.setLocalRTFName(m_name);
        witness.setRemoteHTMLURL(server.url().toString());
        QSignalSpy finished(&witness, &KTRTFView::remoteLoadFinished);
        witness.show();
        // The event loop runs here, and with it the step left over from the deleted view; a use of
        // that view would show before the witness finishes.
        QVERIFY(finished.wait(30000));
        QCOMPARE(witness.toPlainText(), QStringLiteral("late page"));
    }
};

ASHVAULT_TEST_MAIN(TestRTFView)
#include "tst_rtfview.moc"
