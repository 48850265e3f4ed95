// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reason.h"

#include <QCoreApplication>

namespace {
// One pass over the text (up to four arguments), so that an argument's own "%2" stays as it is.
QString filledIn(const QString &text, const QStringList &arguments)
{
    switch (arguments.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(arguments.at(0));
    case 2:
        return text.arg(arguments.at(0), arguments.at(1));
    case 3:
        return text.arg(arguments.at(0), arguments.at(1), arguments.at(2));
    default:
        return text.arg(arguments.at(0), arguments.at(1), arguments.at(2), arguments.at(3));
    }
}
} // namespace

Reason Reason::because(const char *context, const char *text, const QStringList &arguments, int count)
{
    Q_ASSERT(arguments.size() <= 4);
    QString english = QString::fromUtf8(text);
    if (count >= 0)
        english.replace(QStringLiteral("%n"), QString::number(count));
    Reason reason(filledIn(english, arguments));
    reason.m_context = context;
    reason.m_text = text;
    reason.m_arguments = arguments;
    reason.m_count = count;
    return reason;
}

QString Reason::shown() const
{
    return m_text ? filledIn(QCoreApplication::translate(m_context, m_text, nullptr, m_count), m_arguments) : m_english;
}
