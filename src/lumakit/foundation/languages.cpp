// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "languages.h"

#include "foundationlog.h"

#include <platform/userdefaults.h>

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <array>

// Maps language codes, guesses the language of a text and reads preferences stored by other
// applications. The code table is the base of the mapping: threeLetterLanguageCode() builds a hash
// from it, and languages3Letter() queries that hash for whole identifiers first and for their
// language part second. Detection runs in two stages, where scriptLanguage() settles texts in a
// distinctive script and language() counts stop words for Latin and Cyrillic ones. Tables,
// patterns and the two-letter preference list are function-local statics, built on first use and
// then kept unchanged, so no set-up call is needed.
const QList<std::pair<QString, QString>> &iso639Table()
{
    static const QList<std::pair<QString, QString>> table = [] {
        static constexpr std::pair<const char16_t *, const char16_t *> codes[] = {
            {u"aa", u"aar"}, {u"ab", u"abk"}, {u"ae", u"ave"}, {u"af", u"afr"}, {u"ak", u"aka"}, {u"am", u"amh"},
            {u"an", u"arg"}, {u"ar", u"ara"}, {u"as", u"asm"}, {u"av", u"ava"}, {u"ay", u"aym"}, {u"az", u"aze"},
            {u"ba", u"bak"}, {u"be", u"bel"}, {u"bg", u"bul"}, {u"bh", u"bih"}, {u"bi", u"bis"}, {u"bm", u"bam"},
            {u"bn", u"ben"}, {u"bo", u"tib"}, {u"br", u"bre"}, {u"bs", u"bos"}, {u"ca", u"cat"}, {u"ce", u"che"},
            {u"ch", u"cha"}, {u"co", u"cos"}, {u"cr", u"cre"}, {u"cs", u"cze"}, {u"cu", u"chu"}, {u"cv", u"chv"},
            {u"cy", u"wel"}, {u"da", u"dan"}, {u"de", u"ger"}, {u"dv", u"div"}, {u"dz", u"dzo"}, {u"ee", u"ewe"},
            {u"el", u"gre"}, {u"en", u"eng"}, {u"eo", u"epo"}, {u"es", u"spa"}, {u"et", u"est"}, {u"eu", u"baq"},
            {u"fa", u"per"}, {u"ff", u"ful"}, {u"fi", u"fin"}, {u"fj", u"fij"}, {u"fo", u"fao"}, {u"fr", u"fre"},
            {u"fy", u"fry"}, {u"ga", u"gle"}, {u"gd", u"gla"}, {u"gl", u"glg"}, {u"gn", u"grn"}, {u"gu", u"guj"},
            {u"gv", u"glv"}, {u"ha", u"hau"}, {u"he", u"heb"}, {u"hi", u"hin"}, {u"ho", u"hmo"}, {u"hr", u"hrv"},
            {u"ht", u"hat"}, {u"hu", u"hun"}, {u"hy", u"arm"}, {u"hz", u"her"}, {u"ia", u"ina"}, {u"id", u"ind"},
            {u"ie", u"ile"}, {u"ig", u"ibo"}, {u"ii", u"iii"}, {u"ik", u"ipk"}, {u"io", u"ido"}, {u"is", u"ice"},
            {u"it", u"ita"}, {u"iu", u"iku"}, {u"ja", u"jpn"}, {u"jv", u"jav"}, {u"ka", u"geo"}, {u"kg", u"kon"},
            {u"ki", u"kik"}, {u"kj", u"kua"}, {u"kk", u"kaz"}, {u"kl", u"kal"}, {u"km", u"khm"}, {u"kn", u"kan"},
            {u"ko", u"kor"}, {u"kr", u"kau"}, {u"ks", u"kas"}, {u"ku", u"kur"}, {u"kv", u"kom"}, {u"kw", u"cor"},
            {u"ky", u"kir"}, {u"la", u"lat"}, {u"lb", u"ltz"}, {u"lg", u"lug"}, {u"li", u"lim"}, {u"ln", u"lin"},
            {u"lo", u"lao"}, {u"lt", u"lit"}, {u"lu", u"lub"}, {u"lv", u"lav"}, {u"mg", u"mlg"}, {u"mh", u"mah"},
            {u"mi", u"mao"}, {u"mk", u"mac"}, {u"ml", u"mal"}, {u"mn", u"mon"}, {u"mr", u"mar"}, {u"ms", u"may"},
            {u"mt", u"mlt"}, {u"my", u"bur"}, {u"na", u"nau"}, {u"nb", u"nob"}, {u"nd", u"nde"}, {u"ne", u"nep"},
            {u"ng", u"ndo"}, {u"nl", u"dut"}, {u"nn", u"nno"}, {u"no", u"nor"}, {u"nr", u"nbl"}, {u"nv", u"nav"},
            {u"ny", u"nya"}, {u"oc", u"oci"}, {u"oj", u"oji"}, {u"om", u"orm"}, {u"or", u"ori"}, {u"os", u"oss"},
            {u"pa", u"pan"}, {u"pi", u"pli"}, {u"pl", u"pol"}, {u"ps", u"pus"}, {u"pt", u"por"}, {u"qu", u"que"},
            {u"rm", u"roh"}, {u"rn", u"run"}, {u"ro", u"rum"}, {u"ru", u"rus"}, {u"rw", u"kin"}, {u"sa", u"san"},
            {u"sc", u"srd"}, {u"sd", u"snd"}, {u"se", u"sme"}, {u"sg", u"sag"}, {u"si", u"sin"}, {u"sk", u"slo"},
            {u"sl", u"slv"}, {u"sm", u"smo"}, {u"sn", u"sna"}, {u"so", u"som"}, {u"sq", u"alb"}, {u"sr", u"srp"},
            {u"ss", u"ssw"}, {u"st", u"sot"}, {u"su", u"sun"}, {u"sv", u"swe"}, {u"sw", u"swa"}, {u"ta", u"tam"},
            {u"te", u"tel"}, {u"tg", u"tgk"}, {u"th", u"tha"}, {u"ti", u"tir"}, {u"tk", u"tuk"}, {u"tl", u"tgl"},
            {u"tn", u"tsn"}, {u"to", u"ton"}, {u"tr", u"tur"}, {u"ts", u"tso"}, {u"tt", u"tat"}, {u"tw", u"twi"},
            {u"ty", u"tah"}, {u"ug", u"uig"}, {u"uk", u"ukr"}, {u"ur", u"urd"}, {u"uz", u"uzb"}, {u"ve", u"ven"},
            {u"vi", u"vie"}, {u"vo", u"vol"}, {u"wa", u"wln"}, {u"wo", u"wol"}, {u"xh", u"xho"}, {u"yi", u"yid"},
            {u"yo", u"yor"}, {u"za", u"zha"}, {u"zh", u"chi"}, {u"zu", u"zul"}};
        QList<std::pair<QString, QString>> list;
        // Converts the literals once; afterwards every caller shares the same strings through the
        // returned reference, which stays valid until the program ends.
        for (const auto &[two, three] : codes)
            list.append({QString::fromUtf16(two), QString::fromUtf16(three)});
        return list;
    }();
    return table;
}

