// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shows the framework's small views together and saves pictures, to look at their
// layout: the link button, clickable images (plain and highlighted), the rich-text
// view, the font pop-up and the open font menu.
//     lumakit_view_gallery OUTPUT_FOLDER
// Run it on a real display server (under xvfb-run, as the other galleries are).
#include "widgetsupport.h"

#include <lumakit/views/clickableimageview.h>
#include <lumakit/views/fontmenu.h>
#include <lumakit/views/rtfview.h>
#include <lumakit/views/urlbutton.h>
#include <platform/bundle.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cstdio>

namespace {
const QByteArray kDocument =
    "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fmodern Courier;}"
    "{\\colortbl;\\red180\\green30\\blue30;}"
    "\\f0\\fs28 \\b Welcome\\b0\\par\\fs22 Every item that reaches the Trash is kept: "
    "\\i restore\\i0  it, \\ul put it back\\ulnone , or let it go. Caf\\'e9 \\u8364? \\'93quoted\\'94.\\par"
    "\\cf1 A coloured line.\\cf0\\par\\f1\\fs20 monospace text\\par}";

QPixmap disc(const QColor &color)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    // Leaves a transparent margin of 6 pixels on each side: 6 + 36 + 6 = 48.
    painter.drawEllipse(QRect(6, 6, 36, 36));
    return pixmap;
}
} // namespace

int main(int argc, char **argv)
{
    // Must exist before any pixmap or widget. It also takes Qt's own options out of argv, so the
    // count below sees only what is left.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumakit_view_gallery OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    int failures = 0;
    // Counts a failed picture instead of stopping, so one failure does not cost the remaining
    // pictures.
    const auto capture = [&](QWidget *window, const QString &name) {
        if (!captureWindow(window, QDir(folder).filePath(name + QStringLiteral(".png")), 300))
            ++failures;
    };

    // The rich-text view reads its document from the resources folder.
    const QString resource = QStringLiteral("view-gallery-%1.rtf").arg(QCoreApplication::applicationPid());
    // The process id in the name keeps galleries running at the same time from overwriting each
    // other's document.
    const QString resourceFile = Bundle::mainBundle().resourcePath() + QStringLiteral("/") + resource;
    QFile file(resourceFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(kDocument) != kDocument.size())
        return 1;
    // Flushes the buffered bytes to disk before the view reads the file.
    file.close();
    // Declared before the window, so it runs after the widgets are gone, on whichever return
    // follows.
    const auto removeResource = qScopeGuard([&] { QFile::remove(resourceFile); });

    QWidget window;
    window.setWindowTitle(QStringLiteral("Views"));
    auto *layout = new QVBoxLayout(&window);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    auto *link = new KTURLButton(QStringLiteral("Open the website"));
    link->setTargetURL(QStringLiteral("https://example.com/"));
    form->addRow(QStringLiteral("Link:"), link);

    auto *images = new QHBoxLayout;
    auto *plain = new KTClickableImageView;
    plain->setPixmap(disc(QColor(40, 120, 200)));
    auto *highlighted = new KTClickableImageView;
    highlighted->setPixmap(disc(QColor(40, 160, 80)));
    highlighted->setCurrentlyHighlighted(true);
    for (KTClickableImageView *image : {plain, highlighted}) {
        image->setFixedSize(56, 56);
        images->addWidget(image);
    }
    images->addStretch();
    form->addRow(QStringLiteral("Images:"), images);

    auto *fonts = new KTFontPopUpButton;
    fonts->populate();
    form->addRow(QStringLiteral("Font:"), fonts);

    auto *text = new KTRTFView;
    text->setLocalRTFName(resource);
    text->setMinimumSize(420, 160);
    layout->addWidget(text);

    window.show();
    capture(&window, QStringLiteral("views"));

    fonts->showPopup();
    // The list is captured only when it has a top-level window of its own; otherwise the picture
    // is skipped without counting as a failure.
    if (QWidget *popup = fonts->view()->window(); popup && popup != &window)
        capture(popup, QStringLiteral("font-popup"));
    fonts->hidePopup();

    KTFontMenu menu;
    menu.populate();
    // popup() returns at once, where exec() would block until the menu closed and leave no chance
    // to capture it.
    menu.popup(window.mapToGlobal(QPoint(40, 40)));
    capture(&menu, QStringLiteral("font-menu"));
    menu.close();

    QMenu *context = link->createContextMenu();
    context->popup(link->mapToGlobal(QPoint(10, 10)));
    capture(context, QStringLiteral("link-menu"));
    context->close();

    // One missed picture is enough for exit status 1; status 2 is kept for a missing argument.
    return failures == 0 ? 0 : 1;
}
