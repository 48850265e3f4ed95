#pragma once

class QWidget;

// Registers the window layouts "MainWindow", "DocumentationWindow" and
// "PromotionWindow". Each loader builds its window with the AppDelegate as owner and
// fills the owner's window, page, toolbar and controller properties; with any other
// owner it only builds the window.
void registerWindowInterfaces();

// A window's content view: a main window's central widget, otherwise the window.
QWidget *contentView(QWidget *window);
