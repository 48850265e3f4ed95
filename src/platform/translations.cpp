// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "translations.h"

#include "bundle.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

void installTranslations(const QLocale &locale)
{
    static QList<QPointer<QTranslator>> installed;
    for (const QPointer<QTranslator> &translator : std::as_const(installed))
        delete translator.data();
    installed.clear();

    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const auto install = [&](const QLocale &language, const QString &catalogue, const QString &folder) {
        auto *translator = new QTranslator(app);
        // Tries each of the user's languages in turn (de_DE, then de, ...).
        if (translator->load(language, catalogue, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            installed << translator;
        } else {
            delete translator;
        }
    };
    const QString ours = Bundle::mainBundle().resourcePath() + QStringLiteral("/translations");
    // The texts are written in English, but their plural forms ("%n backup(s)") come from the
    // English catalogue; it is asked last, after the user's language.
    install(QLocale(QLocale::English), Bundle::name(), ours);
    install(locale, Bundle::name(), ours);
    install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
