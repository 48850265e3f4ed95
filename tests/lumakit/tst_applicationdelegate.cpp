// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logring.h"
#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/applicationdelegate.h>
#include <lumakit/desktop/ratingwindow.h>
#include <lumakit/foundation/filecontents.h>
#include <lumakit/services/interfacefiles.h>
#include <lumakit/widgets/alert.h>
#include <platform/userdefaults.h>
#include <platform/workspace.h>

#include <QDateTime>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>

// A delegate whose rating window the user sees (or, with canShow false, never sees).
class RatingDelegate final : public KTApplicationDelegate
{
public:
    explicit RatingDelegate(bool canShow = true) : m_canShow(canShow) {}
    // Counts only the requests that were displayed; one refused because m_canShow is false leaves
    // it at 0.
    int shown = 0;

protected:
    // Replaces the real window. The return value tells the base class whether the user saw the
    // request, and requestNotShownLeavesTheMarksAlone() relies on false leaving the asked marks
    // unset.
    bool showRatingWindow(const QString &) override
    {
        shown += m_canShow ? 1 : 0;
        return m_canShow;
    }

private:
    bool m_canShow;
};

// Tests usage counting, the rating request and the rating window. Counters and marks live in the
// shared user defaults, not in the delegate, so a second delegate in the same test carries on from
// the first one's counts, while init() wipes them between tests and between data rows.
class TestApplicationDelegate : public QObject
{
    Q_OBJECT

    static QString versionKey(const char *suffix)
    {
        // The key holds the application version, so a mark set under one version does not count
        // for the next. With version 1.2 and suffix "asked" the key is lumakit_1.2_asked.
        return QString("lumakit_%1_%2").arg(lw->appVersionString(), QString::fromLatin1(suffix));
    }

    // Adds usages one at a time, as separate calls, so that a test can stop just below or exactly
    // on a limit. The minimum for being rateable is 10 and the request threshold is 20.
    static void count(RatingDelegate &delegate, int times, bool allowNow = true, bool forceNow = false)
    {
        for (int i = 0; i < times; ++i)
            delegate.increaseUsagesBy(1, 10, 20, "You've now used [APPNAME] [USAGES_ASKREVIEW] times.", allowNow,
                                      forceNow);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The pointer is not stored here. The tests read lw afterwards, so they depend on the
        // constructor setting it.
        if (!lw)
            new Lumakit;
    }

    void init()
    {
        // An asked mark or date left by an earlier test would suppress the request in the next
        // one, and leftover usages would shift its thresholds.
        for (const QString &key : userDefaults->persistentDomain().keys())
            userDefaults->removeObject(key);
    }

    void countsWithoutAskingWhenNotAllowed()
    {
        RatingDelegate delegate;
        // 25 is past the threshold of 20, so only allowNow being false holds the request back.
        // Both the overall and the per-version counter must still advance.
        count(delegate, 25, false);
        QCOMPARE(defaultInt("lumakit_usages"), 25);
        QCOMPARE(defaultInt(versionKey("usages")), 25);
        QCOMPARE(defaultInt(versionKey("asked")), 0);
        QVERIFY(!defaultObject("lumakit_askdate").isValid());
        QVERIFY(delegate.lastRatingRequestText().isEmpty());
    }

    void asksOnceAtTheThresholdWithTheTextFilledIn()
    {
        RatingDelegate delegate;
        count(delegate, 19);
        QVERIFY(delegate.lastRatingRequestText().isEmpty());
        count(delegate, 1); // exactly the threshold
        QCOMPARE(delegate.lastRatingRequestText(), QString("You've now used %1 20 times.").arg(lw->appName()));
        QCOMPARE(defaultInt(versionKey("asked")), 1);
        QVERIFY(defaultObject("lumakit_askdate").toDateTime().isValid());

        // A new delegate is needed because the first one keeps its request text. Usages 21 to 25
        // are all past the threshold, yet the mark in the defaults keeps this one silent.
        RatingDelegate later;
        count(later, 5);
        QVERIFY(later.lastRatingRequestText().isEmpty()); // asked already in this version
    }

