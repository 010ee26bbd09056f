#pragma once

#include "Foundation/Preference.h"

#include <QString>

namespace vintrel {

// The key table of where the model lives.
namespace localAIPreferenceKeys {
// `<application data>/Models`, not created.
QString defaultModelsFolder();
// The stored path as it stands; the default while none or an empty one is stored.
inline constexpr Preference<preference::Folder> modelsFolder{"pelto.localAI.modelsFolder",
                                                             {.fallback = &defaultModelsFolder}};
inline constexpr Preference<preference::Flag> setupSeen{"pelto.localAI.setupSeen",
                                                        {.fallback = false}};
} // namespace localAIPreferenceKeys

// Where the on-device model lives, over PreferenceStore::shared(). Folders are absolute paths
// without a trailing slash. Every getter reads the store afresh: a change takes effect at the
// next read. Safe from any thread.
class LocalAIPreferences {
public:
    LocalAIPreferences() = delete;

    // `<application data>/Models`. The application-data folder is created on the way; the
    // Models folder is not (the installer creates it when it starts).
    static QString defaultModelsFolder();

    // The stored folder ("pelto.localAI.modelsFolder") as it stands, whether or not it exists;
    // the default while nothing or an empty path is stored. A relative path is taken from the
    // current folder.
    static QString modelsFolder();
    // Stores the plain path.
    static void setModelsFolder(const QString &path);

    // Set by the first-run setup when it finishes ("pelto.localAI.setupSeen"); false while
    // nothing is stored.
    static bool setupSeen();
    static void setSetupSeen(bool value);

    // `shortened(modelsFolder())`.
    static QString displayPath();
    // The path with the home folder written as "~": the home folder itself is "~", a path
    // below it "~/…"; any other path, one that merely starts with the same letters included,
    // stays as it is.
    static QString shortened(const QString &path);
};

} // namespace vintrel
