// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fontmanager.h"

#include <QFontDatabase>

// Answers font queries from Qt's font database through one shared instance, created on first use
// and also reachable through a global pointer.
FontManager *FontManager::sharedFontManager()
{
    static FontManager manager;
    return &manager;
}

QStringList FontManager::availableFontFamilies() const { return QFontDatabase::families(); }

FontManager *fontManager = FontManager::sharedFontManager();
