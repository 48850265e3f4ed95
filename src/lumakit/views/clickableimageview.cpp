// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clickableimageview.h"

#include <QMouseEvent>
#include <QPainter>

KTClickableImageView::KTClickableImageView(QWidget *parent) : QLabel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
}

void KTClickableImageView::setCurrentlyHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void KTClickableImageView::mousePressEvent(QMouseEvent *event)
{
    // The press belongs to the callback alone: the label's own handling is skipped.
    if (m_clickBlock)
        m_clickBlock(event);
    // Accepted even without a callback, so the press does not go on to the parent widget.
    event->accept();
}

void KTClickableImageView::paintEvent(QPaintEvent *event)
{
    if (m_highlighted) {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Active, QPalette::Highlight));
    }
    // Comes after the fill, which would otherwise cover the pixmap.
    QLabel::paintEvent(event);
}
