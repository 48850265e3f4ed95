// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "alert.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/diagnostics/supportmail.h>

#include <lumakit/foundation/strings.h>
#include <lumakit/foundation/urls.h>

#include <platform/bundle.h>
#include <platform/dispatch.h>
#include <platform/userdefaults.h>

#include <QApplication>

#include <QButtonGroup>
#include <QCursor>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QWindow>
#include <atomic>

#include <algorithm>
#include <type_traits>
#include <unistd.h>

namespace {
// The width given to the single-control accessories (line edit, text editor, colour button,
// popup). It is a minimum, so AlertBox::widen() may still stretch the box beyond it.
constexpr int kAccessoryWidth = 310;

// A button showing a colour; clicking it opens the colour chooser.
class ColorWell final : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    // The click is wired to choose() here, so the button edits its own colour. Code that puts it
    // in an alert only reads color() once the alert has ended.
    explicit ColorWell(const QColor &color, QWidget *parent = nullptr) : QPushButton(parent), m_color(color)
    {
        setObjectName(QStringLiteral("colorWell"));
        connect(this, &QPushButton::clicked, this, &ColorWell::choose);
    }

    QColor color() const { return m_color; }
    void setColor(const QColor &color)
    {
        // Only a repaint is asked for; no signal tells others of the change, so the colour has to
        // be fetched through color().
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The ordinary button is drawn first and the swatch over it, so the frame, focus and
        // pressed looks of the style remain visible around the colour.
        QPushButton::paintEvent(event);
        QPainter painter(this);
        // Insets the swatch from the button's edge: a button of 310 by 28 gets a swatch of 294 by
        // 16.
        const QRect swatch = rect().adjusted(8, 6, -8, -6);
        if (m_color.alpha() < 255) { // show transparency against a checkerboard
            painter.fillRect(swatch, Qt::white);
            painter.fillRect(swatch, QBrush(Qt::lightGray, Qt::Dense4Pattern));
        }
        // For a translucent colour this blends with the pattern painted just before, so it has to
        // come after it.
        painter.fillRect(swatch, m_color);
        painter.setPen(palette().color(QPalette::Dark));
        // A one pixel outline covers one pixel more than its rectangle to the right and below,
        // hence the shrinking by one to keep it on the swatch.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }

private:
    void choose()
    {
        // Starts from the present colour and blocks in its own event loop. Cancelling leaves
        // m_color as it was.
        QColorDialog dialog(m_color, this);
        dialog.setOption(QColorDialog::ShowAlphaChannel);
        if (dialog.exec() == QDialog::Accepted)
            setColor(dialog.selectedColor());
    }

    QColor m_color;
};

QString applicationTitle()
{
    // The framework object may not exist yet, so this falls back to Qt's application name. Only a
    // null name falls back: one that is empty but not null is used as it is.
    const QString name = lw ? lw->appName() : QString();
    return name.isNull() ? QCoreApplication::applicationName() : name;
}

QString applicationVersion()
{
    if (lw)
        return lw->appVersionString();
    // Without the framework object the version is read from the main bundle's information
    // dictionary. A missing entry gives a null string.
    const QVariant version =
        Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"));
    return version.isValid() ? version.toString() : QString();
}

// Runs an alert on the main thread: at once there, else queued and awaited.
template <typename F> std::invoke_result_t<F> onMainThread(F &&body)
{
    // Waiting for the main thread from the main thread itself would never end, so the body is
    // called directly there.
    if (dispatch::isMainThread())
        return body();
    // The result type must be default constructible and assignable, which rules out a body
    // returning void. Capturing by reference is sound because this frame stays alive until the
    // awaited body has finished.
    std::invoke_result_t<F> result{};
    dispatch_sync_main([&] { result = body(); });
    return result;
}

// The state behind AlertAnswersForTesting, one set for the whole process. A test may fill or read
// it on one thread while an alert consumes it on the main thread, so its fields are touched only
// with the lock held.
struct ScriptedAnswers
{
    QMutex lock;
    bool active = false;
    QList<AlertAnswersForTesting::Answer> answers;
    QList<AlertAnswersForTesting::Question> asked;
};

ScriptedAnswers &scriptedAnswers()
{
    // Created on first use, which C++ guarantees to happen once even when several threads arrive
    // together.
    static ScriptedAnswers answers;
    return answers;
}

// Takes the oldest queued answer, so answers are used in the order given, one for each alert run.
// With an empty queue there is no value and AlertPanel::run() goes on to show the real box.
std::optional<AlertAnswersForTesting::Answer> takeScriptedAnswer()
{
    ScriptedAnswers &scripted = scriptedAnswers();
    QMutexLocker locker(&scripted.lock);
    if (scripted.answers.isEmpty())
        return std::nullopt;
    return scripted.answers.takeFirst();
}

// The message box sizes itself to its texts whenever it is shown or its layout changes,
// capped well below the screen's width: short alerts come out cramped and a wide
// accessory is clipped. This widens it afterwards to a comfortable minimum, or as far as
// its controls need within the screen.
class AlertBox final : public QMessageBox
{
    Q_OBJECT
public:
    using QMessageBox::QMessageBox;

