// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QKeySequence>
#include <QString>

// A button title with the key equivalent attached to it. Texts have no identity, so a
// title that carries a value is this small value type; texts convert to it implicitly,
// so plain titles are passed as they are.
struct ButtonTitle final
{
    ButtonTitle() = default;
    ButtonTitle(const QString &text) : text(text) {}
    ButtonTitle(const char *text) : text(text ? QString::fromUtf8(text) : QString()) {}
    ButtonTitle(QString text, QKeySequence keyEquivalent)
        : text(std::move(text)), keyEquivalent(std::move(keyEquivalent))
    {
    }

    bool isNull() const { return text.isNull(); }

    QString text;               // null: no button
    QKeySequence keyEquivalent; // empty: none attached
};

// A title carrying a key equivalent: alert_apptitled(message, attached("Stop", Qt::Key_Escape), …).
inline ButtonTitle attached(const QString &title, const QKeySequence &keyEquivalent)
{
    return ButtonTitle(title, keyEquivalent);
}
