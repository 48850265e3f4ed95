// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "translations.h"

#include "bundle.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {
QString catalogueFolder() { return Bundle::mainBundle().resourcePath() + QStringLiteral("/translations"); }
} // namespace

struct SpokenLanguage::Catalogues
{
    QTranslator language;
    QTranslator english;
    QLocale numbers;
};

namespace {
thread_local const SpokenLanguage::Catalogues *t_spoken = nullptr;

// Asked before this process's own catalogues: on a thread speaking another user's language,
// the answer is always that language's (or the text as written), never this process's.
class SpokenLanguageTranslator final : public QTranslator
{
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        if (!t_spoken)
            return {};
        for (const QTranslator *catalogue : {&t_spoken->language, &t_spoken->english})
            if (QString text = catalogue->translate(context, sourceText, disambiguation, n); !text.isEmpty())
                return text;
        return QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};
} // namespace

SpokenLanguage::SpokenLanguage(const QStringList &languages, const QString &numbers)
    : m_catalogues(std::make_unique<Catalogues>())
{
    m_catalogues->numbers = !numbers.isEmpty()     ? QLocale(numbers)
                            : !languages.isEmpty() ? QLocale(languages.first())
                                                   : QLocale();
    const QString folder = catalogueFolder();
    for (const QString &language : languages) {
        // "de-DE" names the catalogue NAME_de_DE, else NAME_de.
        if (m_catalogues->language.load(Bundle::name() + u'_' + QString(language).replace(u'-', u'_'), folder))
            break;
    }
    // Missing, the plural forms read as written.
    (void)m_catalogues->english.load(Bundle::name() + QStringLiteral("_en"), folder);
    t_spoken = m_catalogues.get();
}

SpokenLanguage::~SpokenLanguage() { t_spoken = nullptr; }

QLocale SpokenLanguage::locale() { return t_spoken ? t_spoken->numbers : QLocale(); }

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
    const QString ours = catalogueFolder();
    // The texts are written in English, but their plural forms ("%n backup(s)") come from the
    // English catalogue; it is asked last, after the user's language.
    install(QLocale(QLocale::English), Bundle::name(), ours);
    install(locale, Bundle::name(), ours);
    install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Installed last, so asked first.
    auto *spoken = new SpokenLanguageTranslator(app);
    QCoreApplication::installTranslator(spoken);
    installed << spoken;
}