    // The window the alert concerns: it is centred on that one and stays above it; with
    // none, it is centred on the screen.
    void setHost(QWidget *host)
    {
        // Held by a QPointer, so a host destroyed while the alert is open turns into null instead
        // of dangling.
        m_host = host;
        // Forces the native window into being. Before that windowHandle() is null, and the
        // transient parent has to be set before the box is first shown.
        winId();
        if (QWindow *window = windowHandle())
            window->setTransientParent(host && host->windowHandle() ? host->windowHandle() : nullptr);
    }

protected:
    bool event(QEvent *event) override
    {
        // The base class goes first because it does its own sizing on these events; widening
        // before it would be undone.
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
            widen();
        // Centring follows widening since it uses the final frame size. It happens on showing
        // only, so a later layout change does not pull back a box the user has moved.
        if (event->type() == QEvent::Show)
            centre();
        return handled;
    }

private:
    static constexpr int kMinimumWidth = 420;

    // Runs once the box has its size, before the window is mapped.
    void centre()
    {
        // Without a host the screen under the mouse pointer is taken. That can be null when the
        // pointer is on no screen, and then the primary screen serves.
        const QScreen *shown = m_host ? m_host->screen() : QGuiApplication::screenAt(QCursor::pos());
        if (!shown)
            shown = QGuiApplication::primaryScreen();
        if (!shown)
            return;
        const QRect area = shown->availableGeometry();
        // With a host the box is centred on the host's frame, but it is still confined to the
        // available area of the host's screen.
        const QRect over = m_host ? m_host->frameGeometry() : area;
        QRect frame = frameGeometry();
        frame.moveCenter(over.center());
        // Its title bar stays on the screen, also over a window partly off it.
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
        // The inner maximum keeps the upper bound from falling below the lower one, which
        // std::clamp does not permit. With an area from 0 to 767 and a frame 900 high, the bound
        // is max(0, -133) = 0, so the top edge stays visible and the bottom runs over.
        frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
        move(frame.topLeft());
    }

    void widen()
    {
        // Layout requests also arrive while the box is being put together; until it is visible its
        // width means nothing yet.
        QLayout *grid = layout();
        if (!grid || !isVisible())
            return;
        // Takes the largest of the present width, the minimum and what the controls need. A box
        // 300 wide whose layout needs 350 becomes 420; if the layout needs 600 it becomes 600,
        // unless the screen is less than 640 wide.
        int wanted = std::max({width(), kMinimumWidth, grid->totalMinimumSize().width()});
        if (const QScreen *shown = screen())
            wanted = std::min(wanted, shown->availableGeometry().width() - 40);
        // The box is only ever widened. Once it has the wanted width this returns, which also ends
        // the chain of events a resize sets off.
        if (wanted <= width())
            return;
        // Wrapped text needs fewer lines in a wider box, so the height is worked out again for the
        // new width. It is still kept at or above the layout's minimum.
        const int height = grid->hasHeightForWidth() ? grid->totalHeightForWidth(wanted) : 0;
        setFixedSize(wanted, std::max(height, grid->totalMinimumSize().height()));
        // As the box does after sizing itself: the resize must not start another round.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }

    QPointer<QWidget> m_host;
};

// The window an alert concerns: the active one, else the one shown most recently
// brought forward; none while no window is shown (a question from the tray).
QWidget *alertHost()
{
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    // Without an active window this looks for a normal window or dialog on display. Popups, tool
    // tips and tool windows are passed over by their type, and message boxes by their class, so
    // one alert does not become the host of another here.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && !widget->isMinimized() && (type == Qt::Window || type == Qt::Dialog) &&
            !qobject_cast<QMessageBox *>(widget))
            return widget;
    }
    return nullptr;
}

// The standard alert panel: the main text in bold, the informative text under it, an
// optional check box and accessory control, and buttons in argument order.
class AlertPanel final
{
public:
    // Sets up the texts and icon of one alert. The callers then add buttons and controls, call
    // run() once, and read the controls while the panel still exists, because they are destroyed
    // with its box.
    AlertPanel(const QString &text, const QString &informative, const QIcon &icon = {})
    {
        m_box.setWindowTitle(applicationTitle());
        // The texts may contain file names or error details; as plain text, characters such as <
        // and & appear literally and are not taken for markup.
        m_box.setTextFormat(Qt::PlainText);
        m_box.setText(text);
        if (!informative.isEmpty())
            m_box.setInformativeText(informative);
        // The main text reads as the alert's headline, as on other desktops.
        m_box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"));
        // An alert without an icon of its own shows the application's window icon; if that is null
        // too, the box stays without a picture.
        const QIcon shown = icon.isNull() ? QApplication::windowIcon() : icon;
        if (!shown.isNull())
            m_box.setIconPixmap(shown.pixmap(64, 64));
    }

