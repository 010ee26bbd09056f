#pragma once

#include "Foundation/Preference.h"
#include "Foundation/Result.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vintrel {

class PreferenceStore;

// The key table of the local model server that runs the AI features: a server of the
// OpenAI-compatible chat API on this computer (Ollama and llama.cpp's server both speak it).
namespace localModelServerKeys {
inline constexpr Preference<preference::Text> endpoint{"pelto.localModel.endpoint",
                                                       {.fallback = "http://127.0.0.1:11434/v1"}};
inline constexpr Preference<preference::Text> model{"pelto.localModel.name",
                                                    {.fallback = "qwen2.5vl:3b"}};
} // namespace localModelServerKeys

// Where the local model server answers and which of its models to use, as read at one moment.
// The program and the AI service both read them from the user's preferences.
struct LocalModelServerSettings {
    QString endpoint; // the API's base address, "…/v1"
    QString model;

    // The base address when it is an http or https address with a host and no user name or
    // password in it; an error text for people otherwise.
    Result<QUrl, QString> endpointUrl() const;
    // The host that captures and their text are sent to when the server is not on this
    // computer as its address is written: nothing for a loopback address (127.0.0.0/8, ::1), an
    // unspecified one (0.0.0.0, ::), which reaches the loopback one, the name "localhost", or
    // an address that is no usable one (nothing is sent then). No name is looked up.
    std::optional<QString> remoteHost() const;
    // The same for a base address as endpointUrl() gives it.
    static std::optional<QString> remoteHostOf(const QUrl &base);

    // The settings in `store`; blank values fall back to the defaults.
    static LocalModelServerSettings read(const PreferenceStore &store);

    friend bool operator==(const LocalModelServerSettings &,
                           const LocalModelServerSettings &) = default;
};

} // namespace vintrel
