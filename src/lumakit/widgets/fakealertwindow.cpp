// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakealertwindow.h"

FakeAlertWindow::FakeAlertWindow(QWidget *parent) : QWidget(parent, Qt::Dialog) {}
