// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Icons drawn in the palette's colours: legible on a light and a dark palette, and
// following a switch between them; the icon theme's one-colour icons are drawn so too.
#include "testmain.h"

#include <lumakit/widgets/namedimage.h>

#include <QPainter>
#include <QTemporaryDir>

namespace {
// A black disc on transparency, as icon themes draw their one-colour icons.
QIcon blackDisc()
{
    // The disc fills the square from (4, 4) to (28, 28) of a 32 by 32 canvas, so pixel (16, 16) is
    // opaque and pixel (0, 0) stays transparent. centre() and corner() sample just these two
    // points.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(4, 4, 24, 24));
    // Ended before the pixmap goes into the icon, so that no painter is still active on it when it
    // is copied.
    painter.end();
    return QIcon(pixmap);
}

QPalette paletteWithText(const QColor &text, const QColor &window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    // Setting a role without a group writes it for all groups, so this line must follow the
    // general ButtonText line; the other way round the gray would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
    // White in both palettes, which is why the Selected mode is expected to be white in both data
    // rows.
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

QColor centre(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(32, 32), mode).toImage().pixelColor(16, 16);
}
QColor corner(const QIcon &icon) { return icon.pixmap(QSize(32, 32)).toImage().pixelColor(0, 0); }
} // namespace

class TestNamedImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each data row too, so a palette set by one row cannot colour the next.
    void cleanup() { QGuiApplication::setPalette(QPalette()); }

    void aTintedIconTakesThePalettesColourWhenDrawn_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QColor>("normal");
        QTest::newRow("light") << paletteWithText(QColor(0x20, 0x20, 0x20), QColor(0xf0, 0xf0, 0xf0))
                               << QColor(0x20, 0x20, 0x20);
        QTest::newRow("dark") << paletteWithText(QColor(0xee, 0xee, 0xee), QColor(0x30, 0x30, 0x30))
                              << QColor(0xee, 0xee, 0xee);
    }

    void aTintedIconTakesThePalettesColourWhenDrawn()
    {
        QFETCH(QPalette, palette);
        QFETCH(QColor, normal);
        // Made before the palette is set: the colour is taken at drawing time.
        const QIcon icon = paletteTintedIcon(blackDisc());
        QGuiApplication::setPalette(palette);
        QCOMPARE(centre(icon), normal);
        QCOMPARE(centre(icon, QIcon::Disabled), QColor(Qt::gray));
        QCOMPARE(centre(icon, QIcon::Selected), QColor(Qt::white));
        QCOMPARE(corner(icon).alpha(), 0); // the shape stays the shape
        // Drawn into a widget's painter as well.
        QPixmap target(32, 32);
        // A new pixmap has undefined content; without the fill the pixel read below could be left
        // over from memory.
        target.fill(Qt::transparent);
        QPainter painter(&target);
        icon.paint(&painter, target.rect());
        painter.end();
        QCOMPARE(target.toImage().pixelColor(16, 16), normal);
        // Tinting nothing gives a null icon, so callers can still test the result with isNull().
        QVERIFY(paletteTintedIcon(QIcon()).isNull());
    }

    void theThemesOneColourIconIsTintedAndTheFallbackUsedWithoutOne()
    {
        QTemporaryDir themes;
        QVERIFY(themes.isValid());
        // The folder below the theme must match the Directories entry of index.theme, or the icon
        // lookup does not search it.
        const QString folder = themes.path() + "/testtheme/16x16/actions";
        QVERIFY(QDir().mkpath(folder));
        QFile index(themes.path() + "/testtheme/index.theme");
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon "
                    "Theme]\nName=testtheme\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
        index.close();
        // The theme holds only the name with "-symbolic", while the test asks for "shape": a
        // result with a null fallback shows that the suffix was tried.
        QVERIFY(blackDisc().pixmap(16, 16).save(folder + "/shape-symbolic.png"));
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName("testtheme");
        QGuiApplication::setPalette(paletteWithText(QColor(0xee, 0xee, 0xee), QColor(0x30, 0x30, 0x30)));

        const QIcon themed = themedIcon("shape", QIcon());
        QVERIFY(!themed.isNull());
        // At 16 pixels the disc spans 2 to 14, so (8, 8) lies well inside it.
        QCOMPARE(themed.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(0xee, 0xee, 0xee));
        const QIcon fallback = blackDisc();
        // Equal cache keys mean that the fallback came back as it was, not wrapped in a tinted
        // icon.
        QCOMPARE(themedIcon("no-such-icon-here", fallback).cacheKey(), fallback.cacheKey());
    }
};

ASHVAULT_TEST_MAIN(TestNamedImage)
#include "tst_namedimage.moc"