    void ninetyEightDaysBetweenRequests_data()
    {
        // The rows lie a day on either side of the limit, so the moments that pass between writing
        // the date and checking it cannot change the result, as they could with exactly 98 days.
        QTest::addColumn<qint64>("daysAgo");
        QTest::addColumn<bool>("asked");
        QTest::newRow("97 days ago") << qint64(97) << false;
        QTest::newRow("99 days ago") << qint64(99) << true;
    }

    void ninetyEightDaysBetweenRequests()
    {
        QFETCH(qint64, daysAgo);
        QFETCH(bool, asked);
        // Only the date is set and the mark for this version stays absent, so the waiting time
        // alone decides whether usage 20 asks.
        setDefaultObject("lumakit_askdate", QDateTime::currentDateTimeUtc().addDays(-daysAgo));
        RatingDelegate delegate;
        count(delegate, 20);
        QCOMPARE(!delegate.lastRatingRequestText().isEmpty(), asked);
    }

    void requestNotShownLeavesTheMarksAlone()
    {
        // Nothing was seen: the question stays due, and no 98-day wait starts.
        RatingDelegate hidden(false);
        count(hidden, 20);
        QVERIFY(hidden.lastRatingRequestText().isEmpty());
        QCOMPARE(defaultInt(versionKey("asked")), 0);
        QVERIFY(!defaultObject("lumakit_askdate").isValid());

        // The hidden delegate left the count at 20, so this single call makes it 21. It must still
        // ask, which shows that the threshold means "at least 20" and not "exactly 20".
        RatingDelegate seen;
        count(seen, 1);
        QCOMPARE(seen.shown, 1);
        QCOMPARE(defaultInt(versionKey("asked")), 1);
        QVERIFY(defaultObject("lumakit_askdate").toDateTime().isValid());
    }

    void forcedRequestLeavesTheMarksAlone()
    {
        // Two things would normally prevent a request here: the user's opt-out and a count of only
        // 1. Forcing overrides both, and must not use up the regular request.
        setDefaultInt("lumakit_dontaskagain", 1);
        RatingDelegate delegate;
        count(delegate, 1, true, true);
        QVERIFY(!delegate.lastRatingRequestText().isEmpty());
        QCOMPARE(defaultInt(versionKey("asked")), 0);
        QVERIFY(!defaultObject("lumakit_askdate").isValid());
    }

    void rateableAfterTheMinimum()
    {
        RatingDelegate delegate;
        // The minimum has to be exceeded, not just reached: 10 usages are not enough, 11 are.
        // Passing false for allowNow keeps requests out of the test.
        count(delegate, 10, false);
        QVERIFY(!delegate.isRateable());
        count(delegate, 1, false);
        QVERIFY(delegate.isRateable());
    }

    void openingAMissingLayoutLogsAndLeavesTheWindowEmpty()
    {
        KTApplicationDelegate delegate;
        QPointer<QWidget> window;
        delegate.openWindow(window, "NoSuchWindow");
        QVERIFY(!window);
        QVERIFY(loggedMessages(3).contains("Error: openWindow:nibName:(NoSuchWindow) failed 0"));

        QObject *seenOwner = nullptr;
        // The factory fills the same pointer that openWindow() receives, and does not show the
        // widget. Its being visible afterwards is therefore the work of openWindow().
        registerInterfaceFile("SmallWindow", [&](QObject *owner) -> QObject * {
            seenOwner = owner;
            window = new QWidget;
            return window.data();
        });
        delegate.openWindow(window, "SmallWindow");
        QVERIFY(window && window->isVisible());
        QCOMPARE(seenOwner, &delegate);
        // The widget has no parent, so the test must delete it.
        delete window;
    }

    // The framework's own rating window.
    void shownOnlyWithSomethingToOffer_data()
    {
        // Both a feedback address and a page to rate on are required; each row but the last lacks
        // at least one of them.
        QTest::addColumn<QString>("support");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("shown");
        QTest::newRow("nothing configured") << ""
                                            << "" << false;
        QTest::newRow("no page to rate on") << "help@example.org"
                                            << "" << false;
        QTest::newRow("feedback nowhere") << ""
                                          << "https://store.example/a" << false;
        QTest::newRow("both") << "help@example.org"
                              << "https://store.example/a" << true;
    }