    // Buttons in argument order; the first is the default (Return). Each takes its role
    // (run()), so the platform's own order applies to them.
    void addButton(const ButtonTitle &title, bool useKeyEquivalent = false)
    {
        // A null title adds nothing, and answers count only the buttons really added. With a
        // default title, no alternate and a third title, the third one's answer is
        // AlertFirstButton + 1, not + 2.
        if (title.isNull())
            return;
        // The role is provisional: it depends on the total number of buttons, which is known only
        // in run(). The list m_buttons keeps the argument order, whatever order the platform
        // displays.
        QPushButton *button = m_box.addButton(title.text, QMessageBox::AcceptRole);
        if (useKeyEquivalent && !title.keyEquivalent.isEmpty())
            button->setShortcut(title.keyEquivalent);
        m_buttons << button;
    }

    void addButtons(const QStringList &titles)
    {
        // At most three buttons are made; further titles are dropped without notice.
        for (const QString &title : titles.mid(0, 3))
            addButton(title);
    }

    QCheckBox *addCheckBox(const QString &title, bool checked)
    {
        // Made without a parent; the message box takes ownership, so the returned pointer is valid
        // as long as the panel is.
        auto *box = new QCheckBox(title);
        box->setChecked(checked);
        m_box.setCheckBox(box);
        return box;
    }

    // The control under the texts; `focus` gets the keyboard first.
    void setAccessory(QWidget *accessory, QWidget *focus = nullptr)
    {
        // The control is remembered here and put into the layout only by run(). It is kept twice
        // because m_accessory is later replaced by the surrounding frame, while scripted answers
        // need the control itself.
        m_accessory = accessory;
        m_content = accessory;
        m_focus = focus;
    }

    // `defaultIndex` picks the default button; any but the first is also the one that
    // Escape presses, and the answer when the box closes without a button pressed.
    // The first button destroys what the alert is about.
    void setDestructive() { m_destructive = true; }

    // Finishes the panel, shows it and blocks until it is answered. The result is AlertFirstButton
    // plus the button's position in argument order, so pressing the second of three gives
    // AlertFirstButton + 1 wherever the platform put it.
    int run(bool bringToFront, qsizetype defaultIndex = 0)
    {
        // There is at least one button from here on, which the clamping and the at() calls below
        // rely on.
        if (m_buttons.isEmpty())
            addButton(QStringLiteral("OK"));
        // An index beyond the buttons is pulled back: alert_destructive() asks for 1, and with
        // only one button added it becomes 0.
        defaultIndex = std::clamp<qsizetype>(defaultIndex, 0, m_buttons.size() - 1);
        // Must come before the default and escape buttons are chosen: adding a button anew first
        // removes it from the box, which would clear either choice.
        assignRoles();
        m_box.setDefaultButton(qobject_cast<QPushButton *>(m_buttons.at(defaultIndex)));
        // A sole button, or a default other than the first, also answers Escape. In a destructive
        // alert with two buttons, Return and Escape thus both press the second one and the
        // destructive button needs a deliberate choice.
        if (m_buttons.size() == 1 || defaultIndex > 0)
            m_box.setEscapeButton(m_buttons.at(defaultIndex));
        else if (QAbstractButton *cancel = buttonTitled(localized(QT_TRANSLATE_NOOP("Localizable", "Cancel"))))
            m_box.setEscapeButton(cancel); // Escape means Cancel, wherever that button stands
        placeAccessory();
        if (m_focus)
            m_focus->setFocus(Qt::OtherFocusReason); // after setDefaultButton, which takes the focus
        // Asked only when the panel is complete, so a scripted answer meets the same buttons,
        // texts and controls a user would see. No window is shown in that case.
        if (const std::optional<AlertAnswersForTesting::Answer> scripted = takeScriptedAnswer())
            return answerAsScripted(*scripted, defaultIndex);
        // The host is looked up just before showing, so that it is the window in front now and the
        // box itself is not yet among the visible ones.
        m_box.setHost(alertHost());
        if (bringToFront) {
            // The box is shown before exec() because only a visible window can be raised and
            // activated; exec() then runs the modal loop on it.
            m_box.show();
            m_box.raise();
            m_box.activateWindow();
        }
        m_box.exec();
        // Without an escape button the box cannot be closed but by a button; a quit
        // ends it without one.
        const qsizetype index = m_buttons.indexOf(m_box.clickedButton());
        // No clicked button gives index -1, and the default button counts as the answer.
        return AlertFirstButton + int(index < 0 ? defaultIndex : index);
    }

private:
    // The cancelling button (titled Cancel, else the second of two) rejects; a destructive
    // first button is marked so; every other button is an action that accepts. The
    // platforms' orders then keep the cancelling button at one end, never between two
    // actions.
    void assignRoles()
    {
        // The localized title decides first, so Cancel is recognised in any position. Of two
        // buttons without that title the second is taken; with three and no Cancel, none is made
        // the rejecting one.
        QAbstractButton *cancel = buttonTitled(localized(QT_TRANSLATE_NOOP("Localizable", "Cancel")));
        if (!cancel && m_buttons.size() == 2)
            cancel = m_buttons.at(1);
        for (qsizetype i = 0; i < m_buttons.size(); ++i) {
            QAbstractButton *button = m_buttons.at(i);
            // Being the cancelling button outweighs being the first. A sole button accepts even
            // when titled Cancel, unless the panel is destructive, in which case it gets the
            // destructive role.
            const QMessageBox::ButtonRole role = button == cancel && m_buttons.size() > 1 ? QMessageBox::RejectRole
                                                 : i == 0 && m_destructive                ? QMessageBox::DestructiveRole
                                                                                          : QMessageBox::AcceptRole;
            m_box.addButton(button, role);
        }
    }

