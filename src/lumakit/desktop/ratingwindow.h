// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The window that asks a satisfied user for a rating and an unhappy one for feedback.
// Three pages: the first (intro and the choice), the happy one (rating buttons for the
// store or review site and for the product page), the unhappy one (a feedback field
// sent by mail). "Don't ask again" turns the request off for good after a confirmation.
class KTRatingWindowController final : public QDialog
{
    Q_OBJECT
public:
    explicit KTRatingWindowController(QWidget *parent = nullptr);

    std::function<void()> closeBlock;
    // Whether the window has something to offer on both of its paths: a support address
    // for the feedback and a page to rate on. Without, it is never shown.
    static bool canOffer();
    QPointer<QLabel> introTextField;
    QPointer<QWidget> initialView;
    QPointer<QWidget> happyView;
    QPointer<QWidget> angryView;
    QPointer<QPlainTextEdit> feedbackTextField;
    QPointer<QPushButton> ratepatchwellButton;
    QPointer<QPushButton> rateappstoreButton;
    QPointer<QPushButton> notnowButton;
    QPointer<QPushButton> happyButton;
    QPointer<QPushButton> notsureButton;
    QPointer<QPushButton> problemButton;
    QPointer<QPushButton> feedbackButton;
    QPointer<QPushButton> dontshowButton;
    QPointer<QLabel> awesomeText;
    QPointer<QLabel> introText;
    QPointer<QLabel> sorryText;

    void happyClicked();
    void problemsClicked();
    void notsureClicked() { close(); }
    void notnowClicked() { close(); }
    void closeClicked() { close(); }
    void dontshowClicked();
    void ratepatchwellClicked();
    void rateappstoreClicked();
    void sendfeedbackClicked();

    // The page shown: 0 first, 1 happy, 2 unhappy.
    int currentPage() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void showPage(QWidget *page);
    void windowWillClose();
    QStackedWidget *m_pages = nullptr;
    bool m_closed = false;
};
