// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QStringList>

#include <memory>

// Puts the user's language into effect for this process: the application's catalogue
// (share/NAME/translations/NAME_LANG.qm in the bundle) and Qt's own (qtbase_LANG.qm from
// Qt's translations folder), so its standard buttons and dialogs speak the same language.
// Needs the application object; called again, it replaces what it installed before.
// A language without a catalogue leaves the texts as written (English), their plural
// forms from the English catalogue.
void installTranslations(const QLocale &locale = QLocale());

// Words said to another process's user (a command another start handed over) in that
// user's languages (QLocale::uiLanguages(), best first): while one lives, the texts this
// thread looks up with QCoreApplication::translate come from the application's catalogue
// of the first of `languages` that has one, their plural forms from the English one, and a
// text neither has stays as written. Other threads keep this process's language. Needs
// installTranslations() first; one at a time per thread.
class SpokenLanguage final
{
public:
    explicit SpokenLanguage(const QStringList &languages);
    ~SpokenLanguage();
    SpokenLanguage(const SpokenLanguage &) = delete;
    SpokenLanguage &operator=(const SpokenLanguage &) = delete;

    struct Catalogues; // what it speaks from

private:
    std::unique_ptr<Catalogues> m_catalogues;
};
