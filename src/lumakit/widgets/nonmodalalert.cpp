// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "nonmodalalert.h"

#include "alert.h"
#include "fakealertwindow.h"
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>

#include "namedimage.h"

#include <lumakit/foundation/strings.h>
#include <platform/dispatch.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {
// Geometry in logical pixels; the layout is the classic alert's, with y counted from
// the top (the window height H is known before anything is placed).
constexpr int kWindowWidth = 420;
constexpr int kMessageWidth = 300;
constexpr int kTitlePixelSize = 14;
constexpr int kMessagePixelSize = 11;

QFont messageFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(kMessagePixelSize);
    return font;
}

// The message's layout, shared by the measurement and the view showing it, so the
// window grows exactly as much as the text needs.
void setUpMessageDocument(QTextDocument *document, const QString &message)
{
    document->setDefaultFont(messageFont());
    document->setDocumentMargin(0);
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft);
    document->setDefaultTextOption(option);
    document->setPlainText(message);
    document->setTextWidth(kMessageWidth);
}

// The laid-out height of the message in a 300 pixel column, without the empty line a
// trailing line break leaves; 0 for an empty message.
int messageHeight(const QString &message)
{
    if (message.isEmpty())
        return 0;
    QTextDocument document;
    setUpMessageDocument(&document, message);
    qreal height = document.size().height();
    if (message.endsWith(QLatin1Char('\n')) || message.endsWith(QChar::LineSeparator) ||
        message.endsWith(QChar::ParagraphSeparator))
        height -= document.documentLayout()->blockBoundingRect(document.lastBlock()).height();
    return int(std::ceil(height));
}

QPixmap appIconPixmap()
{
    // A missing image is logged by the lookup.
    const QIcon icon = namedImage(QStringLiteral("AppIcon"));
    return icon.isNull() ? QPixmap() : icon.pixmap(64, 64);
}

struct WindowParts
{
    FakeAlertWindow *window = nullptr;
    QPushButton *button = nullptr;
};

// Builds the window with title, message view, icon and button; height is H.
WindowParts makeWindow(const QString &title, const QString &message, const QString &button, const QPixmap &icon,
                       int height, int messageTop, int messageHeightInView)
{
    auto *window = new FakeAlertWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFixedSize(kWindowWidth, height);

    auto *titleLabel = new QLabel(title, window);
    QFont titleFont = QApplication::font();
    titleFont.setPixelSize(kTitlePixelSize);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel->setWordWrap(true);
    titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    titleLabel->setGeometry(100, 13, kMessageWidth, 17);

    auto *messageView = new QTextEdit(window);
    messageView->setObjectName(QStringLiteral("message"));
    setUpMessageDocument(messageView->document(), message);
    messageView->setLineWrapMode(QTextEdit::FixedPixelWidth);
    messageView->setLineWrapColumnOrWidth(kMessageWidth);
    messageView->setReadOnly(true);
    messageView->setTextInteractionFlags(Qt::NoTextInteraction);
    messageView->setFrameShape(QFrame::NoFrame);
    messageView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageView->setFocusPolicy(Qt::NoFocus);
    messageView->viewport()->setAutoFillBackground(false);
    messageView->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // The classic view sits at x 97 and pads its text; here the text itself lines up
    // with the title at x 100, in the 300 pixel column it was measured in.
    messageView->setGeometry(100, messageTop, kMessageWidth, messageHeightInView);

    auto *iconLabel = new QLabel(window);
    iconLabel->setPixmap(icon);
    iconLabel->setAlignment(Qt::AlignCenter);
    iconLabel->setGeometry(20, 16, 64, 64);

    auto *pushButton = new QPushButton(button, window);
    pushButton->setShortcut(QKeySequence(Qt::Key_Return));
    pushButton->setDefault(true);
    pushButton->setGeometry(315, height - 42, 90, 30);
    return {window, pushButton};
}

void present(QWidget *window)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    window->raise();
    window->activateWindow();
}

// Non-modal windows are made on the main thread; elsewhere the work is queued there.
void onMainThread(dispatch_block_t task)
{
    if (dispatch::isMainThread())
        task();
    else
        dispatch_async_main(std::move(task));
}
} // namespace

void alert_nonmodal(const QString &title, const QString &message, const QString &button)
{
    alert_nonmodal_customicon_block(title, message, button, QIcon());
}

void alert_nonmodal_customicon(const QString &title, const QString &message, const QString &button, const QIcon &icon)
{
    alert_nonmodal_customicon_block(title, message, button, icon);
}

void alert_nonmodal_customicon_block(const QString &title, const QString &message, const QString &button,
                                     const QIcon &icon, std::function<void()> completion)
{
    onMainThread([=] {
        const int height = std::max(messageHeight(message), 30) + 100;
        const QPixmap pixmap = icon.isNull() ? appIconPixmap() : icon.pixmap(64, 64);
        const WindowParts parts = makeWindow(title, message, button, pixmap, height, 40, height - 90);

        lw_log_level(LogError, QStringLiteral("Alert: nonmodal  %@ - %@"), strippedOfNewlines(title),
                     strippedOfNewlines(message));

        QPointer<FakeAlertWindow> weakWindow(parts.window);
        QObject::connect(parts.button, &QPushButton::clicked, parts.window, [weakWindow, completion] {
            // Copied first: closing schedules the window, and this connection, for deletion.
            const std::function<void()> done = completion;
            if (weakWindow)
                weakWindow->close();
            if (done)
                done();
        });
        present(parts.window);
    });
}

void alert_nonmodal_checkbox(const QString &title, const QString &message, const QString &button,
                             const QString &checkboxTitle, int initialState, std::function<void(qint32)> completion)
{
    onMainThread([=] {
        const int height = std::max(messageHeight(message), 50) + 120;
        const WindowParts parts = makeWindow(title, message, button, appIconPixmap(), height, 40, height - 110);

        auto *checkBox = new QCheckBox(checkboxTitle, parts.window);
        checkBox->setChecked(initialState != 0);
        checkBox->setGeometry(105, height - 79, 310, 24);

        lw_log_level(LogError, QStringLiteral("Alert: nonmodal checkbox %@ - %@"), strippedOfNewlines(title),
                     strippedOfNewlines(message));

        QPointer<FakeAlertWindow> weakWindow(parts.window);
        QPointer<QCheckBox> weakBox(checkBox);
        QObject::connect(parts.button, &QPushButton::clicked, parts.window, [weakWindow, weakBox, completion] {
            const std::function<void(qint32)> done = completion;
            if (done)
                done(weakBox && weakBox->isChecked() ? 1 : 0);
            if (weakWindow)
                weakWindow->close();
        });
        present(parts.window);
    });
}
