// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "switchbutton.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

// Draws a checkable button as a sliding switch: a rounded track with a knob at the right when
// checked, at the left otherwise. Clicks, keys and the checked state are left to QAbstractButton;
// painting only reads that state. The fixed size policy holds the widget to its size hint, from
// which the track and knob take their proportions.
SwitchButton::SwitchButton(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchButton::sizeHint() const
{
    // A font 14 pixels high gives the minimum, 44 by 22; one of 20 gives 52 by 26.
    const int height = qMax(22, fontMetrics().height() + 6);
    return {height * 2, height};
}

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel in on each side, so the smoothed outline is not cut off at the widget's edge.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;

    painter.setPen(QPen(palette().color(group, QPalette::Mid), 1));
    painter.setBrush(isChecked() ? palette().color(group, QPalette::Highlight)
                                 : palette().color(group, QPalette::Midlight));
    painter.drawRoundedRect(track, radius, radius);

    const qreal inset = 3;
    const qreal knobSize = track.height() - 2 * inset;
    // At 44 by 22 the track runs from 1 to 43 and the knob is 14 wide: x is 4 when off, 26 when
    // on.
    const qreal x = isChecked() ? track.right() - inset - knobSize : track.left() + inset;
    painter.setPen(QPen(palette().color(group, QPalette::Mid), 1));
    painter.setBrush(palette().color(group, QPalette::Base));
    painter.drawEllipse(QRectF(x, track.top() + inset, knobSize, knobSize));

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
