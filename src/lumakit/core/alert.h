#pragma once

#include <QIcon>
#include <QString>

// Modal alerts. Absent (null) button titles are left out; the answer is 1000 for the
// first button, 1001 for the second, 1002 for the third. With no buttons at all the
// alert shows a single "OK", answered 1000. Every alert logs a line at level 3 before
// it is shown and one after it is answered. Call on the main thread.
enum AlertAnswer : int { AlertFirstButton = 1000, AlertSecondButton = 1001, AlertThirdButton = 1002 };

int alert(const QString &title, const QString &message, const QString &defaultButton = {},
          const QString &alternateButton = {}, const QString &otherButton = {});
// The same with the application's name as title.
int alert_apptitled(const QString &message, const QString &defaultButton = {}, const QString &alternateButton = {},
                    const QString &otherButton = {});
int alert_customicon(const QString &title, const QString &message, const QString &defaultButton,
                     const QString &alternateButton, const QString &otherButton, const QIcon &icon);

// Marks a text shown as it is, without translation.
inline QString LocalizationNotNeeded(const QString &text) { return text; }

// The text with every line break removed, as alert log lines show texts.
QString strippedOfNewlines(const QString &text);

// The fatal problem alert: shown on the main thread, then the process ends with
// status 1 after the settings are written. Does not return.
[[noreturn]] void alert_feedback_fatal(const QString &title, const QString &details);