    QAbstractButton *buttonTitled(const QString &title) const
    {
        // Compares the exact text; of several buttons with the same title the first one added is
        // returned.
        for (QAbstractButton *button : m_buttons)
            if (button->text() == title)
                return button;
        return nullptr;
    }

    // As the user would have answered, on the alert as it would have been shown.
    int answerAsScripted(const AlertAnswersForTesting::Answer &answer, qsizetype defaultIndex)
    {
        // Recorded before the answer is applied, so the question's text is what the field or
        // editor held at first and not what the script enters.
        AlertAnswersForTesting::Question question{m_box.text(), m_box.informativeText(), {}, {}};
        for (const QAbstractButton *button : std::as_const(m_buttons))
            question.buttons << button->text();
        // These casts need the accessory itself; at this point m_accessory is already the frame
        // around it. For other controls both are null and the answer's text has no effect.
        auto *field = qobject_cast<QLineEdit *>(m_content);
        auto *editor = qobject_cast<QPlainTextEdit *>(m_content);
        if (field)
            question.text = field->text();
        else if (editor)
            question.text = editor->toPlainText();
        {
            ScriptedAnswers &scripted = scriptedAnswers();
            QMutexLocker locker(&scripted.lock);
            scripted.asked << question;
        }
        // An answer that does not mention the check box leaves it as the alert set it up.
        if (QCheckBox *box = m_box.checkBox(); box && answer.checked)
            box->setChecked(*answer.checked);
        // Null means leave the text alone, while an empty text that is not null clears the
        // control. A read-only viewer keeps its contents either way.
        if (!answer.text.isNull()) {
            if (field)
                field->setText(answer.text);
            else if (editor && !editor->isReadOnly())
                editor->setPlainText(answer.text);
        }
        // An answer without a button title presses the default button, after the check box and
        // text have been applied.
        if (answer.button.isEmpty())
            return AlertFirstButton + int(defaultIndex);
        const qsizetype index = question.buttons.indexOf(answer.button);
        // A title the alert does not offer means the test and the code disagree, so the program is
        // stopped at once with both names in the message.
        if (index < 0)
            qFatal("no button \"%s\" in the alert \"%s\"", qPrintable(answer.button), qPrintable(question.title));
        return AlertFirstButton + int(index);
    }

    // Right under the texts (or check box), in their column, above the buttons. The box
    // rebuilds its layout whenever texts, icon or check box change, so this comes last.
    void placeAccessory()
    {
        if (!m_accessory)
            return;
        // Framed by a little space, as the box sets its check box apart from the buttons.
        auto *frame = new QWidget;
        // Putting the control into this layout makes the frame its parent, and adding the frame to
        // the box's layout makes the box the frame's. Everything is then deleted with the panel.
        auto *frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 2, 0, 10);
        frameLayout->addWidget(m_accessory);
        m_accessory = frame;
        // The box's inner arrangement belongs to Qt, so each part is looked up and may be missing.
        // Without the grid, the buttons or the text label, the accessory is simply appended to the
        // layout.
        auto *grid = qobject_cast<QGridLayout *>(m_box.layout());
        auto *buttons = m_box.findChild<QDialogButtonBox *>();
        auto *label = m_box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        const int buttonsIndex = grid && buttons ? grid->indexOf(buttons) : -1;
        const int labelIndex = grid && label ? grid->indexOf(label) : -1;
        if (buttonsIndex < 0 || labelIndex < 0) {
            m_box.layout()->addWidget(m_accessory);
            return;
        }
        int buttonsRow = 0, buttonsColumn = 0, span = 0, buttonsColumnSpan = 0, textColumn = 0;
        grid->getItemPosition(buttonsIndex, &buttonsRow, &buttonsColumn, &span, &buttonsColumnSpan);
        // Only the column matters here; span merely receives the values that are not needed.
        grid->getItemPosition(labelIndex, &span, &textColumn, &span, &span);
        // The first free row after the texts' column; the icon beside them may leave one.
        int row = 0;
        for (int i = 0; i < grid->count(); ++i) {
            int itemRow = 0, itemColumn = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &itemRow, &itemColumn, &rowSpan, &columnSpan);
            // Counts widgets in the text column, leaving out spacers and the button row. With the
            // main text in row 0 and the informative text in row 1, each one row high, the result
            // is row 2.
            if (i != buttonsIndex && itemColumn == textColumn && grid->itemAt(i)->widget())
                row = std::max(row, itemRow + rowSpan);
        }
        // A row is free between the texts and the buttons, so nothing has to be moved.
        if (row < buttonsRow) {
            grid->addWidget(m_accessory, row, textColumn);
            return;
        }
        // The buttons occupy the row the accessory needs. They are taken out and put back one row
        // lower with their old column and span: if both were at row 2, the accessory gets row 2
        // and the buttons row 3. Removing from a layout does not delete the widget.
        grid->removeWidget(buttons);
        grid->addWidget(m_accessory, row, textColumn);
        grid->addWidget(buttons, row + 1, buttonsColumn, 1, buttonsColumnSpan);
    }

    AlertBox m_box;
    QList<QAbstractButton *> m_buttons;
    QWidget *m_accessory = nullptr;
    QWidget *m_content = nullptr; // the accessory itself, m_accessory being its frame once placed
    QWidget *m_focus = nullptr;
    bool m_destructive = false;
};

