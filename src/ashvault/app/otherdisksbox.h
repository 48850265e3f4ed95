// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QGroupBox>

class QVBoxLayout;

// The settings page's "Other Disks": one switch per mounted disk other than the home
// one, saying whether items deleted there are backed up. Follows disks as they come
// and go.
class OtherDisksBox final : public QGroupBox
{
    Q_OBJECT
public:
    explicit OtherDisksBox(QWidget *parent = nullptr);

    void reload();

private:
    QVBoxLayout *m_list = nullptr;
};
