// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLabel>

#include <functional>

class QMouseEvent;

// An image (a label showing a pixmap) that reports presses to a callback instead of
// handling them, and can draw itself highlighted in the palette's highlight colour,
// the colour of a selected menu item. It takes focus by click and by Tab.
class KTClickableImageView : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool isCurrentlyHighlighted READ isCurrentlyHighlighted WRITE setCurrentlyHighlighted)
public:
    using ClickBlock = std::function<void(QMouseEvent *event)>;

    explicit KTClickableImageView(QWidget *parent = nullptr);

    ClickBlock clickBlock() const { return m_clickBlock; }
    void setClickBlock(ClickBlock block) { m_clickBlock = std::move(block); }

    bool isCurrentlyHighlighted() const { return m_highlighted; }
    void setCurrentlyHighlighted(bool highlighted);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ClickBlock m_clickBlock;
    bool m_highlighted = false;
};