// Matches the code exactly, including case: "de" gives "ger", while "DE" and "de-AT" give a null
// string. languages3Letter() relies on that null to recognise a miss.
QString threeLetterLanguageCode(const QString &twoLetterCode)
{
    // The hash is filled from iso639Table() on the first call, which saves walking the whole list
    // for each lookup.
    static const QHash<QString, QString> byCode = [] {
        QHash<QString, QString> hash;
        for (const auto &[two, three] : iso639Table())
            hash.insert(two, three);
        return hash;
    }();
    return byCode.value(twoLetterCode);
}

namespace {
// Returns the text before the first separator: "zh-Hans-CN" gives "zh" and "de_AT@euro" gives
// "de". An identifier without a separator comes back whole, and one that starts with a separator
// gives empty text.
QString languagePart(const QString &identifier)
{
    static const QRegularExpression separator(QStringLiteral("[-_@.]"));
    return identifier.section(separator, 0, 0);
}
} // namespace

// Reduces each interface language to its language part and keeps the first occurrence: "de-AT",
// "de-DE", "en-US" become "de", "en". The length is not checked, so a language known only by a
// three-letter code, such as "fil", stays in the list as it is.
QStringList preferredLanguages2Letter()
{
    // Because the list is kept, a change of the system's languages while the program runs does not
    // show up here, though it can in preferredLanguages3Letter(), which asks again each time.
    static const QStringList codes = [] {
        QStringList list;
        for (const QString &identifier : QLocale::system().uiLanguages()) {
            const QString code = languagePart(identifier);
            // A linear search is enough for such a short list and, unlike a set, keeps the user's
            // order of preference.
            if (!code.isEmpty() && !list.contains(code))
                list << code;
        }
        return list;
    }();
    return codes;
}

