// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Why something could not be done, in two forms: in English for the log, and in the user's
// language for people. A reason of the code's own keeps its text, marked with
// QT_TRANSLATE_NOOP(context, …) (QT_TRANSLATE_N_NOOP with a %n), and what fills its %1 to
// %4, so it is translated when shown, in the language of the thread that shows it. The
// system's words (errorText, qt_error_string) come in the user's language already, through
// the C library's locale: they are fill-ins, or a reason of their own shown as they came.
class Reason final
{
public:
    Reason() = default;
    // Words from elsewhere, the same in both forms.
    explicit Reason(const QString &words) : m_english(words) {}

    static Reason because(const char *context, const char *text, const QStringList &arguments = {}, int count = -1);

    bool isEmpty() const { return m_english.isEmpty(); }
    // As the log has it: "No space left on device while copying /x/y".
    const QString &english() const { return m_english; }
    QString shown() const;

private:
    QString m_english;
    const char *m_context = nullptr;
    const char *m_text = nullptr;
    QStringList m_arguments;
    int m_count = -1;
};
