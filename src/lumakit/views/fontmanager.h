// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

// Stand-in for the desktop's shared font manager; it holds no state. Needs a GUI
// application for its answers.
class FontManager final
{
public:
    static FontManager *sharedFontManager();
    QStringList availableFontFamilies() const;
};

extern FontManager *fontManager;
