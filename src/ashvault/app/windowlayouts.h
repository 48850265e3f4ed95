// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

// Registers the window layouts "MainWindow", "DocumentationWindow" and
// "PromotionWindow". Each loader builds its window with the AppDelegate as owner and
// fills the owner's window, page, toolbar and controller properties; with any other
// owner it only builds the window.
void registerWindowInterfaces();

// A window's content view: a main window's central widget, otherwise the window.
QWidget *contentView(QWidget *window);

// Makes what every window needs the first time (the style, the desktop's fonts, the
// toolbar's icons), so that the first opening of the main window is as quick as later
// ones. Called once the application runs; takes a few milliseconds.
void prepareForFirstWindow();
