/*
 * Reads and writes the translation preferences through the key table and decides which engines
 * this machine can run. Only the language list is built once. `engine()`, `targetLanguage()` and
 * the availability checks consult the store, the hardware or Apertium on every call. The defaults
 * are computed only when nothing usable is stored. `cloudEndpoint`'s URL checks feed
 * `cloudAvailable`, which in turn decides both the default engine and part of `needsEngineSetup`.
 */
#include "Intelligence/Translation/TranslateSettings.h"

#include "Intelligence/Model/LocalAICatalog.h"
#include "Intelligence/Model/LocalAIHardware.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Intelligence/Translation/LanguageDetector.h"
#include "Platform/Apertium.h"

#include <QHostAddress>
#include <QLocale>

#include <algorithm>
#include <array>

namespace vintrel {

namespace keys = translatePreferenceKeys;

TranslateEngineKind TranslateSettings::engine()
{
    // Reads the raw string rather than `keys::engine.value()`. This way a missing or unknown value
    // falls through to `defaultEngine()`, which depends on the endpoint, instead of the key's
    // fixed cloud fallback.
    const std::optional<QString> stored = PreferenceStore::shared().string(keys::engine.key());
    if (const auto kind = enumFromRaw<TranslateEngineKind>(stored.value_or(QString())))
        return *kind;
    return defaultEngine();
}

void TranslateSettings::setEngine(TranslateEngineKind engine)
{
    keys::engine.set(engine);
}

QString TranslateSettings::targetLanguage()
{
    // An empty stored string is treated the same as none stored.
    const QString stored = keys::target.value();
    if (!stored.isEmpty())
        return stored;
    return defaultTarget(QLocale::system().uiLanguages());
}

void TranslateSettings::setTargetLanguage(const QString &code)
{
    keys::target.set(code);
}

bool TranslateSettings::autoCopy()
{
    return keys::autoCopy.value();
}

void TranslateSettings::setAutoCopy(bool on)
{
    keys::autoCopy.set(on);
}

std::optional<QUrl> TranslateSettings::cloudEndpoint()
{
    // Parsed in strict mode, so a malformed address is marked invalid rather than repaired, and
    // the checks below reject it.
    const QUrl url(keys::endpoint.value(), QUrl::StrictMode);
    // Host and user info are checked before the scheme, so even an https address carrying a user
    // name or password is refused.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    if (url.scheme() == QLatin1String("https"))
        return url;
    if (url.scheme() != QLatin1String("http"))
        return std::nullopt;
    // Plain http passes only for the literal host name "localhost" or an IP literal that is a
    // loopback address.
    if (url.host() == QLatin1String("localhost"))
        return url;
    // A host name other than "localhost" parses as a null address here, so no DNS name is accepted
    // over http.
    const QHostAddress address(url.host());
    if (address.isNull() || !address.isLoopback())
        return std::nullopt;
    return url;
}

bool TranslateSettings::cloudAvailable()
{
    return cloudEndpoint().has_value();
}

TranslateEngineKind TranslateSettings::defaultEngine()
{
    // Computed at read time, so changing the endpoint can change which engine an unset preference
    // resolves to.
    return cloudAvailable() ? TranslateEngineKind::cloud : TranslateEngineKind::apple;
}

bool TranslateSettings::appleSupported()
{
    // Asks Apertium for its installed modes on every call.
    return !Apertium::shared().modes().isEmpty();
}

bool TranslateSettings::localModelAvailable()
{
    // The model runs in the local model server, whose offering it is its installation.
    return LocalAIHardware::isAppleSilicon();
}

// The order is fixed: cloud, apple, then localModel only on hardware that can run it. Cloud is
// listed even when it has no usable address.
std::vector<TranslateEngineKind> TranslateSettings::selectableEngines()
{
    std::vector<TranslateEngineKind> engines{TranslateEngineKind::cloud,
                                             TranslateEngineKind::apple};
    if (LocalAIHardware::isAppleSilicon())
        engines.push_back(TranslateEngineKind::localModel);
    return engines;
}

bool TranslateSettings::needsEngineSetup()
{
    // Every enumerator has a case; the trailing `false` is reached only for a value outside them.
    switch (engine()) {
    case TranslateEngineKind::cloud:
        return !cloudAvailable();
    case TranslateEngineKind::apple:
        return !appleSupported();
    case TranslateEngineKind::localModel:
        return !localModelAvailable();
    }
    return false;
}

TranslateEngineKind TranslateSettings::resolvedEngine()
{
    return engine();
}

const std::vector<TranslateLanguage> &TranslateSettings::languages()
{
    // Initialised on the first call only; C++ static initialisation runs this lambda once, even if
    // several threads call at the same time.
    static const std::vector<TranslateLanguage> list = [] {
        static constexpr std::array<const char *, 29> codes{
            "en", "tr", "de", "fr", "es", "it", "pt", "nl",      "pl",     "sv",
            "da", "no", "fi", "el", "cs", "hu", "ro", "uk",      "ru",     "ar",
            "he", "hi", "th", "vi", "id", "ja", "ko", "zh-Hans", "zh-Hant"};
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        std::vector<TranslateLanguage> made;
        for (const char *code : codes) {
            const QString id = QString::fromLatin1(code);
            made.push_back({id, LanguageDetector::displayName(id, english)});
        }
        // Plain code point order of the composed names, not a collation.
        std::stable_sort(made.begin(), made.end(), [](const auto &a, const auto &b) {
            // Compares NFC-composed names by code point. An uppercase letter therefore sorts
            // before every lowercase one, and an accented letter sorts after all plain ASCII
            // letters. `stable_sort` keeps the table's order for equal names.
            const QList<uint> left = a.name.normalized(QString::NormalizationForm_C).toUcs4();
            const QList<uint> right = b.name.normalized(QString::NormalizationForm_C).toUcs4();
            return std::lexicographical_compare(left.begin(), left.end(), right.begin(),
                                                right.end());
        });
        return made;
    }();
    return list;
}

QString TranslateSettings::defaultTarget(const QStringList &uiLanguages)
{
    // Only the first interface language counts; for example "pt_BR" becomes "pt-BR" before it is
    // canonicalised.
    QString first = uiLanguages.isEmpty() ? QString() : uiLanguages.first();
    first.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (first.isEmpty() || first == QLatin1String("C") || first == QLatin1String("POSIX"))
        first = QStringLiteral("en");
    return LanguageDetector::canonical(first);
}

} // namespace vintrel
