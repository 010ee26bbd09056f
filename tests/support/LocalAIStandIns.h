/*
 * Builds discovery and downloader objects for tests without searching the real disk.
 */
#pragma once

#include "Foundation/Scheduler.h"
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Intelligence/Model/LocalAIDownloader.h"

#include <atomic>
#include <memory>
#include <optional>

namespace vintrel::testing {

// A discovery that finds no copy of the model, without searching the disk.
inline std::shared_ptr<LocalAIDiscovery> makeDiscovery()
{
    LocalAIDiscovery::Setup setup;
    // The scan ignores its folder and cancel flag and always reports that no copy was found.
    setup.scan = [](const QString &, const std::atomic<bool> &) {
        return std::optional<QString>();
    };
    return std::make_shared<LocalAIDiscovery>(setup);
}

inline std::shared_ptr<LocalAIDownloader> makeDownloader(Scheduler &scheduler,
                                                         LocalAIDiscovery &discovery)
{
    LocalAIDownloader::Setup setup;
    // Only the scheduler and discovery are set; every other Setup field keeps its default.
    setup.scheduler = &scheduler;
    setup.discovery = &discovery;
    return std::make_shared<LocalAIDownloader>(setup);
}

} // namespace vintrel::testing
