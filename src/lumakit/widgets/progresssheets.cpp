// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "progresssheets.h"

#include <lumakit/core/associatedvalue.h>
#include <lumakit/core/dispatchhelpers.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>
#include <utility>

// Long-running work drives its sheet through tasks queued to the main thread and holds no handle
// to the sheet. begin() builds a ProgressSheetWindow as a child of the window and attaches its
// parts under the variant's keys; later tasks find the parts again by those keys. A part that
// isn't there, because the sheet was closed or never begun, comes back null and the task skips it.
// end() closes the sheet and clears the keys for the next begin.
const AssociationKey LWProgressDetailInfo;
const AssociationKey LWProgressSheet;
const AssociationKey LWProgressIndicator;
const AssociationKey LWCountedProgressDetailInfo;
const AssociationKey LWCountedProgressSheet;
const AssociationKey LWCountedProgressIndicator;
const AssociationKey LWExtendedProgressDetailInfo1;
const AssociationKey LWExtendedProgressDetailInfo2;
const AssociationKey LWExtendedProgressSheet;
const AssociationKey LWExtendedProgressIndicator;

namespace {

enum class Variant { Simple, Counted, Extended };

// detail2 is a pointer, not a reference, so that it can be null for a variant with one detail
// line.
struct Keys
{
    const AssociationKey &sheet;
    const AssociationKey &indicator;
    const AssociationKey &detail1;
    const AssociationKey *detail2;
};

Keys keysOf(Variant variant)
{
    switch (variant) {
    case Variant::Simple:
        return {LWProgressSheet, LWProgressIndicator, LWProgressDetailInfo, nullptr};
    case Variant::Counted:
        return {LWCountedProgressSheet, LWCountedProgressIndicator, LWCountedProgressDetailInfo, nullptr};
    case Variant::Extended:
        break;
    }
    return {LWExtendedProgressSheet, LWExtendedProgressIndicator, LWExtendedProgressDetailInfo1,
            &LWExtendedProgressDetailInfo2};
}

// Gives null when the key holds nothing, the part has been deleted since, or it is not a T;
// callers test for that instead of tracking whether a sheet is open.
template <typename T> T *attached(QWidget *window, const AssociationKey &key)
{
    return qobject_cast<T *>(associatedValueForKey(window, key).value<QPointer<QObject>>().data());
}

// Parts go in as guarded pointers because a sheet the user closes deletes itself while its keys
// are still set. A null part clears the key.
void attach(QWidget *window, QObject *part, const AssociationKey &key)
{
    setAssociatedValue(window, part ? QVariant::fromValue(QPointer<QObject>(part)) : QVariant(), key);
}

// A label that shows the middle of a text too long for it as "…".
class MiddleElidedLabel final : public QLabel
{
public:
    using QLabel::QLabel;
    void setFullText(const QString &text)
    {
        // Kept apart from text(), which holds only the shortened form and could not be elided
        // afresh for another width.
        m_text = text;
        setToolTip(text);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_text, Qt::ElideMiddle, width())); }
    QString m_text;
};

