// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

// The "about" window: the application's icon, name, version and build, what it does, its
// licence, and links to the licence text, the backup folder and the product page (each
// only where it can be opened).
class PromotionWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit PromotionWindow(QWidget *parent = nullptr);
};
