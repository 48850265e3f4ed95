// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "loopbackserver.h"
#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/diagnostics/serverlogging.h>
#include <lumakit/network/networkserverlogging.h>
#include <platform/userdefaults.h>

#include <QMutex>

// Sends events through KTServerLogging and checks what reaches the server and which events are
// remembered as sent. Posts go either to a loopback HTTP server, where the request can be
// inspected, or to a replaced transport that counts calls and decides the answer. The transport,
// the online probe and the stored defaults outlive a single test, so tests that swap the transport
// install the real one again at their end. Results of log() are waited for with a timeout, whereas
// send() returns its result directly.
class TestServerLogging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The Lumakit object must exist before the tests run, because the expected request path is
        // built from lw->appName().
        if (!lw)
            new Lumakit;
        // The probe always says online, so results do not depend on the network of the machine
        // running the tests.
        KTServerLogging::setOnlineProbe([] { return true; });
        installServerLoggingTransport();
    }

    void bodyEncodesTheValueTwiceAndTheKindOnce_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("valueField");
        QTest::addColumn<QByteArray>("kindField");
        // The first pass turns the blank into %20, and the second turns that percent sign into
        // %25, giving a%2520b. The kind gets one pass and stays at %20.
        QTest::newRow("blanks") << "a b"
                                << "ping start" << QByteArray("a%2520b") << QByteArray("ping%20start");
        // A bare plus in a form body reads as a blank, so it has to be encoded: %2B after one
        // pass, %252B after two.
        QTest::newRow("plus") << "1+1"
                              << "x+y" << QByteArray("1%252B1") << QByteArray("x%2By");
        // Letters and hyphens need no encoding, so both passes leave them alone.
        QTest::newRow("plain ping") << "ping"
                                    << "ping-daily" << QByteArray("ping") << QByteArray("ping-daily");
    }

    void bodyEncodesTheValueTwiceAndTheKindOnce()
    {
        QFETCH(QString, value);
        QFETCH(QString, kind);
        QFETCH(QByteArray, valueField);
        QFETCH(QByteArray, kindField);
        LoopbackServer server;
        InfoValuesForTesting info;
        info.set(kReportServerKey, QString("http://127.0.0.1:%1").arg(server.port()));
        KTServerLogging::log(value, kind);
        // The post may still be under way when log() returns, so the test waits up to 30 seconds
        // for it.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 30000);
        const LoopbackServer::Request request = server.requests().first();
        // The token is computed from the value encoded once and the kind not encoded at all.
        // Replacing %25 with % undoes the second pass: a%2520b becomes a%20b.
        const qint32 token = KTServerLogging::token(QString::fromLatin1(valueField).replace("%25", "%"), kind);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, "/cgi-bin/" + lw->appName().toLower().toUtf8() + "/report.cgi");
        // The body is compared as a whole, so the order value, kind, token, udid is fixed along
        // with the contents.
        QCOMPARE(request.body, "value=" + valueField + "&kind=" + kindField + "&token=" + QByteArray::number(token) +
                                   "&udid=" + KTServerLogging::deviceIdentifier().toLatin1());
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    }

    void deviceIdentifierIsMadeOnceAndAgainWhenDeleted()
    {
        const QString first = KTServerLogging::deviceIdentifier();
        // A UUID without braces has 32 hex digits and 4 hyphens, 36 characters in all.
        QCOMPARE(first.size(), 36);
        QCOMPARE(first, first.toUpper());
        QCOMPARE(KTServerLogging::deviceIdentifier(), first);
        // The identifier is kept in the user defaults under this key. With the entry gone, the
        // next call has to make a new one.
        userDefaults->removeObject("KSLUDID");
        QVERIFY(KTServerLogging::deviceIdentifier() != first);
    }

    void tokenIsDeterministic()
    {
        QCOMPARE(KTServerLogging::token("a%20b", "k"), KTServerLogging::token("a%20b", "k"));
        // Only the kind differs here, so the token must depend on it and not on the value alone.
        QVERIFY(KTServerLogging::token("a%20b", "k") != KTServerLogging::token("a%20b", "l"));
    }

    void nothingGoesOutWithoutAServerOrOffline()
    {
        int posted = 0;
        // This transport only counts and reports success, so no request leaves the machine.
        KTServerLogging::setTransport([&posted](const QUrl &) {
            ++posted;
            return true;
        });
        KTServerLogging::send("ping", "ping-start"); // no server configured: the default
        QCOMPARE(posted, 0);
        QVERIFY(KTServerLogging::reportURL("ping", "ping-start").isEmpty());
        {
            InfoValuesForTesting info;
            info.set(kReportServerKey, "reports.invalid");
            KTServerLogging::send("ping", "ping-start");
            QCOMPARE(posted, 1);
            QCOMPARE(KTServerLogging::reportURL("ping", "ping-start").scheme(), QString("https"));
        }
        installServerLoggingTransport();
    }

    void onceEventsAreMarkedAndCleared()
    {
        LoopbackServer server;
        InfoValuesForTesting info;
        info.set(kReportServerKey, QString("http://127.0.0.1:%1").arg(server.port()));
        // The third argument is the token under which the event is remembered once it has been
        // sent.
        KTServerLogging::log("first", "launch", "first-launch");
        QTRY_VERIFY_WITH_TIMEOUT(KTServerLogging::logged("first-launch"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 30000);
        // Without a token the value's digest marks it.
        KTServerLogging::log("value", "kind", QString());
        // The mark is the integer 1 under "KSL_" plus the digest. An absent entry reads as 0,
        // which is what the check after clearing relies on.
        QTRY_COMPARE_WITH_TIMEOUT(defaultInt("KSL_f32b67c7e26342af42efabc674d441dca0a281c5"), 1, 30000);
        // Clearing must remove both kinds of mark, the one with a given token and the one with a
        // digest.
        KTServerLogging::clearOnceTokens();
        QVERIFY(!KTServerLogging::logged("first-launch"));
        QCOMPARE(defaultInt("KSL_f32b67c7e26342af42efabc674d441dca0a281c5"), 0);
    }

    void onceEventIsMarkedOnlyWhenTheServerTookIt()
    {
        InfoValuesForTesting info;
        info.set(kReportServerKey, "reports.invalid");
        // The transport may be called from a thread other than the test's, so the answers and the
        // counter are only touched under this lock.
        QMutex lock;
        QList<bool> answers{false, true}; // refused first, then taken
        int posted = 0;
        KTServerLogging::setTransport([&](const QUrl &) {
            QMutexLocker locker(&lock);
            ++posted;
            return answers.isEmpty() ? true : answers.takeFirst();
        });
        const auto count = [&] {
            QMutexLocker locker(&lock);
            return posted;
        };
        KTServerLogging::log("first", "launch", "refused-once");
        QTRY_COMPARE_WITH_TIMEOUT(count(), 1, 30000);
        QVERIFY(!KTServerLogging::logged("refused-once"));
        // Not marked, so the next time it goes out again, and now it stays sent.
        KTServerLogging::log("first", "launch", "refused-once");
        QTRY_VERIFY_WITH_TIMEOUT(KTServerLogging::logged("refused-once"), 30000);
        // One refused post and one accepted post make two; a third would mean the event went out
        // again after it was marked.
        QCOMPARE(count(), 2);
        installServerLoggingTransport();
        // No transport at all: nothing posted, nothing marked.
        KTServerLogging::setTransport({});
        // An empty function means there is no transport, and send() must report failure instead of
        // calling it.
        QVERIFY(!KTServerLogging::send("ping", "ping-start"));
        installServerLoggingTransport();
    }

    void onceEventsLoggedTogetherGoOutOnce()
    {
        LoopbackServer server;
        server.setResponse("ok", 500); // both are logged while the first is still being posted
        InfoValuesForTesting info;
        info.set(kReportServerKey, QString("http://127.0.0.1:%1").arg(server.port()));
        // Four copies share one token, so they must end in a single post even though none is
        // marked yet when they are logged.
        for (int copy = 0; copy < 4; ++copy)
            KTServerLogging::log("together", "launch", "together-once");
        QTRY_VERIFY_WITH_TIMEOUT(KTServerLogging::logged("together-once"), 30000);
        KTServerLogging::log("together", "launch", "together-once");
        // A repeat of a marked event leaves nothing to wait for, so a second event with its own
        // token follows it. Once that is marked, two answers are expected: one for "together" and
        // one for "after".
        KTServerLogging::log("after", "launch", "after-once");
        QTRY_VERIFY_WITH_TIMEOUT(KTServerLogging::logged("after-once"), 30000);
        QCOMPARE(server.answered(), 2);
    }

    void unansweredPostIsNotTaken()
    {
        quint16 closedPort = 0;
        {
            // The inner scope ends the server's life but keeps its port number, which gives an
            // address on this machine where nothing answers.
            LoopbackServer gone;
            closedPort = gone.port();
        }
        InfoValuesForTesting info;
        info.set(kReportServerKey, QString("http://127.0.0.1:%1").arg(closedPort));
        QVERIFY(!KTServerLogging::send("ping", "ping-start"));
    }
};

ASHVAULT_TEST_MAIN(TestServerLogging)
#include "tst_serverlogging.moc"