    void shownOnlyWithSomethingToOffer()
    {
        QFETCH(QString, support);
        QFETCH(QString, page);
        QFETCH(bool, shown);
        InfoValuesForTesting info;
        info.set(kFeedbackEmailKey, support);
        info.set(kStoreProductPageKey, page);
        QCOMPARE(KTRatingWindowController::canOffer(), shown);
        KTApplicationDelegate delegate;
        // One call adding 20 usages reaches the threshold at once, so this also covers a jump that
        // never stops at the values between.
        delegate.increaseUsagesBy(20, 10, 20, "Used [APPNAME] [USAGES_ASKREVIEW] times.", true, false);
        QCOMPARE(delegate.ratingWindowController() != nullptr, shown);
        // Not shown, not asked: the request comes once the window can offer something.
        QCOMPARE(defaultInt(QString("lumakit_%1_asked").arg(lw->appVersionString())), shown ? 1 : 0);
        if (delegate.ratingWindowController())
            delegate.ratingWindowController()->notsureClicked();
    }

    void shownAtTheThresholdAndMarkedAsAsked()
    {
        InfoValuesForTesting info;
        info.set(kFeedbackEmailKey, "help@example.org");
        info.set(kStoreProductPageKey, "https://store.example/a");
        KTApplicationDelegate delegate;
        delegate.increaseUsagesBy(20, 10, 20, "Used [APPNAME] [USAGES_ASKREVIEW] times.", true, false);
        KTRatingWindowController *window = delegate.ratingWindowController();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->introTextField->text(), QString("Used %1 20 times.").arg(lw->appName()));
        QCOMPARE(window->currentPage(), 0);
        QCOMPARE(window->happyButton->font().pointSize(), 18);
        QCOMPARE(window->happyButton->font().weight(), QFont::Light);
        QCOMPARE(window->introText->font().pointSize(), 14);
        QCOMPARE(defaultInt(QString("lumakit_%1_asked").arg(lw->appVersionString())), 1);

