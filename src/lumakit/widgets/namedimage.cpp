// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "namedimage.h"

#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

// Finds icons by name, among the application's own SVG files or in the desktop theme, and
// recolours shapes to match the palette. Lookups in the application's files log an error and give
// a null icon on failure, while theme lookups end in the caller's fallback. Tinting happens in an
// icon engine each time a pixmap is requested, so the icon keeps its shape and takes the palette's
// current colours.
QIcon namedImage(const QString &name)
{
    // A name is one file name: anything that would leave the icons folder is unknown.
    if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String("..")) {
        QStringList candidates{QStringLiteral(":/icons/%1.svg").arg(name)};
        // Without the framework object there is no resource folder to ask for, so only the
        // embedded icon is tried. When both exist the embedded one wins, being first in the list.
        if (lw)
            candidates << QStringLiteral("%1/icons/%2.svg").arg(lw->resDir(), name);
        for (const QString &path : std::as_const(candidates))
            if (QFileInfo(path).isFile())
                return QIcon(path);
    }
    lw_log_level(LogError, QStringLiteral("Error: there is no named image with name: %@"), name);
    return {};
}

namespace {
class PaletteTintedIconEngine final : public QIconEngine
{
public:
    PaletteTintedIconEngine(QIcon shape, QPalette::ColorRole role) : m_shape(std::move(shape)), m_role(role) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The shape is always asked for in Normal mode, so that its own disabled or selected look
        // does not mix with the palette colour chosen below.
        QPixmap pixmap = m_shape.pixmap(size, scale, QIcon::Normal, state);
        if (pixmap.isNull())
            return pixmap;
        const QPalette palette = QGuiApplication::palette();
        QColor colour = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, m_role);
        // Selected overrides the role, keeping the icon readable on the highlight background.
        if (mode == QIcon::Selected)
            colour = palette.color(QPalette::Active, QPalette::HighlightedText);
        QPainter painter(&pixmap);
        // SourceIn keeps the pixmap's alpha and replaces its colour: with an opaque palette
        // colour, a half-transparent edge pixel stays half transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), colour);
        return pixmap;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pixmap = scaledPixmap(rect.size(), mode, state, scale);
        pixmap.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, pixmap);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_shape.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_shape.availableSizes(mode, state);
    }

    QIconEngine *clone() const override { return new PaletteTintedIconEngine(m_shape, m_role); }
    QString key() const override { return QStringLiteral("PaletteTintedIconEngine"); }

private:
    QIcon m_shape;
    QPalette::ColorRole m_role;
};
} // namespace

QIcon paletteTintedIcon(const QIcon &shape, QPalette::ColorRole role)
{
    // An icon holding this engine would no longer report itself as null, so a null shape is passed
    // through for callers that test it.
    if (shape.isNull())
        return shape;
    return QIcon(new PaletteTintedIconEngine(shape, role));
}

QIcon themedIcon(const QString &name, const QIcon &fallback)
{
    // A symbolic variant is preferred because it can be tinted; the plain theme icon keeps its own
    // colours.
    if (const QIcon symbolic = QIcon::fromTheme(name + QStringLiteral("-symbolic")); !symbolic.isNull())
        return paletteTintedIcon(symbolic);
    if (const QIcon coloured = QIcon::fromTheme(name); !coloured.isNull())
        return coloured;
    return fallback;
}
