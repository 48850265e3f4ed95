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
// text neither has stays as written. Its numbers are written as `numbers` (a locale's name,
// "de_DE"), else as the first of `languages` writes them. Other threads keep this process's
// language and numbers. Needs installTranslations() first; one at a time per thread.
class SpokenLanguage final
{
public:
    explicit SpokenLanguage(const QStringList &languages, const QString &numbers = {});
    ~SpokenLanguage();
    SpokenLanguage(const SpokenLanguage &) = delete;
    SpokenLanguage &operator=(const SpokenLanguage &) = delete;

    // The locale this thread writes numbers and sizes in: the other user's while a
    // SpokenLanguage lives on it, else this process's (QLocale()).
    static QLocale locale();

    struct Catalogues; // what it speaks from

private:
    std::unique_ptr<Catalogues> m_catalogues;
};