        // A second request while open reuses the window; closing it lets the next make a new one.
        delegate.increaseUsagesBy(1, 10, 20, "Used [APPNAME] [USAGES_ASKREVIEW] times.", true, true);
        QCOMPARE(delegate.ratingWindowController(), window);
        window->notsureClicked();
        // Checked without running the event loop, so the delegate must drop its pointer during
        // notsureClicked() itself. The local window pointer must not be used from here on.
        QVERIFY(!delegate.ratingWindowController());
    }

    void happyPageFallsBackOrLeavesOut_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("alternative");
        QTest::addColumn<bool>("storeOffered");
        QTest::addColumn<QString>("storeTitle");
        // The alternative page stands in when the store page is empty, and the button title
        // changes with it. With neither, the title stays at the store wording although the button
        // is hidden.
        QTest::newRow("store page") << "https://store.example/a"
                                    << "" << true << "    Rate in the store";
        QTest::newRow("review site") << ""
                                     << "https://alt.example/a" << true << "    Rate on AlternativeTo";
        QTest::newRow("neither") << ""
                                 << "" << false << "    Rate in the store";
    }

    void happyPageFallsBackOrLeavesOut()
    {
        QFETCH(QString, store);
        QFETCH(QString, alternative);
        QFETCH(bool, storeOffered);
        QFETCH(QString, storeTitle);
        InfoValuesForTesting info;
        info.set(kStoreProductPageKey, store);
        info.set(kAlternativetoProductPageKey, alternative);
        KTRatingWindowController window;
        window.happyButton->click();
        QCOMPARE(window.currentPage(), 1);
        // A button with no page behind it is not there at all, rather than disabled.
        QCOMPARE(!window.rateappstoreButton->isHidden(), storeOffered);
        QVERIFY(window.rateappstoreButton->isEnabled());
        QCOMPARE(window.rateappstoreButton->text(), storeTitle);
        // This window is never shown, so isVisible() would be false for every button. isHidden()
        // tells whether the button itself was hidden.
        QVERIFY(window.ratepatchwellButton->isHidden());

        QList<QUrl> opened;
        // Records the addresses instead of launching a browser, and returns true to report
        // success.
        Workspace::sharedWorkspace()->setOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        if (storeOffered)
            window.rateappstoreButton->click();
        // The opener refers to the local list, so it must be removed before the function ends.
        // That happens ahead of the comparison because a failing QCOMPARE returns at once.
        Workspace::sharedWorkspace()->setOpener({});
        QCOMPARE(opened.size(), storeOffered ? 1 : 0);
    }

    void feedbackGoesByMailEvenWhenEmpty_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        // The ampersand, question mark and line break must be encoded in the mail address. With a
        // bare ampersand the query would split there and the body would be just "It ".
        QTest::newRow("the user's words") << "It & fails?\nEvery time.";
    }

    void feedbackGoesByMailEvenWhenEmpty()
    {
        QFETCH(QString, typed);
        InfoValuesForTesting info;
        info.set(kFeedbackEmailKey, "help@example.org");
        // Guards the list of opened addresses, so the opener may run on another thread while the
        // test polls the list.
        QMutex lock;
        QList<QUrl> opened;
        Workspace::sharedWorkspace()->setOpener([&](const QUrl &url) {
            QMutexLocker locker(&lock);
            opened << url;
            return true;
        });
        const auto openedNow = [&] {
            QMutexLocker locker(&lock);
            return opened;
        };
        // Sending closes the window, which deletes itself then.
        const QPointer<KTRatingWindowController> window = new KTRatingWindowController;
        window->problemButton->click();
        QCOMPARE(window->currentPage(), 2);
        window->feedbackTextField->setPlainText(typed);
        window->feedbackButton->click();
        // Runs the event loop while waiting, for up to 30 seconds, and calls openedNow() anew for
        // each attempt.
        QTRY_COMPARE_WITH_TIMEOUT(openedNow().size(), 1, 30000);
        // The pointer is null if the window has already deleted itself, and deleting null does
        // nothing.
        delete window.data();
        Workspace::sharedWorkspace()->setOpener({});
        // What was typed reaches the mail and the report beside it, not a placeholder.
        const QString body = QUrlQuery(openedNow().first()).queryItemValue("body", QUrl::FullyDecoded);
        QVERIFY2(body.startsWith(typed + "\n\nThe full report is in this file"), qPrintable(body));
        // The report's path is the second-to-last line of the body: "text\n/tmp/report\n" splits
        // into "text", "/tmp/report" and an empty last field, so -2 picks the path. An unreadable
        // file yields the marker text, which then appears in the failure message.
        const QString report =
            QString::fromUtf8(contents(body.section('\n', -2, -2)).value_or(QByteArray("no report file")));
        QVERIFY2(report.startsWith(typed + "\n\n\n\nP.S: "), qPrintable(report.left(200)));
    }

    void turningTheRequestOffAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("dontAsk");
        QTest::newRow("Cancel") << "Cancel" << 0;
        QTest::newRow("Turn off") << "Turn off feedback dialog" << 1;
    }

    void turningTheRequestOffAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(int, dontAsk);
        auto *window = new KTRatingWindowController;
        window->show();
        // The answer must be in place before the click, because click() runs the button's handler
        // before it returns.
        AlertAnswersForTesting answers({answer});
        window->dontshowButton->click();
        // value(0) gives an empty entry if no alert came up, so the test fails on the title
        // instead of on an index out of range.
        QCOMPARE(answers.asked().value(0).title, QString("Confirmation"));
        QCOMPARE(defaultInt("lumakit_dontaskagain"), dontAsk);
    }
};

// The test class is declared in a source file, so its moc output has to be included below; without
// it the Q_OBJECT members would have no definitions.
ASHVAULT_TEST_MAIN(TestApplicationDelegate)
#include "tst_applicationdelegate.moc"
