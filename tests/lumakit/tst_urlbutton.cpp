// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The link button: which address a click opens, how it is encoded, and its context
// menu (show, open, copy). Openings go to a recorder, never to a browser.
#include "logring.h"
#include "testmain.h"

#include <lumakit/foundation/filesystem.h>
#include <lumakit/views/urlbutton.h>
#include <platform/bundle.h>
#include <platform/workspace.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolTip>

// Each test gives a button some addresses, clicks it or triggers its menu, and looks at what
// reached the opener, the clipboard or the tooltip. When several addresses are set, the click
// follows a fixed order: target, escaped target, resource, file. init() installs an opener that
// fills m_opened and cleanup() takes it away again, so a test sees only its own openings and the
// opener, which points to this object, does not stay behind.
class TestURLButton : public QObject
{
    Q_OBJECT
private:
    // Addresses in their encoded form, so that the comparisons see the percent signs exactly as
    // they would be sent.
    QStringList m_opened;

private Q_SLOTS:
    void init()
    {
        m_opened.clear();
        Workspace::sharedWorkspace()->setOpener([this](const QUrl &url) {
            // toEncoded() yields only ASCII characters, so reading them as Latin 1 loses nothing.
            m_opened << QString::fromLatin1(url.toEncoded());
            return true;
        });
    }
    // QtTest also calls this after a failed test, when a menu may still be open; an open popup
    // would take the input meant for the next test.
    void cleanup()
    {
        Workspace::sharedWorkspace()->setOpener({});
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    void clickOpensTheFirstConfiguredAddress_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("escapedTarget");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("opened"); // empty: nothing

        // Built from the same resource folder that the button is expected to search, so the row
        // holds wherever the tests are run from.
        const QString plist =
            QString::fromLatin1(QUrl::fromLocalFile(Bundle::mainBundle().resourcePath() + "/Info.plist").toEncoded());
        QTest::newRow("target before file") << "https://example.com/page"
                                            << ""
                                            << ""
                                            << "/tmp/file"
                                            << "https://example.com/page";
        QTest::newRow("target before every other") << "https://example.com/a"
                                                   << "https://example.com/b"
                                                   << "Info.plist"
                                                   << "/tmp/f"
                                                   << "https://example.com/a";
        // The space decides: a target that contains one is taken as unencoded text, and both its
        // spaces become %20.
        QTest::newRow("a target with a space is percent-encoded") << "https://example.com/a b?q=1 2"
                                                                  << ""
                                                                  << ""
                                                                  << ""
                                                                  << "https://example.com/a%20b?q=1%202";
        // Without a space the target counts as already encoded. Encoding it again would turn %20
        // into %2520 and open another address.
        QTest::newRow("a target without a space is opened as written") << "https://example.com/a%20b?q=%C3%A9"
                                                                       << ""
                                                                       << ""
                                                                       << ""
                                                                       << "https://example.com/a%20b?q=%C3%A9";
        // The escaped target has no such exception: a lone percent sign becomes %25 even though
        // the text has no space.
        QTest::newRow("escaped target is always encoded") << ""
                                                          << "https://example.com/100%"
                                                          << ""
                                                          << ""
                                                          << "https://example.com/100%25";
        QTest::newRow("escaped target before resource") << ""
                                                        << "https://example.com/x y"
                                                        << "Info.plist"
                                                        << ""
                                                        << "https://example.com/x%20y";
        // The file is set as well but loses to the resource, which is opened as a file address.
        QTest::newRow("resource in the resources folder") << ""
                                                          << ""
                                                          << "Info.plist"
                                                          << "/tmp/f" << plist;
        QTest::newRow("missing resource opens nothing") << ""
                                                        << ""
                                                        << "no-such-resource.txt"
                                                        << ""
                                                        << "";
        QTest::newRow("file path") << ""
                                   << ""
                                   << ""
                                   << "/tmp/some file"
                                   << "file:///tmp/some%20file";
        QTest::newRow("nothing configured") << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "";
    }

    void clickOpensTheFirstConfiguredAddress()
    {
        QFETCH(QString, target);
        QFETCH(QString, escapedTarget);
        QFETCH(QString, resource);
        QFETCH(QString, file);
        QFETCH(QString, opened);

        KTURLButton button(QStringLiteral("Link"));
        button.setTargetURL(target);
        button.setEscapedTargetURL(escapedTarget);
        button.setResourceURL(resource);
        button.setFileURL(file);
        // Taken after the setters and right before the click, so that the lines looked at below
        // belong to the click.
        LogRingMark mark(LogNotice);
        button.click();

        // An empty expectation must become an empty list; a list holding one empty string would
        // stand for an opening without an address.
        QCOMPARE(m_opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        // The row with the missing resource opens nothing either, but something was configured, so
        // the "no data" line must not appear there. The comparison below checks both directions.
        const bool nothingSet = target.isEmpty() && escapedTarget.isEmpty() && resource.isEmpty() && file.isEmpty();
        QCOMPARE(mark.lines().contains(QStringLiteral("KTURLButton clicked but no data!")), nothingSet);
    }

    void copyPutsTheTargetOnTheClipboard_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        QTest::newRow("target") << "https://example.com/a b"
                                << "";
        QTest::newRow("only a file: the clipboard is emptied") << ""
                                                               << "/tmp/file";
    }

    void copyPutsTheTargetOnTheClipboard()
    {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QClipboard *clipboard = QGuiApplication::clipboard();
        // setMimeData() hands the object over to the clipboard, so it is not deleted here.
        auto *previous = new QMimeData;
        previous->setText(QStringLiteral("earlier"));
        // A second format beside the text: if copying replaced only the text, this HTML would
        // remain and the check below would find it.
        previous->setHtml(QStringLiteral("<b>earlier</b>"));
        clipboard->setMimeData(previous);

        KTURLButton button;
        button.setTargetURL(target);
        button.setFileURL(file);
        // The menu is built without being shown, and the caller owns it.
        std::unique_ptr<QMenu> menu(button.createContextMenu());
        // Position 2 is the copy entry; contextMenuOffersShowOpenCopy() checks that order.
        menu->actions().at(2)->trigger();

        const QMimeData *now = clipboard->mimeData();
        // The target is copied as it was set, with its space and not percent-encoded. In the
        // second row the target is empty, so the earlier text must be gone; the clipboard may then
        // return no data at all.
        QCOMPARE(now ? now->text() : QString(), target);
        QVERIFY(!now || !now->hasHtml()); // replaced, not added to
        QVERIFY(m_opened.isEmpty());
    }

    void contextMenuOffersShowOpenCopy()
    {
        KTURLButton button(QStringLiteral("Link"));
        button.setTargetURL(QStringLiteral("https://example.com/"));
        button.show();
        // The button has to be on screen, since the popup menu and the tooltip are placed relative
        // to it.
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&button, &event);
        // The menu need not be open yet when sendEvent() returns, so this waits for it.
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList titles;
        for (const QAction *action : menu->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{"Show URL in Tooltip", "Open URL in Browser", "Copy URL to Clipboard"}));

        // trigger() runs the action without closing the menu, so the pointer can still be used for
        // the next entry.
        menu->actions().at(1)->trigger();
        QCOMPARE(m_opened, QStringList{"https://example.com/"});

        menu->actions().at(0)->trigger();
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("https://example.com/"));
        QVERIFY(button.toolTip().isEmpty()); // shown once, not kept on the button
        menu->close();
    }
};

ASHVAULT_TEST_MAIN(TestURLButton)
#include "tst_urlbutton.moc"