QLineEdit *makeLineEdit(bool secure)
{
    // Returned without a parent; it gets one when the panel places it as its accessory.
    auto *field = new QLineEdit;
    field->setMinimumWidth(kAccessoryWidth);
    if (secure)
        field->setEchoMode(QLineEdit::Password); // also keeps it from input-method history
    return field;
}

QPlainTextEdit *makeTextEditor()
{
    auto *editor = new QPlainTextEdit;
    editor->setMinimumSize(kAccessoryWidth, 200);
    editor->setFrameShape(QFrame::NoFrame);
    // Lines wrap at the editor's width, so there is nothing to scroll to sideways.
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return editor;
}

// Cuts at a UTF-16 boundary that does not split a surrogate pair.
QString headOf(const QString &text, qsizetype count)
{
    // A high surrogate as the last unit kept would lose its partner. For a count of 70 with such a
    // unit at position 69, only 69 units are returned.
    if (count > 0 && count < text.size() && text.at(count - 1).isHighSurrogate())
        --count;
    return text.left(count);
}

QString tailOf(const QString &text, qsizetype count)
{
    // The mirror case of headOf(): if the tail would begin with the second half of a pair, it
    // begins one unit later. A count not below the text's length gives the whole text.
    const qsizetype start = text.size() - count;
    if (start > 0 && start < text.size() && text.at(start).isLowSurrogate())
        --count;
    return text.right(count);
}

QString matrixTitle(const QString &choice)
{
    // Radio button texts do not wrap, so a long choice is shortened in the middle and its
    // beginning and end stay readable. A choice of 151 units becomes at most 70 + 5 + 70 = 145;
    // one of 150 is kept whole.
    if (choice.size() <= 150)
        return choice;
    return makeString(QStringLiteral("%@ […] %@"), headOf(choice, 70), tailOf(choice, 70));
}

// The shared body of the plain and the secure input. The field starts empty whatever text holds on
// entry, and text is overwritten whichever button was pressed, so callers must look at the answer
// before using it.
int inputAlert(const QString &prompt, const QStringList &buttons, QString &text, bool secure)
{
    return onMainThread([&] {
        AlertPanel panel(prompt, {});
        panel.addButtons(buttons);
        QLineEdit *field = makeLineEdit(secure);
        // The field is also named as the focus, so the user can type at once, although a button is
        // the default.
        panel.setAccessory(field, field);
        lw_log_level(LogError, QStringLiteral("Alert Input: %@@"), strippedOfNewlines(prompt));
        const int answer = panel.run(false);
        text = field->text();
        // Only the number of the button is logged, not what was typed, which may be a password.
        lw_log_level(LogError, QStringLiteral("Alert Input: finished %li"), answer);
        return answer;
    });
}

void dontWarnAgain(const QString &key, const QString &logName, const QString &title, const QString &message,
                   const QString &button, const QString &suppressionTitle)
{
    // Captures by value, since off the main thread the block is queued and runs after this
    // function and its arguments are gone.
    auto show = [=] {
        // Checked when the block runs and not when it is queued, so a request that waited while an
        // earlier alert with the same key was answered and ticked stays silent.
        if (defaultInt(key) != 0)
            return;
        AlertPanel panel(title, message);
        panel.addButton(button);
        QCheckBox *suppress = panel.addCheckBox(suppressionTitle, false);
        lw_log_level(LogError, QStringLiteral("%@: %@ - %@"), logName, strippedOfNewlines(title),
                     strippedOfNewlines(message));
        panel.run(true);
        lw_log_level(LogError, QStringLiteral("%@: finished"), logName);
        // Written in both cases; 0 means the question comes again next time.
        setDefaultInt(key, suppress->isChecked() ? 1 : 0);
    };
    // Unlike the alerts that return an answer, this one does not make another thread wait: the
    // caller goes on before the user has seen anything.
    if (dispatch::isMainThread())
        show();
    else
        dispatch_async_main(show);
}
} // namespace

