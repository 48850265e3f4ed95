// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fontmenu.h"

#include "fontmanager.h"

#include <lumakit/core/log.h>

#include <QAction>
#include <QFont>

#include <optional>

namespace {
// Fills a menu and a combo box with font families, each entry drawn in its own font. Both go
// through itemFont(), which checks the name against the installed families and yields either the
// font or nothing, so a rejected family never becomes an entry. The populate() methods feed the
// system's family list through the same addFontItem() path as single additions.
constexpr int kItemPointSize = 12;

// The family's font at the item size; nullopt, with the warning, when it is not installed.
std::optional<QFont> itemFont(const QString &family)
{
    if (family.isEmpty() || !fontManager->availableFontFamilies().contains(family)) {
        lw_log_level(LogNotice, QStringLiteral("Warning: font with name '%@' is damaged and can not be instantiated."),
                     family);
        return std::nullopt;
    }
    return QFont(family, kItemPointSize);
}
} // namespace

KTFontMenu::KTFontMenu(QWidget *parent) : QMenu(parent) {}

KTFontMenu::KTFontMenu(const QString &title, QWidget *parent) : QMenu(title, parent) {}

bool KTFontMenu::insertItem(QAction *action, int index)
{
    if (!action)
        return false;
    // The font is settled before the action is touched, so a refusal leaves the action unchanged.
    const std::optional<QFont> font = itemFont(action->text());
    if (!font)
        return false;
    action->setFont(*font);
    const QList<QAction *> items = actions();
    // insertAction() appends when the action to insert before is null, which covers negative and
    // too large indexes.
    insertAction(index >= 0 && index < items.size() ? items.at(index) : nullptr, action);
    return true;
}

QAction *KTFontMenu::addFontItem(const QString &family)
{
    auto *action = new QAction(family, this);
    if (insertItem(action, int(actions().size())))
        return action;
    // The refused action is already a child of the menu and would otherwise live as long as the
    // menu does.
    delete action;
    return nullptr;
}

void KTFontMenu::populate()
{
    for (const QString &family : fontManager->availableFontFamilies())
        addFontItem(family);
}

KTFontPopUpButton::KTFontPopUpButton(QWidget *parent) : QComboBox(parent) {}

bool KTFontPopUpButton::addFontItem(const QString &family)
{
    const std::optional<QFont> font = itemFont(family);
    if (!font)
        return false;
    addItem(family);
    // Only the list's rows take the font; the closed box paints in its own.
    setItemData(count() - 1, *font, Qt::FontRole);
    return true;
}

void KTFontPopUpButton::populate()
{
    for (const QString &family : fontManager->availableFontFamilies())
        addFontItem(family);
}
