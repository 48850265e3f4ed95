// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgetsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdio>

// Drives and observes a Qt application's windows from inside its own event loop. A 20 ms timer
// lets ModalAnswerer find the active modal widget even while that dialog's nested loop blocks the
// caller, and each handled dialog uses up one queued answer. SheetRecorder instead filters the
// events of the whole application, keeping one entry per progress sheet from its first show until
// its destruction. captureWindow stands apart and saves a shown window as a picture.
ModalAnswerer::ModalAnswerer(QStringList answers, QObject *parent) : QObject(parent), m_answers(std::move(answers))
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A progress sheet asks nothing: the questions are the dialogs above it.
    if (!modal || !modal->isVisible() || m_answers.isEmpty() || modal->objectName() == QLatin1String("ProgressSheet"))
        return;
    auto *box = qobject_cast<QMessageBox *>(modal);
    QString record = modal->windowTitle();
    if (box)
        record += "|" + box->text() + "|" + box->informativeText();
    m_seen << record;
    // Runs before the answer is taken, so the hook can still enqueue one; the queue already holds
    // at least one here.
    if (beforeAnswer)
        beforeAnswer(modal);
    const QString answer = m_answers.takeFirst();
    QAbstractButton *target = nullptr;
    const auto buttons = modal->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        if (qobject_cast<QCheckBox *>(b))
            continue;
        QString text = b->text();
        text.remove('&');
        // Mnemonic marks are gone by now, so a button "&Cancel" matches the queued "Cancel".
        if ((answer.isEmpty() && qobject_cast<QPushButton *>(b) && qobject_cast<QPushButton *>(b)->isDefault()) ||
            (!answer.isEmpty() && text == answer)) {
            target = b;
            break;
        }
    }
    if (!target && box && answer.isEmpty())
        target = box->defaultButton();
    // Without a match the dialog is rejected, so its loop still ends; the answer is spent all the
    // same.
    if (target)
        target->click();
    else if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
}

SheetRecorder::SheetRecorder() { qApp->installEventFilter(this); }

SheetRecorder::~SheetRecorder() { qApp->removeEventFilter(this); }

bool SheetRecorder::eventFilter(QObject *watched, QEvent *event)
{
    const auto record = [this](qsizetype index, QObject *sheet) {
        for (const QLabel *label : sheet->findChildren<QLabel *>())
            if (!label->text().isEmpty() && !m_sheets[index].texts.contains(label->text()))
                m_sheets[index].texts << label->text();
    };
    // A sheet hidden and shown again keeps its first entry.
    if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("ProgressSheet") &&
        !m_watched.contains(watched)) {
        auto *sheet = static_cast<QWidget *>(watched);
        QWidget *parent = sheet->parentWidget();
        m_sheets << Sheet{!parent || parent->testAttribute(Qt::WA_DontShowOnScreen), {}, false};
        m_watched << watched;
        record(m_sheets.size() - 1, watched);
        // Clearing the pointer keeps both lists index-aligned, and lets a later sheet allocated at
        // the same address get its own entry.
        connect(watched, &QObject::destroyed, this, [this, watched] {
            const qsizetype index = m_watched.indexOf(watched);
            if (index >= 0) {
                m_sheets[index].closed = true;
                m_watched[index] = nullptr;
            }
        });
    } else if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
        // Labels reading "A" at show and "C" at hide give A, C; a "B" set and replaced in between
        // goes unrecorded. Hiding does not mark the sheet closed.
        if (const qsizetype index = m_watched.indexOf(watched); index >= 0)
            record(index, watched);
    }
    return false;
}

bool captureWindow(QWidget *window, const QString &path, int settleMs, int margin)
{
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "%s: never shown\n", qPrintable(path));
        return false;
    }
    QTest::qWait(settleMs); // the first paint reaches the server
    QPixmap picture;
    // Grabbing the screen includes the window manager's frame; elsewhere the widget renders
    // itself, without frame or margin.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QRect frame = window->frameGeometry().adjusted(-margin, -margin, margin, margin);
        picture = window->screen()->grabWindow(0, std::max(0, frame.x()), std::max(0, frame.y()), frame.width(),
                                               frame.height());
    } else {
        picture = window->grab();
    }
    // The suffix of the path selects the image format.
    if (!picture.save(path)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), picture.width(), picture.height());
    return true;
}
