/*
 * Hands out one process-wide object that asks Qt's font database for the installed families.
 */
#include "fontmanager.h"

#include <QFontDatabase>

FontManager *FontManager::sharedFontManager()
{
    static FontManager manager;
    return &manager;
}

QStringList FontManager::availableFontFamilies() const { return QFontDatabase::families(); }

FontManager *fontManager = FontManager::sharedFontManager();
