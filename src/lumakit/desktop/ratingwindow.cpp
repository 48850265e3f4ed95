// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ratingwindow.h"

#include <lumakit/core/defaults.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/diagnostics/supportmail.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/namedimage.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Builds a dialog whose three pages share one stack, and closes it once the user has made a final
// choice. The constructor creates all pages up front and wires the buttons; happyClicked and
// problemsClicked only switch pages, while the other handlers close the dialog, after acting if
// there is something to do. The rating buttons depend on which page addresses are configured:
// siteIcon picks their images at construction, happyClicked their texts and visibility. Each way
// of closing passes through windowWillClose, which runs closeBlock once. canOffer is static so
// that it can be asked before a dialog is created.
QFont lightFont(int pointSize)
{
    QFont font;
    font.setPointSize(pointSize);
    font.setWeight(QFont::Light);
    return font;
}

QLabel *wrappingLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(lightFont(14));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton *button(const QString &title, QWidget *parent, const char *name)
{
    auto *created = new QPushButton(title, parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setFont(lightFont(18));
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter could press one of
    // them and make a choice the user did not intend.
    created->setAutoDefault(false);
    created->setIconSize(QSize(24, 24));
    return created;
}

// The store's icon, or the fallback site's when only that page is set.
QIcon siteIcon(const char *preferredKey, const char *fallbackKey, const QString &preferredIcon,
               const QString &fallbackIcon)
{
    // The fallback counts only when the preferred page is unset and the other one is set. With
    // both set, or neither, the preferred image is used; in the last case happyClicked hides the
    // button anyway.
    const bool fallback = infoString(preferredKey).isEmpty() && !infoString(fallbackKey).isEmpty();
    const QIcon icon = namedImage(fallback ? fallbackIcon : preferredIcon);
    // A missing image gives a null icon, so the desktop theme's favourite emblem stands in for it.
    return icon.isNull() ? QIcon::fromTheme(QStringLiteral("emblem-favorite")) : icon;
}
} // namespace

KTRatingWindowController::KTRatingWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KTRatingWindow"));
    setWindowTitle(lw->appName());
    // The dialog deletes itself after closing, so it must be created with new, and a pointer kept
    // elsewhere dangles afterwards unless it is a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(520);

    m_pages = new QStackedWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(m_pages);

    // First page: the intro and the choice.
    initialView = new QWidget(m_pages);
    auto *initial = new QVBoxLayout(initialView);
    // Starts empty and is not filled in this class: the text above the question comes from whoever
    // opens the window, through the public pointer.
    introTextField = wrappingLabel(QString(), initialView);
    introTextField->setObjectName(QStringLiteral("introTextField"));
    introText = wrappingLabel(tr("How do you like %1 so far?").arg(lw->appName()), initialView);
    happyButton = button(tr("I like it"), initialView, "happyButton");
    problemButton = button(tr("I have a problem"), initialView, "problemButton");
    notsureButton = button(tr("Not sure yet"), initialView, "notsureButton");
    initial->addWidget(introTextField);
    initial->addWidget(introText);
    initial->addSpacing(8);
    for (QPushButton *choice : {happyButton.data(), problemButton.data(), notsureButton.data()})
        initial->addWidget(choice);

    // Happy page: the rating buttons.
    happyView = new QWidget(m_pages);
    auto *happy = new QVBoxLayout(happyView);
    awesomeText =
        wrappingLabel(tr("Awesome! A rating helps others find %1 and keeps it going.").arg(lw->appName()), happyView);
    // The leading spaces set the text apart from the icon. The replacement texts in happyClicked
    // carry the same ones, and translations should keep them.
    rateappstoreButton = button(tr("    Rate in the store"), happyView, "rateappstoreButton");
    rateappstoreButton->setIcon(siteIcon(kStoreProductPageKey, kAlternativetoProductPageKey,
                                         QStringLiteral("icon-appstore"), QStringLiteral("icon-alternativeto")));
    ratepatchwellButton = button(tr("    Rate on Patchwell"), happyView, "ratepatchwellButton");
    ratepatchwellButton->setIcon(siteIcon(kPatchwellnetProductPageKey, kFilehorseProductPageKey,
                                          QStringLiteral("icon-patchwell"), QStringLiteral("icon-filehorse")));
    notnowButton = button(tr("Not now"), happyView, "notnowButton");
    happy->addWidget(awesomeText);
    happy->addSpacing(8);
    for (QPushButton *rate : {rateappstoreButton.data(), ratepatchwellButton.data(), notnowButton.data()})
        happy->addWidget(rate);

    // Unhappy page: the feedback field.
    angryView = new QWidget(m_pages);
    auto *angry = new QVBoxLayout(angryView);
    sorryText = wrappingLabel(tr("We are sorry to hear that. Please tell us what went wrong, and we will do our "
                                 "best to fix it."),
                              angryView);
    feedbackTextField = new QPlainTextEdit(angryView);
    feedbackTextField->setObjectName(QStringLiteral("feedbackTextField"));
    feedbackTextField->setPlaceholderText(tr("Your feedback"));
    feedbackButton = button(tr("Send feedback by mail"), angryView, "feedbackButton");
    angry->addWidget(sorryText);
    // The stretch of 1 gives the feedback field the spare height when the window grows, while the
    // label and the button keep theirs.
    angry->addWidget(feedbackTextField, 1);
    angry->addWidget(feedbackButton);

    // The order of this list fixes the page numbers that currentPage returns: initialView is 0,
    // happyView 1 and angryView 2.
    for (QWidget *page : {initialView.data(), happyView.data(), angryView.data()})
        m_pages->addWidget(page);

    // Belongs to the outer layout rather than to a page, so it stays in view below the stack
    // whichever page is shown.
    dontshowButton = new QPushButton(tr("Don't ask again"), this);
    dontshowButton->setObjectName(QStringLiteral("dontshowButton"));
    dontshowButton->setFlat(true);
    dontshowButton->setAutoDefault(false);
    layout->addWidget(dontshowButton, 0, Qt::AlignRight);

    connect(happyButton, &QPushButton::clicked, this, &KTRatingWindowController::happyClicked);
    connect(problemButton, &QPushButton::clicked, this, &KTRatingWindowController::problemsClicked);
    connect(notsureButton, &QPushButton::clicked, this, &KTRatingWindowController::notsureClicked);
    connect(notnowButton, &QPushButton::clicked, this, &KTRatingWindowController::notnowClicked);
    connect(rateappstoreButton, &QPushButton::clicked, this, &KTRatingWindowController::rateappstoreClicked);
    connect(ratepatchwellButton, &QPushButton::clicked, this, &KTRatingWindowController::ratepatchwellClicked);
    connect(feedbackButton, &QPushButton::clicked, this, &KTRatingWindowController::sendfeedbackClicked);
    connect(dontshowButton, &QPushButton::clicked, this, &KTRatingWindowController::dontshowClicked);

    showPage(initialView);
}

