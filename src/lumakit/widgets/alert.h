// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "buttontitle.h"
#include "nonmodalalert.h"
#include <lumakit/core/associatedvalue.h>

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <optional>

// Modal alerts. Absent (null) button titles are left out; the answer is 1000 for the
// first button, 1001 for the second, 1002 for the third; the first is the default
// button, which Return presses. With no buttons at all the alert shows a single "OK",
// answered 1000. Every alert logs a line at level 3 before it is shown and one after it
// is answered. They belong on the main thread; called elsewhere, they run there while
// the calling thread waits.
enum AlertAnswer : int { AlertFirstButton = 1000, AlertSecondButton = 1001, AlertThirdButton = 1002 };

// A title made with attached(text, keys) gives its button that key equivalent (first
// and second buttons of these four only).
int alert(const QString &title, const QString &message, const ButtonTitle &defaultButton = {},
          const ButtonTitle &alternateButton = {}, const ButtonTitle &otherButton = {});
// The same with the application's name as title.
int alert_apptitled(const QString &message, const ButtonTitle &defaultButton = {},
                    const ButtonTitle &alternateButton = {}, const ButtonTitle &otherButton = {});
// A null icon keeps the application's icon.
int alert_customicon(const QString &title, const QString &message, const ButtonTitle &defaultButton,
                     const ButtonTitle &alternateButton, const ButtonTitle &otherButton, const QIcon &icon);

// Don't-warn-again alerts. Skipped (-1, nothing shown or logged) while the integer under
// the defaults key is not 0; otherwise the alert carries a check box titled
// suppressionTitle, and its state (1 or 0) is stored under the key.
int alert_dontwarnagain_prefs(const QString &key, const QString &title, const QString &message,
                              const ButtonTitle &defaultButton, const ButtonTitle &alternateButton,
                              const QString &suppressionTitle);
// A question whose first button destroys something (deleting backups). The second
// button, the cancelling one, is the default: Return and Escape press it, and it is the
// answer too when the alert closes without a button (a quit while it is shown). A null
// title is the application's name. With a suppression key the alert carries a check box
// titled suppressionTitle; ticked when the first button is chosen, 1 is stored under the
// key, and from then on the alert is skipped and answers -1 (confirmed for good).
int alert_destructive(const QString &title, const QString &message, const ButtonTitle &destructiveButton,
                      const ButtonTitle &cancelButton, const QString &suppressionKey = {},
                      const QString &suppressionTitle = {});

// The same keyed "_<identifier>_<version>_asked" (asked again after each update) or
// "_<identifier>_asked" (for ever), with one button. They return nothing and may be
// called from any thread: off the main thread the alert is queued there and the call
// returns at once.
void alert_dontwarnagain_version(const QString &identifier, const QString &title, const QString &message,
                                 const QString &button, const QString &suppressionTitle);
void alert_dontwarnagain_ever(const QString &identifier, const QString &title, const QString &message,
                              const QString &button, const QString &suppressionTitle);

// Alerts with one control under their texts. `buttons` holds up to three titles (more
// are ignored). The control's value is read back into the reference argument.
// A one-line text field that has the keyboard focus; its text goes to `text`.
int alert_input(const QString &prompt, const QStringList &buttons, QString &text);
// The same with a masked field. What is typed is never logged.
int alert_inputsecure(const QString &prompt, const QStringList &buttons, QString &text);
// A check box starting from `state` (0 off, otherwise on); its state (0 or 1) goes back.
int alert_checkbox(const QString &title, const QString &message, const QStringList &buttons,
                   const QString &checkboxTitle, int &state);
// A colour well starting from `color`; clicking it opens the colour chooser.
int alert_colorwell(const QString &prompt, const QStringList &buttons, QColor &color);
// A scrolling multi-line editor starting with `text`; its text goes back.
int alert_inputtext(const QString &prompt, const QStringList &buttons, QString &text);
// The same editor, read-only, showing `text`.
int alert_outputtext(const QString &prompt, const QStringList &buttons, const QString &text);
// A pop-up menu of the choices; the selected index goes to `index` (-1 without choices).
int alert_selection_popup(const QString &prompt, const QStringList &choices, const QStringList &buttons, int &index);
// A column of radio buttons, the first selected; the selected row goes to `index`.
// Choices longer than 150 characters show their first and last 70 around " […] ".
int alert_selection_matrix(const QString &prompt, const QStringList &choices, const QStringList &buttons, int &index);

// Test seam, in the manner of a message box's "next answer": while answers are queued,
// each modal alert above takes the next one instead of showing a window, and what it
// asked is kept. Everything else (log lines, stored check box states, values handed
// back) goes as when the user answers. One instance at a time; answers left when it
// goes are dropped. Main thread only.
class AlertAnswersForTesting final
{
public:
    struct Answer
    {
        Answer(const char *button = "") : button(QString::fromUtf8(button)) {}
        Answer(QString button, std::optional<bool> checked = {}, QString text = {})
            : button(std::move(button)), checked(checked), text(std::move(text))
        {
        }
        QString button;              // the title of the button pressed; empty: the default button
        std::optional<bool> checked; // the check box ticked or not; none: left as it is
        QString text;                // typed into the text field or editor; null: left as it is
    };
    struct Question
    {
        QString title;       // the bold headline
        QString message;     // the text under it
        QStringList buttons; // in order, the first being answer 1000
        QString text;        // the text field or editor's text as shown
    };

    explicit AlertAnswersForTesting(const QList<Answer> &answers = {});
    ~AlertAnswersForTesting();
    AlertAnswersForTesting(const AlertAnswersForTesting &) = delete;
    AlertAnswersForTesting &operator=(const AlertAnswersForTesting &) = delete;

    void enqueue(const Answer &answer);
    int pending() const;
    // The alerts answered so far, oldest first.
    QList<Question> asked() const;
    // The same as "title|message" lines, for messages of failed comparisons.
    QStringList askedTexts() const;
};

// Marks a text shown as it is, without translation.
inline QString LocalizationNotNeeded(const QString &text) { return text; }

// The problem-report alert, from any thread (shown on the main thread while the caller
// waits): the error, "Send to support", which opens a mail with the details, the
// system's details and the settings, and "Quit" (fatal) or "Continue". Details longer
// than 400 characters are shortened in the alert, never in the mail. The fatal form
// then ends the process with status 1, whatever the answer, and does not return.
void alert_feedback(const QString &title, const QString &details, bool fatal);
[[noreturn]] void alert_feedback_fatal(const QString &title, const QString &details);
void alert_feedback_nonfatal(const QString &title, const QString &details);

// The desktop's beep. The count of beeps so far lets tests hear them.
void systemBeep();
int systemBeepCount();
