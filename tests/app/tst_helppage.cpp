// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help page: the bundled help through the web view library, loaded only when the
// page is first shown, and the text pages with a log line where the web view cannot be
// had (library missing, renderer gone). Runs on a virtual X display of its own, since
// offscreen the page always shows the text pages.
#include "logring.h"
#include "testsupport.h"

#include <ashvault/app/documentationpage.h>
#include <e2e/virtualdisplay.h>

#include <platform/translations.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <csignal>
#include <set>
#include <sys/types.h>
#include <unistd.h>

namespace {
bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The web engine's renderers started by this process: forked by its zygote (so with the
// zygote's command line) rather than started by this process itself. Never anybody else's.
QList<pid_t> renderersRunning()
{
    QList<pid_t> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly) ||
            !command.readAll().contains("--type=zygote"))
            continue;
        const QByteArray line = stat.readAll();
        const pid_t parent = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toInt();
        QFile grandparent(QStringLiteral("/proc/%1/stat").arg(parent));
        if (!grandparent.open(QIODevice::ReadOnly))
            continue;
        const QByteArray parentLine = grandparent.readAll();
        if (parentLine.mid(parentLine.lastIndexOf(')') + 2).split(' ').value(1).toInt() == getpid())
            found << pid;
    }
    return found;
}
} // namespace

class TestHelpPage : public QObject
{
    Q_OBJECT
public:
    explicit TestHelpPage(bool haveDisplay) : m_haveDisplay(haveDisplay) {}

private:
    bool m_haveDisplay;

    QWidget *currentTopic(DocumentationPage &page) { return page.tabs()->currentWidget(); }

private slots:
    void initTestCase()
    {
        if (!m_haveDisplay)
            QSKIP("needs Xvfb (Debian package xvfb)");
    }

    // First, while nothing has loaded the web engine yet: without its library the page
    // shows the text pages and says why.
    void missingLibraryShowsTextPages()
    {
        qputenv("ASHVAULT_WEBVIEW_MODULE", "/nonexistent/libashvault_lumakit_webview.so.0");
        const LogRingMark mark(LogNotice);
        DocumentationPage page;
        page.tabs()->setCurrentIndex(3);
        page.resize(700, 500);
        page.show();
        QVERIFY(page.prepared());
        QVERIFY(!page.webView());
        qunsetenv("ASHVAULT_WEBVIEW_MODULE");
        const auto *browser = qobject_cast<QTextBrowser *>(currentTopic(page));
        QVERIFY(browser && browser->toPlainText().contains("Ashvault has no permission to read the Trash"));
        QVERIFY(browser->height() > 200);
        // The help's "line above" names the backup folder here too.
        QVERIFY(page.findChild<QLabel *>(QStringLiteral("documentationFolderLine"))->isVisible());
        QCOMPARE(mark.lines().size(), 1);
        QVERIFY2(
            mark.lines().first().startsWith("Help: showing the text pages; the web view is not available (cannot load "
                                            "/nonexistent/libashvault_lumakit_webview.so.0: "),
            qPrintable(mark.lines().first()));
        QVERIFY(!webEngineMapped());
    }

    // The engine is mapped only once the page is shown; the view shows the bundled help,
    // and the tabs pick a topic in it.
    void webViewShowsTheBundledHelp()
    {
        DocumentationPage page;
        page.resize(700, 500);
        QVERIFY(!webEngineMapped());
        page.show();
        QVERIFY(webEngineMapped());
        QWidget *view = page.webView();
        QVERIFY(view);
        QVERIFY(page.findChild<QLabel *>(QStringLiteral("documentationFolderLine"))->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), QStringLiteral("Ashvault Help"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(view->property("didFinishInitialNavigation").toBool(), 30000);
        QVERIFY(view->height() > 300);
        // Drawn: more than a blank page's few colours.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage picture = view->grab().toImage();
                std::set<QRgb> colours;
                for (int y = 0; y < picture.height(); y += 3)
                    for (int x = 0; x < picture.width(); x += 3)
                        colours.insert(picture.pixel(x, y));
                return colours.size() > 20;
            }(),
            30000);

        QSignalSpy scripts(view, SIGNAL(scriptRun(QString)));
        page.tabs()->setCurrentIndex(2);
        QCOMPARE(view->property("scrollToAnchor").toString(), QStringLiteral("settings"));
        // (The first showing's own scroll may still come, to the topic chosen by then.)
        QVERIFY(!scripts.isEmpty());
        QCOMPARE(scripts.last().first().toString(),
                 QStringLiteral("document.getElementById('settings').scrollIntoView(true);"));
        // The text pages stay unlaid: nobody sees them.
        QVERIFY(qobject_cast<QTextBrowser *>(currentTopic(page))->toPlainText().isEmpty());
    }

    // The page is drawn in the window's palette (dark here), and a page that goes takes its
    // renderer with it.
    void theHelpFollowsThePaletteAndItsRendererGoesWithIt()
    {
        {
            // Colours of their own, so the page's own dark scheme would not pass for them.
            const QColor kBase(0x1c, 0x26, 0x3a);
            const QColor kText(0xf0, 0xd0, 0xa0);
            DocumentationPage page;
            QPalette dark = page.palette();
            for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
                dark.setColor(role, kBase);
            dark.setColor(QPalette::Text, kText);
            page.setPalette(dark);
            page.resize(700, 500);
            page.show();
            QWidget *view = page.webView();
            QVERIFY(view);
            QTRY_VERIFY_WITH_TIMEOUT(view->property("didFinishInitialNavigation").toBool(), 30000);
            // Mostly the palette's base, with text in the palette's text colour.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    const QImage picture = view->grab().toImage();
                    qint64 dim = 0;
                    qint64 text = 0;
                    qint64 all = 0;
                    for (int y = 2; y < picture.height() - 2; y += 3)
                        for (int x = 2; x < picture.width() - 2; x += 3) {
                            ++all;
                            const QColor colour(picture.pixel(x, y));
                            dim += colour == kBase ? 1 : 0;
                            text += colour == kText ? 1 : 0;
                        }
                    return all > 0 && dim * 10 > all * 8 && text > 0;
                }(),
                30000);
            QVERIFY(!renderersRunning().isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(renderersRunning().isEmpty(), 30000);
    }

    // A renderer that dies leaves the text pages in the web view's place.
    void rendererEndingShowsTextPages()
    {
        DocumentationPage page;
        page.resize(700, 500);
        page.tabs()->setCurrentIndex(1);
        page.show();
        QPointer<QWidget> view = page.webView();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->property("didFinishInitialNavigation").toBool(), 30000);
        const LogRingMark mark(LogNotice);
        QList<pid_t> renderers;
        QTRY_VERIFY_WITH_TIMEOUT(!(renderers = renderersRunning()).isEmpty(), 20000);
        for (const pid_t pid : renderers)
            ::kill(pid, SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!page.webView(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!view, 20000);
        const auto *browser = qobject_cast<QTextBrowser *>(currentTopic(page));
        QVERIFY(browser && browser->toPlainText().contains("Restoring backups"));
        QTRY_VERIFY_WITH_TIMEOUT(browser->isVisible() && browser->height() > 200, 10000);
        QCOMPARE(mark.lines().size(), 1);
        QVERIFY(mark.lines().first().startsWith(
            "Help: showing the text pages; the web view is not available (the page's renderer ended"));
    }
};

int main(int argc, char **argv)
{
    TemporaryHome home;
    VirtualDisplay display;
    if (!display.display().isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display.display().toLocal8Bit());
    }
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    installTranslations();
    TestHelpPage test(!display.display().isEmpty());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helppage.moc"