// The panel itself. Escape and Cancel stop the work where it can be stopped, and
// otherwise do nothing; the sheet stays until its work ends it. A close (the window
// manager's button, or the application quitting, which must never be refused) takes it
// away at once, and stops the work where it can.
class ProgressSheetWindow final : public QDialog
{
public:
    ProgressSheetWindow(QWidget *parent, Variant variant, const QString &message, std::function<void()> cancel)
        : QDialog(parent), m_cancel(std::move(cancel))
    {
        setObjectName(QStringLiteral("ProgressSheet"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowModality(Qt::WindowModal);
        setWindowTitle(QGuiApplication::applicationDisplayName());
        const bool extended = variant == Variant::Extended;
        const int width = extended ? 500 : 400;
        const int height = extended ? 150 : 120;

        QFont bold = font();
        bold.setBold(true);
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * 0.8);
        // The panel is laid out for lines 17 units high; a larger desktop font scales it.
        const double scale = std::max(1.0, QFontMetricsF(bold).height() / 17.0);
        // Offsets count up from the panel's bottom edge, Qt's down from the top: a message line at
        // 90 in a 120 unit panel lands at 120 - 90 - 17 = 13, before scaling.
        const auto place = [&](QWidget *widget, int x, int yFromBottom, int w, int h) {
            widget->setGeometry(int(std::lround(x * scale)), int(std::lround((height - yFromBottom - h) * scale)),
                                int(std::lround(w * scale)), int(std::lround(h * scale)));
        };
        const auto line = [&](QLabel *label, int yFromBottom) {
            label->setAlignment(Qt::AlignCenter);
            label->setTextInteractionFlags(Qt::NoTextInteraction);
            place(label, 18, yFromBottom, width - 36, 17);
        };

        auto *messageLabel = new QLabel(message, this);
        messageLabel->setFont(bold);
        line(messageLabel, extended ? 120 : 90);
        detail1 = new QLabel(this);
        line(detail1, extended ? 95 : 65);
        // The second detail line takes the place the single one has otherwise (65), so the
        // extended panel is 30 units taller and its upper lines sit 30 higher.
        if (extended) {
            detail2 = new MiddleElidedLabel(this);
            detail2->setFont(small);
            line(detail2, 65);
        }
        m_waiting = new QLabel(
            QCoreApplication::translate("ProgressSheet", "Please wait until the operation finishes\u2026"), this);
        line(m_waiting, 14);
        bar = new QProgressBar(this);
        bar->setTextVisible(false);
        place(bar, 20, 41, width - 40, 20);
        if (variant != Variant::Counted)
            bar->setRange(0, 0); // animated
        else
            bar->setRange(0, 100);

        int contentHeight = int(std::lround(height * scale));
        if (m_cancel) {
            m_cancelButton = new QPushButton(QCoreApplication::translate("ProgressSheet", "Cancel"), this);
            // The button keeps its own size hint, which already follows the font, and goes below
            // the scaled panel. With a hint 30 high at scale 1, a 120 high sheet grows to 120 + 30
            // + 12 = 162.
            const QSize hint = m_cancelButton->sizeHint();
            m_cancelButton->setGeometry(int(std::lround((width - 18) * scale)) - hint.width(), contentHeight,
                                        hint.width(), hint.height());
            connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });
            contentHeight += hint.height() + int(std::lround(12 * scale));
        }
        setFixedSize(int(std::lround(width * scale)), contentHeight);
    }

    void end()
    {
        // Set before close(), whose closeEvent() would otherwise take this for the user's close
        // and call the cancel function.
        m_ending = true;
        close();
    }

    QLabel *detail1 = nullptr;
    MiddleElidedLabel *detail2 = nullptr;
    QProgressBar *bar = nullptr;

protected:
    // Reached from Cancel, from Escape through QDialog, and from closeEvent(). QDialog::reject()
    // is not called, as it would hide the sheet while the work still runs.
    void reject() override
    {
        if (!m_cancel)
            return;
        // Once: the work stops in its own time and then ends the sheet.
        const std::function<void()> cancel = std::exchange(m_cancel, {});
        m_cancelButton->setEnabled(false);
        m_waiting->setText(QCoreApplication::translate("ProgressSheet", "Stopping\u2026"));
        // Runs last and from the local copy, so nothing of the sheet is used once the caller's
        // code has run.
        cancel();
    }
    void closeEvent(QCloseEvent *event) override
    {
        // Once Cancel was pressed m_cancel is empty, so a close after it does not ask the work to
        // stop twice.
        if (!m_ending && m_cancel)
            reject();
        event->accept(); // not QDialog's, which would refuse while the sheet stays
    }

private:
    std::function<void()> m_cancel;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_waiting = nullptr;
    bool m_ending = false;
};

void bringToFront(QWidget *window)
{
    QWidget *top = window->window();
    top->raise();
    top->activateWindow();
}

// Runs `work` on the main thread, in call order, while the window still exists.
void onMain(const QPointer<QWidget> &window, std::function<void(QWidget *)> work)
{
    // Queued even from the main thread, since running at once could overtake tasks queued earlier.
    // The guarded pointer is copied in and tested only when the task runs.
    dispatch_async_main([window, work = std::move(work)] {
        if (window)
            work(window);
    });
}

