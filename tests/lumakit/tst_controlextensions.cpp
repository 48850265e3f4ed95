// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Callbacks on controls, looking through widget trees, fitting a field's font to its
// width, closing borderless windows and resizing images.
#include "logring.h"
#include "testmain.h"

#include <lumakit/views/controlextensions.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// A window that refuses to close while `keepOpen` is set.
class StubbornWindow final : public QWidget
{
public:
    // The flag is read anew at every close event, so one test can have the same window refuse and
    // then agree to close.
    bool keepOpen = false;

protected:
    // Accepting or ignoring the event decides the outcome of QWidget::close(): an ignored event
    // leaves the window on screen and makes close() return false.
    void closeEvent(QCloseEvent *event) override
    {
        if (keepOpen)
            event->ignore();
        else
            event->accept();
    }
};
} // namespace

// The slots share no members. Each builds its own controls, so a new slot can be added without
// regard to the order in which they run.
class TestControlExtensions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A control holds one block at a time: setting another replaces it, and setting an empty one
    // removes it.
    void onlyTheLatestBlockFires()
    {
        QPushButton button;
        QStringList calls;
        QVERIFY(!actionBlock(&button));
        QVERIFY(setActionBlock(&button, [&](QObject *) { calls << "first"; }));
        QVERIFY(setActionBlock(&button, [&](QObject *sender) {
            calls << "second";
            // A failed QCOMPARE leaves only this lambda, not the test slot. The call is recorded
            // first, so the list below stays right either way.
            QCOMPARE(sender, &button);
        }));
        button.click();
        // A single entry shows both that the second block ran and that the first was dropped, not
        // run alongside it.
        QCOMPARE(calls, QStringList{"second"});
        QVERIFY(actionBlock(&button));

        // Clearing counts as success too, so the call returns true although no block is left
        // afterwards.
        QVERIFY(setActionBlock(&button, {}));
        button.click();
        QCOMPARE(calls, QStringList{"second"});
        QVERIFY(!actionBlock(&button));
    }

    void eachKindOfControlFiresItsBlock()
    {
        int fired = 0;
        // All the controls share this counter. Each is fired once, so every control that fails to
        // call its block lowers the total by one.
        const ActionBlock count = [&](QObject *) { ++fired; };

        QCheckBox box;
        setActionBlock(&box, count);
        box.click();
        QAction action;
        setActionBlock(&action, count);
        action.trigger();
        QLineEdit field;
        setActionBlock(&field, count);
        // Emitting the signal directly spares the test a shown, focused field and a key event.
        Q_EMIT field.returnPressed();
        QComboBox combo;
        setActionBlock(&combo, count);
        // The combo box has no items. The signal alone must fire the block, whatever index it
        // carries.
        Q_EMIT combo.activated(0);
        QCOMPARE(fired, 4);

        QObject plain;
        QVERIFY(!setActionBlock(&plain, count)); // no signal to fire it, but kept
        QVERIFY(actionBlock(&plain));
    }

    void aBlockMayReplaceItselfWhileItRuns()
    {
        QPushButton button;
        QStringList calls;
        // The block overwrites the stored one while it is still running, so its closure must stay
        // alive until it returns. The first click records "first" and swaps the block, the second
        // click records "second".
        setActionBlock(&button, [&](QObject *sender) {
            calls << "first";
            setActionBlock(sender, [&](QObject *) { calls << "second"; });
        });
        button.click();
        button.click();
        QCOMPARE(calls, (QStringList{"first", "second"}));
    }

    void theBlockGoesWithItsControl()
    {
        // Created on the heap so that the test decides when the control dies.
        auto *button = new QPushButton;
        auto token = std::make_shared<int>(0);
        // The weak pointer observes the token without owning it, and so tells whether a copy of
        // the block still exists.
        const std::weak_ptr<int> watch = token;
        setActionBlock(button, [token](QObject *) {});
        // From here on the token is held only by the block's capture.
        token.reset();
        QVERIFY(!watch.expired());
        delete button;
        QVERIFY(watch.expired());
    }

    void lookingThroughTheTree()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The widgets start without a parent and get one when they are added to a layout or tab
        // widget. The window on the stack then owns them all, so nothing is deleted by hand.
        auto *outer = new QWidget;
        auto *tabs = new QTabWidget;
        auto *field = new QLineEdit;
        layout->addWidget(outer);
        // Constructing the layout with a parent installs it there, which is why the next line can
        // fetch it through outer->layout().
        new QVBoxLayout(outer);
        outer->layout()->addWidget(tabs);
        layout->addWidget(field);
        auto *page = new QLabel(QStringLiteral("page"));
        tabs->addTab(page, QStringLiteral("one"));
        tabs->addTab(new QLabel(QStringLiteral("two")), QStringLiteral("two"));

        QCOMPARE(viewWithClass<QTabWidget>(&window), tabs);
        QCOMPARE(viewWithClass<QTabWidget>(tabs), tabs); // the receiver itself, not a descendant
        QCOMPARE(viewWithClass<QLineEdit>(&window), field);
        // Every widget here is a QWidget, so this holds only if the receiver is checked before its
        // descendants.
        QCOMPARE(viewWithClass<QWidget>(&window), &window);
        QCOMPARE(viewWithClass<QCheckBox>(&window), nullptr);

        const QList<QWidget *> all = allSubviews(&window);
        QCOMPARE(all.first(), &window);
        // A parent comes before what it contains: window, then outer, then tabs, then page.
        QVERIFY(all.indexOf(outer) < all.indexOf(tabs));
        QVERIFY(all.indexOf(tabs) < all.indexOf(page));
        QVERIFY(all.contains(field));

        // Both widgets get the same tag so that the search order decides. The field is a direct
        // child of the window and the page lies deeper, so a breadth-first search would return the
        // field.
        setViewTag(page, 7);
        setViewTag(field, 7);
        QCOMPARE(assertedViewWithTag(&window, 7), page); // depth-first: the tab page comes first
        QCOMPARE(viewTag(outer), 0);

        tabs->setCurrentIndex(1);
        QCOMPARE(selectedTabViewIndex(tabs), 1);
    }

    // The last column tells whether the text is too wide at the starting size of 20 points and the
    // font must shrink.
    void fontFitsTheWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("fits already") << "short" << 400 << false;
        QTest::newRow("too long") << "a rather long text that cannot fit a narrow field at all" << 160 << true;
        QTest::newRow("empty text") << "" << 40 << false;
    }

    void fontFitsTheWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, shrinks);
        QFont start = QApplication::font();
        // A fixed starting size keeps the expectations independent of the application's default
        // font size.
        start.setPointSize(20);

        QLabel label(text);
        label.setFont(start);
        label.setFixedWidth(width);
        adjustFontSize(&label);
        QLineEdit field(text);
        field.setFont(start);
        field.setFixedWidth(width);
        adjustFontSize(&field);

        // The casts give both pointers one type, without which the braced list could not be
        // deduced.
        for (QWidget *widget : {static_cast<QWidget *>(&label), static_cast<QWidget *>(&field)}) {
            const int size = widget->font().pointSize();
            QVERIFY2(shrinks ? size < 20 : size == 20, qPrintable(QString::number(size)));
            QVERIFY(size >= 1);
            QVERIFY(QFontMetricsF(widget->font()).horizontalAdvance(text) <= width);
            if (shrinks) {
                QFont larger = widget->font();
                larger.setPointSize(size + 1);
                // The chosen size must also not be needlessly small: one point more has to
                // overflow the contents, give or take 8 pixels. With contents 160 wide, the larger
                // text must measure more than 152.
                QVERIFY(QFontMetricsF(larger).horizontalAdvance(text) > widget->contentsRect().width() - 8);
            }
        }
    }

    void aTextThatFitsNowhereStopsAtOnePoint()
    {
        // Even at one point, 2000 wide letters overflow 10 pixels, so the shrinking needs a floor.
        // QFont accepts no point size of zero or below.
        QLabel label(QString(2000, QLatin1Char('W')));
        label.setFixedWidth(10);
        adjustFontSize(&label);
        QCOMPARE(label.font().pointSize(), 1);
    }

    void borderlessCloseAsksTheWindow()
    {
        StubbornWindow window;
        // The window must be on screen first, or the visibility checks below would say nothing
        // about closing.
        window.show();
        window.keepOpen = true;
        QVERIFY(!performBorderlessClose(&window));
        QVERIFY(window.isVisible());
        window.keepOpen = false;
        QVERIFY(performBorderlessClose(&window));
        QVERIFY(!window.isVisible());
    }

    void resizingImages()
    {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // The target size is taken literally and the proportions are not kept: 40 by 20 becomes 10
        // by 30.
        const QImage resized = resizedImage(image, QSize(10, 30));
        QCOMPARE(resized.size(), QSize(10, 30));
        QCOMPARE(resized.pixelColor(5, 15), QColor(Qt::red));
        QCOMPARE(resizedImage(QPixmap::fromImage(image), QSize(8, 8)).size(), QSize(8, 8));

        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        // The requested size is divided by the screen's ratio: at 2, a request for 40 by 40 gives
        // 20 by 20 pixels, at 1 it stays 40 by 40.
        QCOMPARE(resizedImageAccountingForScaleFactor(image, QSize(40, 40)).size(), (QSizeF(40, 40) / ratio).toSize());
    }

    void resizingAnInvalidImageLogs()
    {
        LogRingMark mark(LogError);
        QVERIFY(resizedImage(QImage(), QSize(10, 10)).isNull());
        QVERIFY(resizedImage(QPixmap(), QSize(10, 10)).isNull());
        // The list holds the message twice, once for the QImage overload and once for the QPixmap
        // one.
        QCOMPARE(mark.lines(), QStringList(2, QStringLiteral("Error: Image To Resize is Invalid")));
    }
};

// Q_OBJECT is used in a source file here, so the moc output has to be included after the class.
ASHVAULT_TEST_MAIN(TestControlExtensions)
#include "tst_controlextensions.moc"
