#pragma once

#include "Foundation/Preference.h"
#include "Intelligence/Translation/TranslateEngineKind.h"
#include "TranslateBuildConfig.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace vintrel {

// The key table of the translation preferences. A view follows a key through it:
// `translatePreferenceKeys::engine.follow(this, [this](TranslateEngineKind) { ... })`.
namespace translatePreferenceKeys {

using preference::Choice;
using preference::LenientFlag;
using preference::Text;

inline constexpr Preference<Choice<TranslateEngineKind>> engine{
    "translateEngine", {.fallback = TranslateEngineKind::cloud}};
// A language code as the user chose it; empty or missing means the system's language.
inline constexpr Preference<Text> target{"translateTarget", {}};
inline constexpr Preference<LenientFlag> autoCopy{"translateAutoCopy", {}};
// The cloud service's address (https; http only to this machine) and the client token it
// expects; both default to what the build names.
inline constexpr Preference<Text> endpoint{"translateEndpoint",
                                           {.fallback = build::translateEndpoint}};
inline constexpr Preference<Text> clientToken{"translateClientToken",
                                              {.fallback = build::translateClientToken}};

} // namespace translatePreferenceKeys

// One target language the settings offer.
struct TranslateLanguage {
    QString id;   // language code
    QString name; // English name
    friend bool operator==(const TranslateLanguage &, const TranslateLanguage &) = default;
};

// The user's translation choices and what this machine can run. Every read goes to the
// preference store, so a change made elsewhere shows at once; safe from any thread.
class TranslateSettings {
public:
    TranslateSettings() = delete;

    // The stored engine; nothing stored, or a text that names no engine, reads as
    // `defaultEngine()`.
    static TranslateEngineKind engine();
    static void setEngine(TranslateEngineKind engine);
    // The stored code as it stands, or, when none is stored, the canonical code of the
    // system's first interface language.
    static QString targetLanguage();
    static void setTargetLanguage(const QString &code);
    static bool autoCopy();
    static void setAutoCopy(bool on);

    // The cloud service's address, when one is configured that may be used: https, or http
    // only to this machine, with no user name or password in it.
    static std::optional<QUrl> cloudEndpoint();
    // The cloud engine can run: it has an address to send the text to.
    static bool cloudAvailable();
    // The engine of a fresh profile: the cloud engine when it can run, else Apertium, so a
    // build without a cloud address translates on this computer out of the box.
    static TranslateEngineKind defaultEngine();
    // Apertium is installed with at least one language pair.
    static bool appleSupported();
    // The on-device model can run here and is completely installed.
    static bool localModelAvailable();
    // cloud (also when it has no address, so the picker can say why), apple, and localModel on
    // hardware that can run the model.
    static std::vector<TranslateEngineKind> selectableEngines();
    // The stored engine cannot run yet: the cloud engine without an address, Apertium without
    // a language pair, or the on-device model while it is not available.
    static bool needsEngineSetup();
    // The engine a translation uses: always the stored one. An engine that cannot run reports
    // its own error rather than handing the text to another engine, so nothing leaves this
    // machine unless the user chose the cloud engine.
    static TranslateEngineKind resolvedEngine();
    // The 29 target languages, sorted by English name; built once per run.
    static const std::vector<TranslateLanguage> &languages();

    // The default target for interface languages such as QLocale::uiLanguages() gives: the
    // canonical code of the first, "_" read as "-", and "en" for none, "C" or "POSIX".
    static QString defaultTarget(const QStringList &uiLanguages);
};

} // namespace vintrel