int alert_customicon(const QString &title, const QString &message, const ButtonTitle &defaultButton,
                     const ButtonTitle &alternateButton, const ButtonTitle &otherButton, const QIcon &icon)
{
    // The whole life of the panel lies inside this block, because widgets may be made, used and
    // destroyed only on the main thread. The other alerts follow the same pattern.
    return onMainThread([&] {
        lw_log_level(LogError, QStringLiteral("Alert: %@ - %@"), strippedOfNewlines(title),
                     strippedOfNewlines(message));
        AlertPanel panel(title, message, icon);
        panel.addButton(defaultButton, true);
        panel.addButton(alternateButton, true);
        // The third title's attached value is not used.
        panel.addButton(otherButton.isNull() ? ButtonTitle() : ButtonTitle(otherButton.text));
        const int answer = panel.run(true);
        lw_log_level(LogError, QStringLiteral("Alert: finished %li"), answer);
        return answer;
    });
}

int alert(const QString &title, const QString &message, const ButtonTitle &defaultButton,
          const ButtonTitle &alternateButton, const ButtonTitle &otherButton)
{
    return alert_customicon(title, message, defaultButton, alternateButton, otherButton, QIcon());
}

int alert_apptitled(const QString &message, const ButtonTitle &defaultButton, const ButtonTitle &alternateButton,
                    const ButtonTitle &otherButton)
{
    return alert_customicon(applicationTitle(), message, defaultButton, alternateButton, otherButton, QIcon());
}

int alert_dontwarnagain_prefs(const QString &key, const QString &title, const QString &message,
                              const ButtonTitle &defaultButton, const ButtonTitle &alternateButton,
                              const QString &suppressionTitle)
{
    // Silenced earlier: -1 is returned without showing anything, so callers have to treat it
    // separately from the buttons' answers.
    if (defaultInt(key) != 0)
        return -1;
    return onMainThread([&] {
        lw_log_level(LogError, QStringLiteral("Alert: %@ - %@"), strippedOfNewlines(title),
                     strippedOfNewlines(message));
        AlertPanel panel(title, message);
        panel.addButton(defaultButton, true);
        panel.addButton(alternateButton, true);
        QCheckBox *suppress = panel.addCheckBox(suppressionTitle, false);
        const int answer = panel.run(true);
        lw_log_level(LogError, QStringLiteral("Alert: finished %li"), answer);
        // The tick is stored whichever button was pressed, unlike in alert_destructive().
        setDefaultInt(key, suppress->isChecked() ? 1 : 0);
        return answer;
    });
}

int alert_destructive(const QString &title, const QString &message, const ButtonTitle &destructiveButton,
                      const ButtonTitle &cancelButton, const QString &suppressionKey, const QString &suppressionTitle)
{
    // An empty key makes the alert one that cannot be silenced: it gets no check box and no stored
    // setting is consulted.
    const bool suppressible = !suppressionKey.isEmpty();
    if (suppressible && defaultInt(suppressionKey) != 0)
        return -1;
    return onMainThread([&] {
        const QString shownTitle = title.isNull() ? applicationTitle() : title;
        lw_log_level(LogError, QStringLiteral("Alert: %@ - %@"), strippedOfNewlines(shownTitle),
                     strippedOfNewlines(message));
        AlertPanel panel(shownTitle, message);
        panel.setDestructive();
        panel.addButton(destructiveButton, true);
        panel.addButton(cancelButton, true);
        QCheckBox *suppress = suppressible ? panel.addCheckBox(suppressionTitle, false) : nullptr;
        // Index 1 makes the cancelling button the default, so a hasty Return does not destroy
        // anything.
        const int answer = panel.run(true, 1);
        lw_log_level(LogError, QStringLiteral("Alert: finished %li"), answer);
        // Only a confirmation is remembered: a tick beside Cancel must not make the next
        // deletion silent.
        if (suppress && suppress->isChecked() && answer == AlertFirstButton)
            setDefaultInt(suppressionKey, 1);
        return answer;
    });
}

void alert_dontwarnagain_version(const QString &identifier, const QString &title, const QString &message,
                                 const QString &button, const QString &suppressionTitle)
{
    // The version is part of the key, so the tick lasts until the version changes: identifier
    // intro with version 2.1 gives _intro_2.1_asked, and version 2.2 asks again.
    dontWarnAgain(makeString(QStringLiteral("_%@_%@_asked"), identifier, applicationVersion()),
                  QStringLiteral("Alert Dontwarnagain"), title, message, button, suppressionTitle);
}

void alert_dontwarnagain_ever(const QString &identifier, const QString &title, const QString &message,
                              const QString &button, const QString &suppressionTitle)
{
    // Without the version in the key, the tick holds across updates.
    dontWarnAgain(makeString(QStringLiteral("_%@_asked"), identifier), QStringLiteral("Alert Dontwarnagainever"), title,
                  message, button, suppressionTitle);
}

int alert_input(const QString &prompt, const QStringList &buttons, QString &text)
{
    return inputAlert(prompt, buttons, text, false);
}

int alert_inputsecure(const QString &prompt, const QStringList &buttons, QString &text)
{
    return inputAlert(prompt, buttons, text, true);
}