int KTRatingWindowController::currentPage() const { return m_pages->currentIndex(); }

// Switches the stack, then sets the visibility of all three pages itself. This also covers a call
// for the page that is already current, as at the end of the constructor, where the stack has
// nothing to change.
void KTRatingWindowController::showPage(QWidget *page)
{
    m_pages->setCurrentWidget(page);
    for (QWidget *each : {initialView.data(), happyView.data(), angryView.data()})
        each->setVisible(each == page);
}

bool KTRatingWindowController::canOffer()
{
    // The address is required, but one of the four pages is enough. With only
    // kFilehorseProductPageKey set the result is true, and happyClicked then hides the first
    // rating button and relabels the second. With none set, the happy page would be left with
    // nothing but "Not now".
    if (feedbackAddress().isEmpty())
        return false;
    for (const char *page :
         {kStoreProductPageKey, kAlternativetoProductPageKey, kPatchwellnetProductPageKey, kFilehorseProductPageKey})
        if (!infoString(page).isEmpty())
            return true;
    return false;
}

// Decides the two rating buttons independently, each by its own pair of keys. The tests must stay
// in step with the siteIcon calls in the constructor, which read the same pairs; otherwise a
// button could show one site's image and another's name.
void KTRatingWindowController::happyClicked()
{
    showPage(happyView);
    // A button without a page to open is left out rather than shown disabled.
    if (infoString(kStoreProductPageKey).isEmpty()) {
        if (!infoString(kAlternativetoProductPageKey).isEmpty())
            rateappstoreButton->setText(tr("    Rate on AlternativeTo"));
        else
            rateappstoreButton->hide();
    }
    if (infoString(kPatchwellnetProductPageKey).isEmpty()) {
        if (!infoString(kFilehorseProductPageKey).isEmpty())
            ratepatchwellButton->setText(tr("    Rate on FileHorse"));
        else
            ratepatchwellButton->hide();
    }
}

void KTRatingWindowController::problemsClicked() { showPage(angryView); }

void KTRatingWindowController::ratepatchwellClicked()
{
    // The page is requested before close(), which runs closeBlock and schedules the dialog's
    // deletion.
    openURL(6);
    close();
}

void KTRatingWindowController::rateappstoreClicked()
{
    openURL(5);
    close();
}

void KTRatingWindowController::sendfeedbackClicked()
{
    // An empty field sends an empty text, not the placeholder.
    sendSupportRequestMail(feedbackTextField->toPlainText());
    close();
}

void KTRatingWindowController::dontshowClicked()
{
    // From close() on, the dialog is due for deletion, so the rest uses this local copy and no
    // member. closeBlock has also run by the time the question appears, whatever the answer will
    // be.
    const QString name = lw->appName();
    close();
    const int answer = alert(tr("Confirmation"),
                             tr("%1 asks for your feedback only rarely and at maximum only once per app-version. Are "
                                "you sure you want to turn this off completely?")
                                 .arg(name),
                             tr("Cancel"), tr("Turn off feedback dialog"));
    // Only the second button stores the setting. Cancel leaves it untouched, though the window is
    // closed by then.
    if (answer == AlertSecondButton)
        setDefaultInt(QStringLiteral("lumakit_dontaskagain"), 1);
}

// Can be reached twice in one closing, because closeEvent and done both call it. The flag is set
// before closeBlock runs, so a block that closes the dialog again does not start itself anew. An
// unset block is skipped, as calling an empty std::function throws.
void KTRatingWindowController::windowWillClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (closeBlock)
        closeBlock();
}

// Handles close() and the window's close button. QDialog::closeEvent rejects a dialog that is
// still visible, which leads on into done(); the second windowWillClose call then returns at once.
void KTRatingWindowController::closeEvent(QCloseEvent *event)
{
    windowWillClose();
    QDialog::closeEvent(event);
}

// Handles accept, reject and the Escape key, which need not start with a close event. closeBlock
// runs before QDialog::done, so result() does not hold the new value yet while the block executes.
void KTRatingWindowController::done(int result)
{
    windowWillClose();
    QDialog::done(result);
}
