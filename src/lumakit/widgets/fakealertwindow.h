// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

// The window of every non-modal alert. It adds nothing to a plain titled window; other
// code recognises alert windows by this class (qobject_cast<FakeAlertWindow *>).
class FakeAlertWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit FakeAlertWindow(QWidget *parent = nullptr);
};
