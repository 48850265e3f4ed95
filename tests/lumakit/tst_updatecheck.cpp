// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "loopbackserver.h"
#include "testmain.h"

#include <lumakit/core/infovalues.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/updatecheck.h>
#include <lumakit/widgets/alert.h>
#include <platform/workspace.h>

#include <QTemporaryDir>
#include <QTimer>

using UpdateCheck::Outcome;

// Tests the update check from the comparison of two build numbers up to the alert that reports the
// result. A feed comes from a temporary file or a loopback server, its address goes into the info
// values, and checkForUpdates() then reads it. The answer arrives later through the event loop, so
// the tests wait for the recorded alert. Info values, opener and prepared answers must be in place
// before the check starts.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before any data function. That order matters, since the feed rows already
    // read the app's version and build number through lw.
    void initTestCase()
    {
        if (!lw)
            new Lumakit;
    }

    void comparesBuilds_data()
    {
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<int>("running");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("newer") << std::optional<QString>("13") << 12 << Outcome::Available;
        QTest::newRow("equal") << std::optional<QString>("12") << 12 << Outcome::UpToDate;
        // Compared as text, "9" would sort after "12" and look newer; the row holds only if the
        // builds are compared as numbers.
        QTest::newRow("older") << std::optional<QString>("9") << 12 << Outcome::UpToDate;
        // An empty build counts as 0 and is a valid answer, unlike the missing build below, which
        // is a failure.
        QTest::newRow("empty is build 0") << std::optional<QString>("") << 0 << Outcome::UpToDate;
        // Number parsers commonly accept a leading sign or blank, but here either of them makes
        // the build unreadable, although 13 would be newer than 12.
        QTest::newRow("leading sign") << std::optional<QString>("+13") << 12 << Outcome::Failed;
        QTest::newRow("leading blank") << std::optional<QString>(" 13") << 12 << Outcome::Failed;
        QTest::newRow("missing") << std::optional<QString>() << 12 << Outcome::Failed;
        // The value is above 2147483647, the largest 32-bit int. It must still count as newer
        // instead of wrapping round or failing.
        QTest::newRow("beyond 32 bits") << std::optional<QString>("99999999999") << 12 << Outcome::Available;
    }

    void comparesBuilds()
    {
        QFETCH(std::optional<QString>, build);
        QFETCH(int, running);
        QFETCH(Outcome, outcome);
        QCOMPARE(UpdateCheck::compare(build, running), outcome);
    }

    void reportsEachOutcomeFromAFeed_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // The second item has the higher build but no short version. The expected text names '9.9
        // (999)', so the first enclosure is the one used, not the highest. The row also needs the
        // app's own build number to be below 999.
        const QByteArray newer = "<item><enclosure sparkle:version=\"999\" sparkle:shortVersionString=\"9.9\"/></item>"
                                 "<item><enclosure sparkle:version=\"1000\"/></item>";
        QTest::newRow("available")
            << newer << "Update Available"
            << QString(
                   "An Update is available! You have version '%1 (%2)' but the newest version is '9.9 (999)'. "
                   "Please use our 'Patchwell' to update to the newest version - it can also update your other apps!")
                   .arg(lw->appVersionString())
                   .arg(lw->appBuildNumber());
        // The feed is built from the running build number, so the row stays equal when the app's
        // number changes.
        QTest::newRow("up to date") << QByteArray("<enclosure sparkle:version=\"") +
                                           QByteArray::number(lw->appBuildNumber()) + "\"/>"
                                    << "No Update Available"
                                    << "This app is fully up-to-date.";
        QTest::newRow("no build") << QByteArray("<rss/>") << "Update Check Failed"
                                  << "The update-check failed - please check your internet connection and try again.";
        // The byte 0xFF can't occur in UTF-8, so the feed is undecodable and ends in the same
        // alert as a feed without a build.
        QTest::newRow("not UTF-8") << QByteArray("sparkle:version=\"\xff\"") << "Update Check Failed"
                                   << "The update-check failed - please check your internet connection and try again.";
    }

    void reportsEachOutcomeFromAFeed()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath("appcast.xml"), feed));
        InfoValuesForTesting info;
        info.set(kFeedURLKey, QUrl::fromLocalFile(folder.filePath("appcast.xml")).toString());
        info.set(kPatchwellHomepageKey, "https://updater.example/");
        QList<QUrl> opened;
        Workspace::sharedWorkspace()->setOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        AlertAnswersForTesting answers({""});
        checkForUpdates();
        // checkForUpdates() returns before the result is known; this keeps the event loop running
        // until the alert has been asked, for 30 seconds at most.
        QTRY_COMPARE_WITH_TIMEOUT(answers.asked().size(), 1, 30000);
        // The opener refers to the local list, so it is removed before the comparisons, which
        // leave the function at once when they fail.
        Workspace::sharedWorkspace()->setOpener({});
        QCOMPARE(answers.asked().first().title, title);
        QCOMPARE(answers.asked().first().message, message);
        // The first button of the offer opens the updater's page; the others open nothing.
        QCOMPARE(opened, title == "Update Available" ? QList<QUrl>{QUrl("https://updater.example/")} : QList<QUrl>());
    }

    void noFeedAddressIsNotOffered()
    {
        QVERIFY(!updateCheckAvailable());
        // Asked anyway, it says what is missing instead of blaming the connection.
        AlertAnswersForTesting answers({""});
        checkForUpdates();
        // No waiting here: without an address nothing has to be fetched, and the alert must have
        // been asked by the time the call returns.
        QCOMPARE(answers.asked().size(), 1);
        QCOMPARE(answers.asked().first().title, QString("Update Check Failed"));
        QCOMPARE(answers.asked().first().message,
                 QString("This copy of %1 has no address to check for updates.").arg(lw->appName()));
    }

    void slowFeedLeavesTheWindowResponsive()
    {
        LoopbackServer server;
        server.setResponse("<enclosure sparkle:version=\"1\"/>", 10000);
        InfoValuesForTesting info;
        info.set(kFeedURLKey, server.url("/appcast.xml").toString());
        QVERIFY(updateCheckAvailable());
        int ticks = 0;
        QTimer clock;
        connect(&clock, &QTimer::timeout, this, [&ticks] { ++ticks; });
        // The timer can only fire while the event loop runs. Over the ten seconds of delay it
        // could tick about 500 times, so the more than 10 ticks asked for below leave ample room
        // on a slow machine.
        clock.start(20);
        // Two answers are ready although one alert is expected, so a second check would show up in
        // the counts below.
        AlertAnswersForTesting answers({"", ""});
        checkForUpdates();
        checkForUpdates(); // while one runs, asking again adds no second check
        // Back at once: the answer is still ten seconds away.
        QCOMPARE(answers.asked().size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(answers.asked().size(), 1, 60000);
        QCOMPARE(answers.asked().first().title, QString("No Update Available"));
        QVERIFY2(ticks > 10, qPrintable(QString::number(ticks))); // the event loop kept turning
        // Both calls together made a single request, so the second one was dropped before it
        // reached the network.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().target, QByteArray("/appcast.xml"));
    }
};

ASHVAULT_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
