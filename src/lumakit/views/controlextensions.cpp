// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "controlextensions.h"

#include <lumakit/core/associatedvalue.h>
#include <lumakit/core/log.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>

#include <memory>

// Helpers that add callbacks, tags, text fitting and image scaling to plain Qt objects. A callback
// travels from setActionBlock() into a BlockWrapper, which is both the context of the control's
// signal connection and a value attached to the control; this declaration lets the shared pointer
// be stored in that QVariant. When the signal fires, the wrapper calls the block with the control.
// The tag lookup walks the list built by allSubviews(), and both font adjusters work out a text
// width and leave the search for a size to fittingFont().
Q_DECLARE_METATYPE(std::shared_ptr<BlockWrapper>)

namespace {
// The key a control's callback wrapper is attached under.
const AssociationKey Lumawerk_NSControl_BlockAction;

// With nothing attached the variant holds no such pointer, and value() gives a null one.
std::shared_ptr<BlockWrapper> attachedWrapper(const QObject *control)
{
    return associatedValueForKey(control, Lumawerk_NSControl_BlockAction).value<std::shared_ptr<BlockWrapper>>();
}

// Connects the control's firing signal to the wrapper; false for an object without one.
bool connectFiring(QObject *control, BlockWrapper *wrapper)
{
    // The lambda holds bare pointers. The connection ends when the control or the wrapper is
    // destroyed, so neither is used after its life.
    const auto fire = [control, wrapper] { wrapper->invoke(control); };
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        QObject::connect(button, &QAbstractButton::clicked, wrapper, fire);
    else if (auto *action = qobject_cast<QAction *>(control))
        QObject::connect(action, &QAction::triggered, wrapper, fire);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        QObject::connect(combo, &QComboBox::activated, wrapper, fire);
    else if (auto *field = qobject_cast<QLineEdit *>(control))
        QObject::connect(field, &QLineEdit::returnPressed, wrapper, fire);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        QObject::connect(spin, &QAbstractSpinBox::editingFinished, wrapper, fire);
    else if (auto *slider = qobject_cast<QAbstractSlider *>(control))
        QObject::connect(slider, &QAbstractSlider::valueChanged, wrapper, fire);
    else
        return false;
    return true;
}

void collectSubviews(QWidget *view, QList<QWidget *> &into)
{
    into << view;
    // children() also lists layouts, actions and other plain objects; the isWidgetType() test
    // leaves them out and makes the static_cast valid.
    for (QObject *child : view->children())
        if (child->isWidgetType())
            collectSubviews(static_cast<QWidget *>(child), into);
}

// Steps the point size down from the font's own until the text fits `width`.
QFont fittingFont(QFont font, const QString &text, qreal width)
{
    // pointSizeF() is -1 for a font sized in pixels, so QFontInfo supplies the points then. The
    // fraction is cut off: 12.7 starts the search at 12.
    int size = int(font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF());
    size = std::max(size, 1);
    for (;;) {
        font.setPointSize(size);
        // Size 1 is accepted even when the text is still too wide, which guarantees that the loop
        // ends.
        if (QFontMetricsF(font).horizontalAdvance(text) <= width || size == 1)
            return font;
        --size;
    }
}

template <typename Image> Image resized(const Image &image, const QSize &size)
{
    if (image.isNull()) {
        lw_log_level(LogError, QStringLiteral("Error: Image To Resize is Invalid"));
        return {};
    }
    // isEmpty() is true as soon as one side is zero or negative.
    if (size.isEmpty())
        return {};
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// At a ratio of 2, 200×100 becomes 100×50; fractions are rounded to whole pixels. Without a screen
// the size stays as it is.
QSize dividedByScaleFactor(const QSize &size)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    return (QSizeF(size) / (ratio > 0 ? ratio : 1.0)).toSize();
}
} // namespace

BlockWrapper::BlockWrapper(ActionBlock block, QObject *parent) : QObject(parent), m_block(std::move(block)) {}

void BlockWrapper::invoke(QObject *sender) const
{
    // A copy: the block may replace this wrapper (and so destroy it) while it runs.
    const ActionBlock block = m_block;
    if (block)
        block(sender);
}

bool setActionBlock(QObject *control, ActionBlock block)
{
    if (!control)
        return false;
    if (!block) {
        // An invalid variant takes the wrapper's place, so the wrapper and its connection go.
        setAssociatedValue(control, QVariant(), Lumawerk_NSControl_BlockAction);
        return true;
    }
    // The wrapper gets no QObject parent: the shared pointer alone owns it, and a parent would
    // delete it a second time.
    auto wrapper = std::make_shared<BlockWrapper>(std::move(block));
    const bool fires = connectFiring(control, wrapper.get());
    // Replacing the value releases the earlier wrapper and with it its connection.
    setAssociatedValue(control, QVariant::fromValue(wrapper), Lumawerk_NSControl_BlockAction);
    return fires;
}

ActionBlock actionBlock(const QObject *control)
{
    const std::shared_ptr<BlockWrapper> wrapper = attachedWrapper(control);
    return wrapper ? wrapper->block() : ActionBlock();
}

QList<QWidget *> allSubviews(QWidget *view)
{
    QList<QWidget *> views;
    if (view)
        collectSubviews(view, views);
    return views;
}

void setViewTag(QWidget *view, int tag)
{
    if (view)
        view->setProperty("tag", tag);
}

// A missing property reads as an invalid variant, whose toInt() is 0.
int viewTag(const QWidget *view) { return view ? view->property("tag").toInt() : 0; }

QWidget *assertedViewWithTag(QWidget *view, int tag)
{
    // Tag 0 matches the first untagged widget, which may be the view itself. A null view gives an
    // empty list and ends at the assertion.
    for (QWidget *candidate : allSubviews(view))
        if (viewTag(candidate) == tag)
            return candidate;
    Q_ASSERT_X(false, "assertedViewWithTag", "no view with the tag");
    return nullptr;
}

void adjustFontSize(QLineEdit *field)
{
    if (!field)
        return;
    // The width left for text: the frame less the style's frame and the field's margins.
    QStyleOptionFrame option;
    option.initFrom(field);
    // A field without a frame reports a line width of 0, so the style takes no frame off the
    // contents.
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    constexpr int kInnerMargin = 2; // the line edit's own horizontal inset on each side
    const qreal width = contents.width() - margins.left() - margins.right() - 2 * kInnerMargin;
    field->setFont(fittingFont(field->font(), field->text(), width));
}

void adjustFontSize(QLabel *field)
{
    if (!field)
        return;
    // An indent of -1 means automatic in QLabel and counts as 0 here: 100 pixels with a margin of
    // 4 leave 92.
    const qreal width = field->contentsRect().width() - 2 * field->margin() - 2 * std::max(field->indent(), 0);
    field->setFont(fittingFont(field->font(), field->text(), width));
}

bool performBorderlessClose(QWidget *window) { return window && window->close(); }

QImage resizedImage(const QImage &image, const QSize &size) { return resized(image, size); }
QPixmap resizedImage(const QPixmap &image, const QSize &size) { return resized(image, size); }

QImage resizedImageAccountingForScaleFactor(const QImage &image, const QSize &size)
{
    return resizedImage(image, dividedByScaleFactor(size));
}

QPixmap resizedImageAccountingForScaleFactor(const QPixmap &image, const QSize &size)
{
    return resizedImage(image, dividedByScaleFactor(size));
}

int selectedTabViewIndex(const QTabWidget *tabView) { return tabView ? tabView->currentIndex() : -1; }
