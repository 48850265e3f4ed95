// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Test helpers that need Qt Widgets (dialogs, windows); tests of GUI-free code use
// testsupport.h alone.
#include "testsupport.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Answers the application's modal dialogs as a user would: it waits for a modal
// widget, records its texts, and presses the button with the next queued title
// (an empty title presses the dialog's default button).
class ModalAnswerer final : public QObject
{
    Q_OBJECT
public:
    explicit ModalAnswerer(QStringList answers = {}, QObject *parent = nullptr);

    void enqueue(const QString &buttonText) { m_answers << buttonText; }
    // The texts of each dialog seen: "title|text|informative text".
    QStringList seen() const { return m_seen; }
    int pending() const { return int(m_answers.size()); }
    // Called with the dialog before its button is pressed (to fill fields, tick boxes).
    std::function<void(QWidget *)> beforeAnswer;

private:
    void poll();

    QStringList m_answers;
    QStringList m_seen;
    QTimer m_timer;
};

// Follows the progress sheets the application shows, however briefly: for each, the
// window it was shown on (null: one of its own) and the texts its labels held when it
// appeared and when it went.
class SheetRecorder final : public QObject
{
    Q_OBJECT
public:
    SheetRecorder();
    ~SheetRecorder() override;

    struct Sheet
    {
        bool ownWindow = false; // shown over no window of the application's
        QStringList texts;      // each label text, in the order seen, without repeats
        bool closed = false;
    };
    QList<Sheet> sheets() const { return m_sheets; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<Sheet> m_sheets;
    QList<QObject *> m_watched; // the sheet of each entry, while it exists
};

// For the picture galleries: waits until the window is on screen and painted, then saves
// it (its frame plus `margin` pixels, from the screen on X11) as PNG. Reports on stderr.
bool captureWindow(QWidget *window, const QString &path, int settleMs = 300, int margin = 0);