int alert_checkbox(const QString &title, const QString &message, const QStringList &buttons,
                   const QString &checkboxTitle, int &state)
{
    return onMainThread([&] {
        AlertPanel panel(title, message);
        panel.addButtons(buttons);
        // Any value but 0 starts ticked. Afterwards state is set to exactly 0 or 1, also when the
        // user cancelled.
        QCheckBox *box = panel.addCheckBox(checkboxTitle, state != 0);
        lw_log_level(LogError, QStringLiteral("Alert Checkbox: %@ - %@"), strippedOfNewlines(title),
                     strippedOfNewlines(message));
        const int answer = panel.run(false);
        state = box->isChecked() ? 1 : 0;
        lw_log_level(LogError, QStringLiteral("Alert Checkbox: finished %li %lu"), answer, state);
        return answer;
    });
}

int alert_colorwell(const QString &prompt, const QStringList &buttons, QColor &color)
{
    return onMainThread([&] {
        AlertPanel panel(prompt, {});
        panel.addButtons(buttons);
        auto *well = new ColorWell(color);
        well->setMinimumSize(kAccessoryWidth, 28);
        panel.setAccessory(well);
        lw_log_level(LogError, QStringLiteral("Alert Colorwell: %@"), strippedOfNewlines(prompt));
        const int answer = panel.run(false);
        // Handed back on every answer, including a cancelling one, so callers that want to keep
        // the old colour must check the answer first.
        color = well->color();
        lw_log_level(LogError, QStringLiteral("Alert Colorwell: finished %li"), answer);
        return answer;
    });
}

int alert_inputtext(const QString &prompt, const QStringList &buttons, QString &text)
{
    return onMainThread([&] {
        AlertPanel panel(prompt, {});
        panel.addButtons(buttons);
        QPlainTextEdit *editor = makeTextEditor();
        // The text passed in is the starting content, in contrast to the one-line input. It is
        // replaced by the editor's contents whatever the answer.
        if (!text.isEmpty())
            editor->setPlainText(text);
        panel.setAccessory(editor);
        lw_log_level(LogError, QStringLiteral("Alert Inputtext: %@"), strippedOfNewlines(prompt));
        const int answer = panel.run(false);
        text = editor->toPlainText();
        lw_log_level(LogError, QStringLiteral("Alert Inputtext: finished %li %@"), answer, strippedOfNewlines(text));
        return answer;
    });
}

int alert_outputtext(const QString &prompt, const QStringList &buttons, const QString &text)
{
    return onMainThread([&] {
        AlertPanel panel(prompt, {});
        panel.addButtons(buttons);
        QPlainTextEdit *viewer = makeTextEditor();
        viewer->setPlainText(text);
        // Keeps the text selectable for copying but not editable; scripted answers respect this
        // flag as well.
        viewer->setReadOnly(true);
        panel.setAccessory(viewer);
        lw_log_level(LogError, QStringLiteral("Alert Outputtext: %@"), strippedOfNewlines(prompt));
        const int answer = panel.run(false);
        lw_log_level(LogError, QStringLiteral("Alert Outputtext: finished %li"), answer);
        return answer;
    });
}

int alert_selection_popup(const QString &prompt, const QStringList &choices, const QStringList &buttons, int &index)
{
    return onMainThread([&] {
        AlertPanel panel(prompt, {});
        panel.addButtons(buttons);
        auto *popup = new QComboBox;
        popup->setMinimumWidth(kAccessoryWidth);
        popup->addItems(choices);
        panel.setAccessory(popup);
        lw_log_level(LogError, QStringLiteral("Alert Selectionpopup: %@"), strippedOfNewlines(prompt));
        const int answer = panel.run(false);
        // The position in choices, starting at 0 with the first one preselected. An empty list of
        // choices gives -1.
        index = popup->currentIndex();
        lw_log_level(LogError, QStringLiteral("Alert Selectionpopup: finished %li %lu"), answer, index);
        return answer;
    });
}

int alert_selection_matrix(const QString &prompt, const QStringList &choices, const QStringList &buttons, int &index)
{
    return onMainThread([&] {
        AlertPanel panel(prompt, {});
        panel.addButtons(buttons);
        auto *matrix = new QWidget;
        matrix->setObjectName(QStringLiteral("selectionMatrix"));
        auto *column = new QVBoxLayout(matrix);
        column->addSpacerItem(
            new QSpacerItem(269, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)); // sized to fit, at least this wide
        // The spacing around the column is removed so the radio buttons line up with the texts
        // above them.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *group = new QButtonGroup(matrix);
        group->setExclusive(true);
        for (qsizetype row = 0; row < choices.size(); ++row) {
            auto *radio = new QRadioButton(matrixTitle(choices.at(row)), matrix);
            radio->setChecked(row == 0);
            // The row serves as the button's id, so checkedId() is directly the index into
            // choices. This holds also when titles repeat or were shortened.
            group->addButton(radio, int(row));
            column->addWidget(radio);
        }
        panel.setAccessory(matrix);
        lw_log_level(LogError, QStringLiteral("Alert Selectionmatrix: %@"), strippedOfNewlines(prompt));
        const int answer = panel.run(false);
        // The first row is ticked from the start and an exclusive group cannot be emptied by
        // clicking, so this is -1 only when there were no choices.
        index = group->checkedId();
        lw_log_level(LogError, QStringLiteral("Alert Selectionmatrix: finished %li %lu"), answer, index);
        return answer;
    });
}