void begin(const QPointer<QWidget> &window, Variant variant, const QString &message, std::function<void()> cancel = {})
{
    onMain(window, [variant, message, cancel = std::move(cancel)](QWidget *window) {
        const Keys keys = keysOf(variant);
        auto *sheet = new ProgressSheetWindow(window, variant, message, cancel);
        // Attached in the task that makes the sheet, so updates queued after it find the parts.
        // The keys hold one sheet: a second begin before the end would leave the first out of
        // end()'s reach.
        attach(window, sheet, keys.sheet);
        attach(window, sheet->bar, keys.indicator);
        attach(window, sheet->detail1, keys.detail1);
        if (keys.detail2)
            attach(window, sheet->detail2, *keys.detail2);
        bringToFront(window);
        sheet->show();
    });
}

void end(const QPointer<QWidget> &window, Variant variant, bool activate)
{
    onMain(window, [variant, activate](QWidget *window) {
        const Keys keys = keysOf(variant);
        if (activate)
            bringToFront(window);
        // ProgressSheetWindow has no Q_OBJECT, so qobject_cast cannot name it; the lookup asks for
        // a QWidget and dynamic_cast does the rest. Null when the user already closed the sheet.
        if (auto *sheet = dynamic_cast<ProgressSheetWindow *>(attached<QWidget>(window, keys.sheet)))
            sheet->end();
        // close() only schedules the deletion, so without this the keys would still lead to the
        // closed sheet until the event loop deletes it.
        attach(window, nullptr, keys.sheet);
        attach(window, nullptr, keys.indicator);
        attach(window, nullptr, keys.detail1);
        if (keys.detail2)
            attach(window, nullptr, *keys.detail2);
    });
}

void setDetail(const QPointer<QWidget> &window, const AssociationKey &key, const QString &text)
{
    // `key` is captured by reference and used after this call has returned, so it must be one of
    // the namespace-scope keys above, not a local.
    onMain(window, [&key, text](QWidget *window) {
        // Tried first, because plain setText() would bypass the full text this label keeps, and
        // its next resize would bring the old text back.
        if (auto *label = dynamic_cast<MiddleElidedLabel *>(attached<QLabel>(window, key)))
            label->setFullText(text);
        else if (QLabel *plain = attached<QLabel>(window, key))
            plain->setText(text);
    });
}

} // namespace

void beginProgress(const QPointer<QWidget> &window, const QString &message) { begin(window, Variant::Simple, message); }

void setProgressMessage(const QPointer<QWidget> &window, const QString &text)
{
    setDetail(window, LWProgressDetailInfo, text);
}

void endProgress(const QPointer<QWidget> &window) { end(window, Variant::Simple, true); }

void beginCountedProgress(const QPointer<QWidget> &window, const QString &message)
{
    begin(window, Variant::Counted, message);
}

void beginCountedProgress(const QPointer<QWidget> &window, const QString &message, std::function<void()> cancel)
{
    begin(window, Variant::Counted, message, std::move(cancel));
}

void setCountedProgress(const QPointer<QWidget> &window, double value, const QString &text)
{
    setDetail(window, LWCountedProgressDetailInfo, text);
    onMain(window, [value](QWidget *window) {
        // Clamped before rounding: 42.6 shows as 43, 150 as 100 and -5 as 0. NaN and the
        // infinities, which lround() cannot turn into a number, show as 0.
        if (QProgressBar *bar = attached<QProgressBar>(window, LWCountedProgressIndicator))
            bar->setValue(std::isfinite(value) ? int(std::lround(std::clamp(value, 0.0, 100.0))) : 0);
    });
}

void endCountedProgress(const QPointer<QWidget> &window) { end(window, Variant::Counted, true); }

void beginExtendedProgress(const QPointer<QWidget> &window, const QString &message)
{
    begin(window, Variant::Extended, message);
}

void setExtendedProgressMessage(const QPointer<QWidget> &window, const QString &text)
{
    setDetail(window, LWExtendedProgressDetailInfo1, text);
}

void setExtendedProgressDetail(const QPointer<QWidget> &window, const QString &text)
{
    setDetail(window, LWExtendedProgressDetailInfo2, text);
}

// With `activate` false the window is not raised; the ends of the other two variants pass true.
void endExtendedProgress(const QPointer<QWidget> &window, bool activate) { end(window, Variant::Extended, activate); }
