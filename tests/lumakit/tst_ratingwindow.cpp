/*
 * Takes the rating request through its course: the delegate counts usages and opens the window,
 * then buttons are clicked and the page, the button states, the opened links and the stored
 * defaults are checked. The tests share the application object and the user defaults, which are
 * emptied before each test. Links go to an opener that only records them, and alerts get their
 * answers in advance, so neither a browser, a mail program nor a waiting dialog gets in the way.
 * Such replacements have to be in place before the click that needs them.
 */
#include "testmain.h"

#include <lumakit/core/alert.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/services/applicationdelegate.h>
#include <lumakit/services/ratingwindow.h>
#include <platform/userdefaults.h>
#include <platform/workspace.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

class TestRatingWindow : public QObject
{
    Q_OBJECT

    static void ask(KTApplicationDelegate &delegate, bool force = false)
    {
        // One call brings enough usages for the window to open. The placeholders are filled in by
        // the code under test, so the text shown becomes "Used", the application's name and "20
        // times."
        delegate.increaseUsagesBy(20, 10, 20, "Used [APPNAME] [USAGES_ASKREVIEW] times.", true, force);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Constructing the object is what sets lw. It is made once and kept for all tests of the
        // run.
        if (!lw)
            new Lumakit;
    }

    void init()
    {
        // A marker left by an earlier test, such as the one for having asked, could otherwise keep
        // the window from opening in the next.
        for (const QString &key : userDefaults->persistentDomain().keys())
            userDefaults->removeObject(key);
    }

    void shownAtTheThresholdAndMarkedAsAsked()
    {
        KTApplicationDelegate delegate;
        ask(delegate);
        KTRatingWindowController *window = delegate.ratingWindowController();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->introTextField->text(), QString("Used %1 20 times.").arg(lw->appName()));
        QCOMPARE(window->currentPage(), 0);
        QCOMPARE(window->happyButton->font().pointSize(), 18);
        QCOMPARE(window->happyButton->font().weight(), QFont::Light);
        QCOMPARE(window->introText->font().pointSize(), 14);
        // The key contains the version, so the note that the user was asked holds for this version
        // alone.
        QCOMPARE(defaultInt(QString("lumakit_%1_asked").arg(lw->appVersionString())), 1);

        // A second request while open reuses the window; closing it lets the next make a new one.
        ask(delegate, true);
        QCOMPARE(delegate.ratingWindowController(), window);
        // The delegate has to let go of the window at once, as no event loop runs between this
        // call and the check.
        window->notsureClicked();
        QVERIFY(!delegate.ratingWindowController());
    }

    // The store page is used when there is one, and the review site takes over the same button
    // with another title when there isn't. With neither, the button keeps the store title but is
    // disabled. The leading spaces belong to the title.
    void happyPageFallsBackOrDisables_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("alternative");
        QTest::addColumn<bool>("storeEnabled");
        QTest::addColumn<QString>("storeTitle");
        QTest::newRow("store page") << "https://store.example/a" << "" << true << "    Rate in the store";
        QTest::newRow("review site") << "" << "https://alt.example/a" << true << "    Rate on AlternativeTo";
        QTest::newRow("neither") << "" << "" << false << "    Rate in the store";
    }

    void happyPageFallsBackOrDisables()
    {
        QFETCH(QString, store);
        QFETCH(QString, alternative);
        QFETCH(bool, storeEnabled);
        QFETCH(QString, storeTitle);
        InfoValuesForTesting info;
        // Set before the window is constructed, so that it finds these values however early it
        // reads them.
        info.set(kStoreProductPageKey, store);
        info.set(kAlternativetoProductPageKey, alternative);
        KTRatingWindowController window;
        window.happyButton->click();
        QCOMPARE(window.currentPage(), 1);
        QCOMPARE(window.rateappstoreButton->isEnabled(), storeEnabled);
        QCOMPARE(window.rateappstoreButton->text(), storeTitle);
        QVERIFY(!window.ratepatchwellButton->isEnabled());

        QList<QUrl> opened;
        Workspace::sharedWorkspace()->setOpener([&opened](const QUrl &url) { opened << url; return true; });
        if (storeEnabled)
            window.rateappstoreButton->click();
        // The opener refers to the local list, so it is taken out before the next check: a failing
        // one leaves the function and the list with it.
        Workspace::sharedWorkspace()->setOpener({});
        QCOMPARE(opened.size(), storeEnabled ? 1 : 0);
    }

    void feedbackGoesByMailEvenWhenEmpty()
    {
        InfoValuesForTesting info;
        info.set(kFeedbackEmailKey, "help@example.org");
        QList<QUrl> opened;
        Workspace::sharedWorkspace()->setOpener([&opened](const QUrl &url) { opened << url; return true; });
        KTRatingWindowController window;
        window.problemButton->click();
        QCOMPARE(window.currentPage(), 2);
        window.feedbackButton->click();
        Workspace::sharedWorkspace()->setOpener({});
        QCOMPARE(opened.size(), 1);
        // Decoded first, so that the expected text can be written with real line breaks. With
        // nothing typed, four of them stand between the start of the body and the postscript.
        const QString link = QUrl::fromPercentEncoding(opened.first().toString(QUrl::FullyEncoded).toUtf8());
        QVERIFY2(link.contains("Support Request&body=\n\n\n\nP.S: "), qPrintable(link));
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
        // The answer is named by its button's title and has to be ready before the click, which
        // asks and acts on it before returning.
        AlertAnswersForTesting answers({answer});
        window->dontshowButton->click();
        // value(0) gives an empty record when no alert came up, so the comparison fails in an
        // orderly way.
        QCOMPARE(answers.asked().value(0).title, QString("Confirmation"));
        // init() has cleared the key, so 0 after Cancel means that nothing was switched off; only
        // the confirmed answer stores 1.
        QCOMPARE(defaultInt("lumakit_dontaskagain"), dontAsk);
    }
};

ASHVAULT_TEST_MAIN(TestRatingWindow)
#include "tst_ratingwindow.moc"
