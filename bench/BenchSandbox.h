/*
 * Gives a benchmark its own preference file and capture history folder inside a temporary
 * directory, installed as the shared instances while the Sandbox lives. The destructor flushes the
 * store's pending work before uninstalling both, so a benchmark declares its Sandbox before any
 * model using them.
 */
#pragma once

#include "App/CaptureHistoryStore.h"
#include "Foundation/PreferenceStore.h"

#include <QTemporaryDir>

#include <memory>

namespace vintrel::bench {

// Private preferences and a history store in a temporary folder, for the length of one
// benchmark.
class Sandbox {
public:
    Sandbox()
        : m_preferences(std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))),
          m_store(std::make_shared<CaptureHistoryStore>(
              CaptureHistoryStore::Setup{.folder = m_dir.filePath("History")}))
    {
        PreferenceStore::setSharedForTesting(m_preferences);
        CaptureHistoryStore::setSharedForTesting(m_store);
    }
    ~Sandbox()
    {
        m_store->flush();
        CaptureHistoryStore::setSharedForTesting(nullptr);
        PreferenceStore::setSharedForTesting(nullptr);
    }
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    CaptureHistoryStore &store() { return *m_store; }

private:
    // Declared first, so it exists before the two stores built from its paths and is removed only
    // after them.
    QTemporaryDir m_dir;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<CaptureHistoryStore> m_store;
};

} // namespace vintrel::bench
