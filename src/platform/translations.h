// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>

// Puts the user's language into effect for this process: the application's catalogue
// (share/NAME/translations/NAME_LANG.qm in the bundle) and Qt's own (qtbase_LANG.qm from
// Qt's translations folder), so its standard buttons and dialogs speak the same language.
// Needs the application object; called again, it replaces what it installed before.
// A language without a catalogue leaves the texts as written (English), their plural
// forms from the English catalogue.
void installTranslations(const QLocale &locale = QLocale());
