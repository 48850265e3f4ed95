// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// Progress sheets: a small panel, modal to its window, that shows a bold message, one
// or two detail lines, a progress bar and "Please wait until the operation finishes…"
// while long work runs. Three variants, each open at most once per window and
// independent of the others: simple (an animated bar), counted (a bar from 0 to 100)
// and extended (an animated bar and two detail lines).
//
// Every function may be called from any thread and returns at once: the work is queued
// to the main thread in the order of the calls. A sheet never runs an event loop of its
// own, so quitting or closing its window while it is up is safe; a window that is gone
// by the time the work runs is left alone. Texts set while the variant is not open
// change nothing. Callers pair every begin with one end. The window is passed as a
// guarded pointer: a thread that is not the main one hands on a copy of the pointer it
// keeps, since a plain pointer to a window may dangle by the time it is used.
//
// The parts of an open sheet are attached to the window (associatedvalue.h) under the
// keys below, one set per variant.

void beginProgress(const QPointer<QWidget> &window, const QString &message);
void setProgressMessage(const QPointer<QWidget> &window, const QString &text); // the detail line
void endProgress(const QPointer<QWidget> &window);

void beginCountedProgress(const QPointer<QWidget> &window, const QString &message);
// Work the user may stop: the sheet also offers Cancel (and Escape), which calls
// `cancel` on the main thread once; the caller still ends the sheet.
void beginCountedProgress(const QPointer<QWidget> &window, const QString &message, std::function<void()> cancel);
// The bar at `value` (0 to 100) and the detail line.
void setCountedProgress(const QPointer<QWidget> &window, double value, const QString &text);
void endCountedProgress(const QPointer<QWidget> &window);

void beginExtendedProgress(const QPointer<QWidget> &window, const QString &message);
void setExtendedProgressMessage(const QPointer<QWidget> &window, const QString &text); // first detail line
void setExtendedProgressDetail(const QPointer<QWidget> &window,
                               const QString &text); // second, small, elided in the middle
// Brings the application to the front only when `activate` is true.
void endExtendedProgress(const QPointer<QWidget> &window, bool activate);

class AssociationKey;
extern const AssociationKey LWProgressDetailInfo;
extern const AssociationKey LWProgressSheet;
extern const AssociationKey LWProgressIndicator;
extern const AssociationKey LWCountedProgressDetailInfo;
extern const AssociationKey LWCountedProgressSheet;
extern const AssociationKey LWCountedProgressIndicator;
extern const AssociationKey LWExtendedProgressDetailInfo1;
extern const AssociationKey LWExtendedProgressDetailInfo2;
extern const AssociationKey LWExtendedProgressSheet;
extern const AssociationKey LWExtendedProgressIndicator;
