// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The font menu and pop-up: each family shown in itself, families that are not
// installed kept out with a warning.
#include "logring.h"
#include "testmain.h"

#include <lumakit/views/fontmanager.h>
#include <lumakit/views/fontmenu.h>

#include <QAction>
#include <QFontDatabase>

namespace {
// Checks the font menu and its pop-up button against the families QFontDatabase reports on the
// machine running the test. initTestCase settles two preconditions, that a family is installed and
// that the made-up name below is not, and the later tests take both for granted. The tests build
// their own menu or button, so entries do not carry over from one to the next.
const QString kMissing = QStringLiteral("No Such Font Family 7f3a");
}

class TestFontMenu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before the test slots and skips them if it fails, so first() and
    // itemText(0) below have a family to return.
    void initTestCase()
    {
        QVERIFY2(!QFontDatabase::families().isEmpty(), "the test needs at least one installed font");
        QVERIFY(!QFontDatabase::families().contains(kMissing));
    }

    void anInstalledFamilyShowsInItsFont()
    {
        const QString family = QFontDatabase::families().first();
        KTFontMenu menu;
        menu.addAction(QStringLiteral("first"));
        menu.addAction(QStringLiteral("last"));
        auto *action = new QAction(family, &menu);
        // Index 1 lies between the two plain actions, so an insert that merely appended would land
        // at 2 and fail the next check.
        QVERIFY(menu.insertItem(action, 1));
        QCOMPARE(menu.actions().indexOf(action), 1);
        QCOMPARE(action->font().family(), family);
        QCOMPARE(action->font().pointSize(), 12);
        QCOMPARE(action->text(), family);

        QVERIFY(menu.insertItem(new QAction(family, &menu), 99)); // past the end: appended
        QCOMPARE(menu.actions().size(), 4);
    }

    void aMissingFamilyLeavesTheMenuUnchanged()
    {
        KTFontMenu menu;
        menu.addAction(QStringLiteral("only"));
        // It has no parent and is declared after the menu, so it is destroyed first when the test
        // ends.
        QAction action(kMissing);
        LogRingMark mark(LogNotice);
        QVERIFY(!menu.insertItem(&action, 0));
        QCOMPARE(menu.actions().size(), 1);
        QVERIFY(!menu.addFontItem(kMissing));
        QCOMPARE(menu.actions().size(), 1);
        const QString warning =
            QStringLiteral("Warning: font with name '%1' is damaged and can not be instantiated.").arg(kMissing);
        // One warning for insertItem and one for addFontItem. The whole list is compared, so a
        // further line would fail as well.
        QCOMPARE(mark.lines(), (QStringList{warning, warning}));
    }

    void populatedFromTheSystemsFamilies()
    {
        KTFontMenu menu;
        menu.populate();
        QStringList titles;
        for (const QAction *action : menu.actions())
            titles << action->text();
        // Comparing the lists checks the order of the titles as well as their number.
        QCOMPARE(titles, fontManager->availableFontFamilies());
    }

    void thePopUpShowsFontsOnlyInItsList()
    {
        KTFontPopUpButton popUp;
        popUp.populate();
        QCOMPARE(popUp.count(), fontManager->availableFontFamilies().size());
        const QString family = popUp.itemText(0);
        QCOMPARE(popUp.itemData(0, Qt::FontRole).value<QFont>().family(), family);
        QCOMPARE(popUp.font(), QApplication::font(&popUp)); // the closed box keeps the ordinary font
        QVERIFY(!popUp.addFontItem(kMissing));
        QCOMPARE(popUp.findText(kMissing), -1);
    }
};

ASHVAULT_TEST_MAIN(TestFontMenu)
#include "tst_fontmenu.moc"
