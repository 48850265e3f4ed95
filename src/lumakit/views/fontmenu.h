// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QComboBox>
#include <QMenu>

class QAction;

// A menu of fonts in which each item shows its title (a font family) in that font at
// 12 points. A family that is not installed is kept out, with a Notice log line.
class KTFontMenu : public QMenu
{
    Q_OBJECT
public:
    explicit KTFontMenu(QWidget *parent = nullptr);
    explicit KTFontMenu(const QString &title, QWidget *parent = nullptr);

    // Inserts the action (titled with a family) before the item at `index` (appends for
    // an index out of range), showing its title in that font. False, with the action
    // left out and untouched, when the family is not installed.
    bool insertItem(QAction *action, int index);
    // A new item for the family at the end; nullptr when the family is not installed.
    QAction *addFontItem(const QString &family);
    // Adds an item for every font family of the system.
    void populate();
};

// A font pop-up: the open list shows each family in itself, the closed box shows the
// selected name in the box's ordinary font. Families that are not installed are kept
// out as in KTFontMenu.
class KTFontPopUpButton : public QComboBox
{
    Q_OBJECT
public:
    explicit KTFontPopUpButton(QWidget *parent = nullptr);

    // False when the family is not installed.
    bool addFontItem(const QString &family);
    void populate();
};