// The result has one entry for each identifier, at the same position, and duplicates stay:
// "de-DE", "de-AT" gives "ger", "ger". An identifier that is unknown in both lookups passes
// through unchanged, so "fil-PH" stays "fil-PH" and "ger" stays "ger".
QStringList languages3Letter(const QStringList &identifiers)
{
    QStringList out;
    for (const QString &identifier : identifiers) {
        QString code = threeLetterLanguageCode(identifier);
        // The second lookup is for identifiers with a region or script: "pt-BR" misses as a whole,
        // then "pt" gives "por".
        if (code.isNull())
            code = threeLetterLanguageCode(languagePart(identifier));
        out << (code.isNull() ? identifier : code);
    }
    return out;
}

QStringList preferredLanguages3Letter() { return languages3Letter(QLocale::system().uiLanguages()); }

namespace {
// One language of the detector. The position in the array below matters as well: when two
// languages reach the same score, language() picks the one listed first. The words must be lower
// case, since the sample is lowered before it is compared, and a word may appear under several
// languages.
struct StopWords
{
    const char *code;
    const char *words; // separated by spaces
};

// The most frequent short words of each language, the ones that tell it from its
// neighbours first.
constexpr std::array kLatinStopWords{
    StopWords{"en", "the and of to is in that it was for with you he on are this be not have as at but they his "
                    "from by we or an which what all were there when would their"},
    StopWords{"de", "der die und das ist nicht ein eine ich zu den mit sich von auf es dem des im für auch sie "
                    "wir wird sind noch bei aus nach wie oder"},
    StopWords{"fr", "le la les et est des un une du que qui dans pour pas il elle au sur avec ce ne sont nous "
                    "vous mais ou plus par cette aux"},
    StopWords{"es", "el la los las y es de que en un una por con para no se del al lo como más pero sus le ya "
                    "está son muy también hay"},
    StopWords{"it", "il la le di che e è un una per non del della sono con si gli nel alla anche come più ma "
                    "questo ho dei ci"},
    StopWords{"pt", "o a os as e é de que em um uma para com não do da no na por se mais mas como dos das ao "
                    "foi são também você"},
    StopWords{"nl", "de het een en is van dat niet ik in op te zijn met voor er maar ook als aan om dan wat bij "
                    "nog wel naar was"},
    StopWords{"sv", "och det att är en som på av för med inte jag till har den om var de ett men så hon han vi "
                    "kan från eller också"},
    StopWords{"da", "og det at er en af til på som med ikke jeg for den har de et der var han hun vi kan fra "
                    "eller også meget"},
    StopWords{"no", "og det at er en av til på som med ikke jeg for den har de et var han hun vi kan fra eller "
                    "også ikkje meg deg"},
    StopWords{"pl", "i w na z nie się to jest że do jak co ale o za po tak od już jego przez dla są jej ten "
                    "tym czy być"},
    StopWords{"fi", "ja on ei se että en oli hän mutta kun ovat ole myös tai kuin niin mitä tämä joka jos vain "
                    "sitä minä sinä"},
    StopWords{"tr", "ve bir bu da de için ile çok ne o ben ama gibi daha var değil mi en kadar olarak sonra "
                    "her şey"},
    StopWords{"ru", "и в не на что я с он как это по но из к у же за от так она для был мы вы все его ты "
                    "если бы только"},
    StopWords{"uk", "і в не на що я з він як це та але до у за від так вона для був ми ви все його ти якщо "
                    "би тільки"},
};

// Counts the characters of each script and returns the key of the most frequent one. The key is a
// language code where the script settles the language, and otherwise the marker "latin" or
// "cyrillic", which language() must resolve before answering. Null means that no character
// belonged to a listed script, as with empty text, digits or punctuation.
QString scriptLanguage(const QString &sample)
{
    QHash<QString, int> scripts;
    // Works on code points, not UTF-16 units, so that a Han character outside the basic plane
    // counts once instead of as two surrogates without a script of their own.
    for (const uint c : sample.toUcs4()) {
        switch (QChar::script(c)) {
        case QChar::Script_Greek:
            ++scripts[QStringLiteral("el")];
            break;
        case QChar::Script_Hebrew:
            ++scripts[QStringLiteral("he")];
            break;
        case QChar::Script_Arabic:
            ++scripts[QStringLiteral("ar")];
            break;
        case QChar::Script_Thai:
            ++scripts[QStringLiteral("th")];
            break;
        case QChar::Script_Hangul:
            ++scripts[QStringLiteral("ko")];
            break;
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
            ++scripts[QStringLiteral("ja")];
            break;
        case QChar::Script_Han:
            ++scripts[QStringLiteral("zh")];
            break;
        case QChar::Script_Devanagari:
            ++scripts[QStringLiteral("hi")];
            break;
        case QChar::Script_Latin:
            ++scripts[QStringLiteral("latin")];
            break;
        case QChar::Script_Cyrillic:
            ++scripts[QStringLiteral("cyrillic")];
            break;
        // Digits, spaces, punctuation and scripts not listed above do not count for or against a
        // language.
        default:
            break;
        }
    }
    // Japanese writes Han characters among its kana: any kana makes it Japanese.
    if (scripts.value(QStringLiteral("ja")) > 0 && scripts.value(QStringLiteral("zh")) > 0)
        scripts[QStringLiteral("ja")] += scripts.take(QStringLiteral("zh"));
    QString best;
    int bestCount = 0;
    for (auto it = scripts.cbegin(); it != scripts.cend(); ++it) {
        // The order of a QHash is not fixed, so a tie is settled by the alphabetically smaller
        // key. With three Greek and three Latin letters the answer is "el" on every run.
        if (it.value() > bestCount || (it.value() == bestCount && it.key() < best)) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}
} // namespace

// Asks scriptLanguage() first and scores words only when the script is shared by several
// languages. A Latin or Cyrillic text without a single known stop word gives null, even though its
// script was recognised.
QString language(const QString &text)
{
    // Limits the work for long texts; the script count and the word scores see the same sample.
    const QString sample = text.left(500);
    const QString script = scriptLanguage(sample);
    if (script.isEmpty())
        return {};
    if (script != QLatin1String("latin") && script != QLatin1String("cyrillic"))
        return script;

    // Splits the word lists into sets once, so that each word of a sample costs one hash lookup
    // per language.
    static const QList<std::pair<QString, QSet<QString>>> stopWords = [] {
        QList<std::pair<QString, QSet<QString>>> list;
        for (const StopWords &language : kLatinStopWords) {
            const QStringList words = QString::fromUtf8(language.words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            list.append({QString::fromLatin1(language.code), QSet<QString>(words.begin(), words.end())});
        }
        return list;
    }();
    // An apostrophe counts as part of a word, so "don't" stays one word instead of giving "don"
    // and "t".
    static const QRegularExpression wordPattern(QStringLiteral("[\\p{L}']+"));
    QHash<QString, int> scores;
    for (auto it = wordPattern.globalMatch(sample.toLower()); it.hasNext();) {
        const QString word = it.next().captured();
        // A word shared by several languages gives a point to each. "Das ist der Hund" gives
        // German 3 for "das", "ist" and "der", and Danish 1 for "der", so the result is "de".
        for (const auto &[code, words] : stopWords) {
            if (words.contains(word))
                ++scores[code];
        }
    }
    QString best;
    int bestScore = 0;
    for (const auto &[code, words] : stopWords) {
        // Walks the list, not the hash, and needs a strictly higher score, so a tie goes to the
        // language listed first: "og det" gives Danish and Norwegian 2 each and yields "da". A
        // score of 0 never wins.
        if (scores.value(code) > bestScore) {
            best = code;
            bestScore = scores.value(code);
        }
    }
    return best;
}

// Does not distinguish between an application without stored preferences and a missing key; both
// give an invalid QVariant.
QVariant objectForKey(const QString &key, const QString &ofForeignApp)
{
    // Only a null identifier is refused here; an empty but non-null one is passed on to the
    // lookup.
    if (ofForeignApp.isNull()) {
        foundationLog(LogError, QStringLiteral("Error: objectForKey:ofForeignApp: called with nil bundleID"));
        return {};
    }
    const std::optional<QVariantMap> domain = UserDefaults::persistentDomainForName(ofForeignApp);
    return domain ? domain->value(key) : QVariant();
}

QString stringForKey(const QString &key, const QString &ofForeignApp)
{
    if (ofForeignApp.isNull()) {
        foundationLog(LogError, QStringLiteral("Error: stringForKey:ofForeignApp: called with nil bundleID"));
        return {};
    }
    const std::optional<QVariantMap> domain = UserDefaults::persistentDomainForName(ofForeignApp);
    if (!domain)
        return {};
    const QVariant value = domain->value(key);
    // The type is checked because toString() would also turn a stored number or boolean into text;
    // a stored 5 gives a null string here, not "5".
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}
