// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "loopbackserver.h"
#include "testmain.h"

#include <lumakit/foundation/urls.h>
#include <lumakit/network/http.h>

#include <QTemporaryDir>
#include <QThread>

// Tests URL building, percent-encoding and the download functions. The network tests start their
// own LoopbackServer, tell it what to answer and after what delay, make the request, and then read
// from the server what arrived. That shows both sides of a call: the value the caller gets and the
// method, target, headers and body that were sent. Failures and time-outs come back as nullopt.
// The waits poll with a generous limit, since answers and closed connections arrive later on.
class TestHttp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsURLs_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // The plus sign must become %2B because servers commonly read a bare one in a query as a
        // blank. The signs = and & stay, as they separate the fields.
        QTest::newRow("plus and blank") << "a=1+2&b=c d"
                                        << "https://h/p?a=1%2B2&b=c%20d";
        // The query is taken as plain text, so its percent sign is encoded too and %41 does not
        // turn into "A". Callers must not encode it beforehand.
        QTest::newRow("encoded twice") << "x=%41"
                                       << "https://h/p?x=%2541";
        QTest::newRow("no query") << QString() << "https://h/p";
        // Left as it is, the # would begin the fragment and cut the query short.
        QTest::newRow("non-ASCII") << "n=\u00e9#"
                                   << "https://h/p?n=%C3%A9%23";
    }

    void buildsURLs()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        // The fully encoded form is asked for because QUrl's default form may show sequences such
        // as %20 decoded.
        QCOMPARE(URLWithHost("h", "/p", query).toString(QUrl::FullyEncoded), expected);
    }

    void encodesTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escapedText");
        QTest::addColumn<QString>("encodedText");
        // The two functions differ in what they leave alone: escaped() encodes the accent and
        // keeps query punctuation, encoded() does the reverse. Both encode blanks and percent
        // signs, which lets unescaped() undo either.
        QTest::newRow("blank and accent") << "caf\u00e9 x"
                                          << "caf%C3%A9%20x"
                                          << "caf\u00e9%20x";
        QTest::newRow("query punctuation") << "a=b&c?d/e+f"
                                           << "a=b&c?d/e+f"
                                           << "a%3Db%26c%3Fd%2Fe%2Bf";
        QTest::newRow("percent") << "50%"
                                 << "50%25"
                                 << "50%25";
    }

    void encodesTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, escapedText);
        QFETCH(QString, encodedText);
        QCOMPARE(escaped(text), escapedText);
        QCOMPARE(encoded(text), encodedText);
        QCOMPARE(unescaped(escapedText), std::optional<QString>(text));
        QCOMPARE(unescaped(encodedText), std::optional<QString>(text));
    }

    void refusesBadPercentSequences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("cut short") << "a%4";
        QTest::newRow("not hexadecimal") << "%zz";
        // C3 opens a two-byte UTF-8 character whose second byte is missing. The digits are valid,
        // but the bytes are not text.
        QTest::newRow("not UTF-8") << "%C3";
    }

    void refusesBadPercentSequences()
    {
        QFETCH(QString, text);
        QCOMPARE(unescaped(text), std::nullopt);
    }

    void postsTheQueryAsTheBody_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("query") << "x=1&y=a b" << QByteArray("x=1&y=a%20b");
        QTest::newRow("no query") << QString() << QByteArray();
    }

    void postsTheQueryAsTheBody()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        LoopbackServer server;
        server.setResponse("thanks");
        // The query goes in as part of the URL, and the checks below expect it in the body
        // instead, leaving the bare path as the target.
        const QUrl url = URLWithHost("127.0.0.1", "/p", query, {}, {}, {}, "http", server.port());
        QCOMPARE(performBlockingPOST(url, 30), std::optional<QByteArray>("thanks"));
        // If no request arrived, value() returns an empty Request, and the comparisons fail
        // instead of reading past the end.
        const LoopbackServer::Request request = server.requests().value(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/p"));
        QCOMPARE(request.body, body);
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    }

    void callbacksNeverRunOnTheMainThread()
    {
        LoopbackServer server;
        server.setResponse("body");
        // Both are atomic because the callback writes them on another thread while the test polls.
        std::atomic<QThread *> thread = nullptr;
        std::atomic<bool> done = false;
        performGET(server.url("/g"), [&](const std::optional<QByteArray> &result) {
            thread = QThread::currentThread();
            // Set last, so that thread is already filled in once the wait sees done. A failed
            // request or another body leaves it false, and the wait runs out.
            done = result == QByteArray("body");
        });
        // The wait keeps the main event loop running, so a callback wrongly delivered there would
        // still run and be caught by the next check.
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 30000);
        QVERIFY(thread.load() != QCoreApplication::instance()->thread());
    }

    void blockingCallGivesUpAtItsLimit()
    {
        // Called on the main thread, as the window would: back after the limit, before the answer.
        LoopbackServer server;
        server.setResponse("late", 3000);
        QCOMPARE(performBlockingGET(server.url("/slow"), 1.0), std::nullopt);
        // The server delays for 3000 ms and the limit is 1 second, so a count of zero shows that
        // the call did not wait for the answer.
        QCOMPARE(server.answered(), 0);
        // The late answer arrives and is dropped without effect.
        QTRY_COMPARE_WITH_TIMEOUT(server.answered(), 1, 30000);
    }

    void downloadThatIsNeverAnsweredEnds_data()
    {
        QTest::addColumn<bool>("uncached");
        QTest::newRow("shared session") << false;
        QTest::newRow("uncached session") << true;
    }

    void downloadThatIsNeverAnsweredEnds()
    {
        QFETCH(bool, uncached);
        LoopbackServer server;
        // Ten minutes is far beyond the 30-second wait below, so the server's answer cannot be
        // what ends the connection.
        server.setResponse("far too late", 600000);
        // A request of the caller's own, without any time-out of its own.
        QCOMPARE(downloadWithTimeout(QNetworkRequest(server.url("/never")), 0.5, uncached), std::nullopt);
        // The request gives up with the caller, closing its connection (and freeing its session).
        QTRY_COMPARE_WITH_TIMEOUT(server.closed(), 1, 30000);
        QCOMPARE(server.answered(), 0);
    }

    void uncachedDownloadCarriesAuthentication()
    {
        LoopbackServer server;
        server.setResponse("fresh");
        // The new variable already hides the function of the same name within its own initializer,
        // so the colons are required.
        QNetworkRequest request = ::request(server.url("/d"));
        addBasicAuthentication(request, "anna", "");
        QCOMPARE(download(request), std::optional<QByteArray>("fresh"));
        const LoopbackServer::Request received = server.requests().value(0);
        // An empty password still leaves the colon after the name, and the encoded value must
        // include it.
        QCOMPARE(received.headers.value("authorization"), "Basic " + QByteArray("anna:").toBase64());
        // The test does not set this header itself; it has to come from the functions called
        // above.
        QCOMPARE(received.headers.value("cache-control"), QByteArray("no-cache"));
    }

    void curlFormPrintsTheBody()
    {
        // Skipped rather than failed, since the program may be absent on the machine.
        if (!QFile::exists("/usr/bin/curl"))
            QSKIP("needs /usr/bin/curl (Debian package curl)");
        LoopbackServer server;
        server.setResponse("from curl");
        QCOMPARE(downloadWithCurl(server.url("/c").toString()), std::optional<QString>("from curl"));
        QCOMPARE(server.requests().value(0).target, QByteArray("/c"));
    }

    void downloadsFilesAndRefusesNonURLs()
    {
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath("feed.xml"), "<feed/>"));
        QCOMPARE(download(QUrl::fromLocalFile(folder.filePath("feed.xml")).toString()),
                 std::optional<QByteArray>("<feed/>"));
        // A missing file is reported like a failed request, with nullopt, not with empty bytes.
        QCOMPARE(download(QUrl::fromLocalFile(folder.filePath("missing.xml"))), std::nullopt);
        LoopbackServer server;
        // Neither a text that is no URL nor a null one may lead to a connection.
        QCOMPARE(download(QString("not a url")), std::nullopt);
        QCOMPARE(download(QString()), std::nullopt);
        QCOMPARE(server.connections(), 0);
    }
};

ASHVAULT_TEST_MAIN(TestHttp)
#include "tst_http.moc"
