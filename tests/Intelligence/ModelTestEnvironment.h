/*
 * Gives each model test a private temporary home. HOME and the XDG data, cache and config
 * variables point into one temporary folder, a preference store is kept in a file there, and the
 * models folder preference is set inside that home. m_dir is declared first, so its path exists
 * before the ScopedEnvironment members read it. Members are destroyed in reverse order, so the
 * variables are restored before the folder is removed.
 */
#pragma once

#include "Foundation/PreferenceStore.h"
#include "Intelligence/Model/LocalAIPreferences.h"

#include "ModelFixtures.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace vintrel::testing {

// A private home, data folder and preference file, with the models folder inside the home.
class ModelTestEnvironment {
public:
    // Each initialiser reads m_dir, which is valid here only because m_dir is declared before
    // these members.
    ModelTestEnvironment()
        : m_home("HOME", QFile::encodeName(m_dir.filePath("home"))),
          m_data("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("home/.local/share"))),
          m_cache("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath("home/.cache"))),
          m_config("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("home/.config"))),
          m_store(std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json")))
    {
        // Only the home itself is created; the data, cache and config folders under it are left
        // for whoever writes to them.
        QDir().mkpath(m_dir.filePath("home"));
        LocalAIPreferences::setModelsFolder(modelsFolder());
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString home() const { return m_dir.filePath("home"); }
    QString modelsFolder() const { return m_dir.filePath("home/Models"); }
    PreferenceStore &store() { return *m_store; }

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_home;
    ScopedEnvironment m_data;
    ScopedEnvironment m_cache;
    ScopedEnvironment m_config;
    ScopedShared<PreferenceStore> m_store;
};

} // namespace vintrel::testing
