#include "fakealertwindow.h"

FakeAlertWindow::FakeAlertWindow(QWidget *parent) : QWidget(parent, Qt::Dialog) {}
