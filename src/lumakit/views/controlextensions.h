// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QTabWidget;

// ---- Callbacks instead of target and action

// What a control calls when it fires; the argument is the control.
using ActionBlock = std::function<void(QObject *sender)>;

// Holds a control's callback. The control keeps its wrapper alive (as an attached
// value), and the wrapper is the receiver of the control's firing signal, so replacing
// or dropping the wrapper also ends the connection.
class BlockWrapper final : public QObject
{
    Q_OBJECT
public:
    explicit BlockWrapper(ActionBlock block, QObject *parent = nullptr);

    ActionBlock block() const { return m_block; }
    // Calls the block with the sender; nothing without a block.
    void invoke(QObject *sender) const;

private:
    ActionBlock m_block;
};

// Gives the control a callback, replacing one set before (only the latest fires).
// The control fires on: QAbstractButton clicked, QAction triggered, QComboBox
// activated, QLineEdit returnPressed, QAbstractSpinBox editingFinished, QAbstractSlider
// valueChanged. Any other object keeps the block (actionBlock answers it) but has no
// signal to fire it: false then. An empty block removes the callback.
bool setActionBlock(QObject *control, ActionBlock block);
// The callback set on the control; empty when none.
ActionBlock actionBlock(const QObject *control);

// ---- Looking through a widget tree

// The widget itself when it is a T (or a subclass); else the first T among its
// descendants, depth-first in child order; nullptr when none.
template <typename T> T *viewWithClass(QWidget *view)
{
    if (!view)
        return nullptr;
    if (T *self = qobject_cast<T *>(view))
        return self;
    for (QObject *child : view->children())
        if (child->isWidgetType())
            if (T *found = viewWithClass<T>(static_cast<QWidget *>(child)))
                return found;
    return nullptr;
}

// The widget followed by all its descendant widgets, depth-first in child order.
QList<QWidget *> allSubviews(QWidget *view);

// A widget's tag is its dynamic property "tag" (an int), set in code or in a .ui file
// as a custom property; a widget without one has tag 0.
void setViewTag(QWidget *view, int tag);
int viewTag(const QWidget *view);
// The widget itself or the first descendant (depth-first) with the tag. A missing one
// is a layout fault: it asserts in debug builds and answers nullptr otherwise.
QWidget *assertedViewWithTag(QWidget *view, int tag);

// ---- Text fields

// Shrinks the font to the largest whole point size, not above the current one, at
// which the text fits the width the field gives its text; never below 1 point.
void adjustFontSize(QLineEdit *field);
void adjustFontSize(QLabel *field);

// ---- Windows

// Closes a window that has no title bar to close it with. The window is asked first:
// its closeEvent may ignore the event to keep it open. True when it closed.
bool performBorderlessClose(QWidget *window);

// ---- Images

// The image scaled to exactly the size with smooth (high-quality) filtering; a null
// image, with an Error log line, when the image is null or the size empty.
QImage resizedImage(const QImage &image, const QSize &size);
QPixmap resizedImage(const QPixmap &image, const QSize &size);
// The same at the size divided by the primary screen's device pixel ratio, so the
// image fills `size` device pixels there.
QImage resizedImageAccountingForScaleFactor(const QImage &image, const QSize &size);
QPixmap resizedImageAccountingForScaleFactor(const QPixmap &image, const QSize &size);

// ---- Tabs

// The index of the selected tab; -1 when there are none.
int selectedTabViewIndex(const QTabWidget *tabView);