void alert_feedback(const QString &title, const QString &details, bool fatal)
{
    lw_log_level(LogError, QStringLiteral("alert_feedback %@ %@"), title, details);
    // A process without a QApplication cannot show widgets; there the report is only logged, and a
    // fatal one still ends the program below.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Captures by reference, which is allowed because both ways of calling it below finish
        // before this function goes on.
        auto show = [&] {
            // The mail carries the settings as they are now.
            UserDefaults::standardUserDefaults()->synchronize();
            // Shortens only what the box shows: details of 1000 units appear as the first 400 and
            // a note, while the problem report gets them in full.
            const QString shown =
                details.size() > 400
                    ? makeString(QStringLiteral("%@  \u2026\n(Remaining message omitted)"), details.left(400))
                    : details;
            const QString message =
                makeString(QStringLiteral("%@\n\n You can contact our support with detailed information "
                                          "so that we can fix this problem.\n\nInformation: %@"),
                           title, shown);
            const QString heading = localized(fatal ? QT_TRANSLATE_NOOP("Localizable", "Fatal Error")
                                                    : QT_TRANSLATE_NOOP("Localizable", "Error"));
            const QString leave = localized(fatal ? QT_TRANSLATE_NOOP("Localizable", "Quit")
                                                  : QT_TRANSLATE_NOOP("Localizable", "Continue"));
            // Without a problem-report address there is no one to send to: no button that does nothing.
            if (infoString(kBuiltInFeedbackEmailKey).isEmpty()) {
                alert(heading, message, leave);
                return;
            }
            if (alert(heading, message, localized(QT_TRANSLATE_NOOP("Localizable", "Send to support")), leave) ==
                AlertFirstButton)
                sendProblemReport(title, details, fatal);
        };
        if (dispatch::isMainThread())
            show();
        else
            dispatch_sync_main(show);
    }
    // A nonfatal report returns to its caller here; past this point the process ends.
    if (!fatal)
        return;
    // Stored once more because settings may have changed while the alert was open, and _exit()
    // gives nothing a later chance to write them.
    UserDefaults::standardUserDefaults()->synchronize();
    // Other threads may still run: leave without running static destructors.
    _exit(1);
}

void alert_feedback_fatal(const QString &title, const QString &details)
{
    alert_feedback(title, details, true);
    _exit(1); // not reached
}

void alert_feedback_nonfatal(const QString &title, const QString &details) { alert_feedback(title, details, false); }

// Installs the answers for the lifetime of this object. A second object while one exists stops the
// program, since both would share the one queue and the record of questions.
AlertAnswersForTesting::AlertAnswersForTesting(const QList<Answer> &answers)
{
    ScriptedAnswers &scripted = scriptedAnswers();
    QMutexLocker locker(&scripted.lock);
    if (scripted.active)
        qFatal("AlertAnswersForTesting: one at a time");
    scripted.active = true;
    scripted.answers = answers;
    scripted.asked.clear();
}

AlertAnswersForTesting::~AlertAnswersForTesting()
{
    ScriptedAnswers &scripted = scriptedAnswers();
    QMutexLocker locker(&scripted.lock);
    // Answers nobody took are dropped silently; a test that wants to notice them has to look at
    // pending() before this object goes away.
    scripted.active = false;
    scripted.answers.clear();
    scripted.asked.clear();
}

void AlertAnswersForTesting::enqueue(const Answer &answer)
{
    // Appends behind the answers still waiting, so a test can add further ones as it goes along.
    ScriptedAnswers &scripted = scriptedAnswers();
    QMutexLocker locker(&scripted.lock);
    scripted.answers << answer;
}

int AlertAnswersForTesting::pending() const
{
    ScriptedAnswers &scripted = scriptedAnswers();
    QMutexLocker locker(&scripted.lock);
    return int(scripted.answers.size());
}

QList<AlertAnswersForTesting::Question> AlertAnswersForTesting::asked() const
{
    ScriptedAnswers &scripted = scriptedAnswers();
    QMutexLocker locker(&scripted.lock);
    // Returns a copy made under the lock, so the caller can go through it while further alerts are
    // being recorded.
    return scripted.asked;
}

QStringList AlertAnswersForTesting::askedTexts() const
{
    QStringList texts;
    // Works on the copy from asked(), so the lock is not held in the loop. Each entry has the form
    // title|message, in the order the alerts ran.
    for (const Question &question : asked())
        texts << question.title + QLatin1Char('|') + question.message;
    return texts;
}

#include "alert.moc"

namespace {
// Atomic so that beeps may be counted on one thread and read on another without a lock.
std::atomic<int> g_beeps{0};
}

void systemBeep()
{
    // Counted for each call, whether or not the platform makes a sound, which lets
    // systemBeepCount() tell that a beep was requested.
    ++g_beeps;
    QApplication::beep();
}

int systemBeepCount() { return g_beeps.load(); }
