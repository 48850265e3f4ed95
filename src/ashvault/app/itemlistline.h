// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <ashvault/engine/backupfailures.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;

// A line of the status area for Trash items listed with their reasons (those that could
// not be backed up, those the settings keep out): how many, a "Details…" link that lists
// them all, and the first twenty as its tool tip. Hidden while there are none.
class ItemListLine final : public QObject
{
    Q_OBJECT
public:
    struct Texts
    {
        std::function<QString(int)> count; // "%n item(s) were …", in its plural form
        QString details;                   // heads the full list
    };
    // `items` reads the list.
    ItemListLine(QLabel *label, std::function<QList<BackupFailure>()> items, Texts texts, QObject *parent);

    void refresh();

private:
    QPointer<QLabel> m_label;
    std::function<QList<BackupFailure>()> m_items;
    Texts m_texts;
};
