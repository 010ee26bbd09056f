/*
 * Keeps the result of one background search for a complete model copy elsewhere, as GUI-thread
 * state read through `found` and `isSearching`. `searchIfMissing` checks the hardware and the
 * install, makes a Task whose flag both the worker and this object can raise, and hands the scan
 * to `background::run`. `publish` accepts a result only while its Task is still `m_task`.
 * `restart` raises the old Task's flag and forgets it before searching again, so the abandoned
 * scan's late result is dropped. The shared instance comes from a slot filled on first use that
 * tests may replace.
 */
#include "Intelligence/Model/LocalAIDiscovery.h"

#include "Foundation/Background.h"
#include "Foundation/SharedInstance.h"
#include "Intelligence/Model/LocalAIHardware.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Intelligence/Model/LocalAIScanner.h"

namespace vintrel {

namespace {

// One slot for the process, built on first call; its factory makes a LocalAIDiscovery with the
// default setup.
SharedInstance<LocalAIDiscovery> &localAIDiscoverySlot()
{
    static SharedInstance<LocalAIDiscovery> instance(
        [] { return std::make_shared<LocalAIDiscovery>(); });
    return instance;
}

} // namespace

// The identity of one scan: `publish` compares this pointer, and the scan polls the flag.
struct LocalAIDiscovery::Task {
    std::atomic<bool> cancelled{false};
};

LocalAIDiscovery::LocalAIDiscovery(QObject *parent) : LocalAIDiscovery(Setup(), parent) {}

// The default scan captures its own copy of the catalogue, so the worker never reads this object;
// this relies on `m_catalog` being declared before `m_scan`.
LocalAIDiscovery::LocalAIDiscovery(Setup setup, QObject *parent)
    : QObject(parent), m_catalog(setup.catalog.value_or(LocalAICatalog::shared())),
      m_scan(setup.scan ? std::move(setup.scan)
                        : Scan([catalog = m_catalog](const QString &own,
                                                     const std::atomic<bool> &cancelled) {
                              return LocalAIScanner::firstInstall(catalog, own, cancelled);
                          }))
{
}

LocalAIDiscovery::~LocalAIDiscovery()
{
    // The Task is shared with the worker, so raising its flag here still reaches a scan that runs
    // after this object is gone.
    if (m_task)
        m_task->cancelled = true;
}

LocalAIDiscovery &LocalAIDiscovery::shared()
{
    return localAIDiscoverySlot().get();
}

void LocalAIDiscovery::setSharedForTesting(std::shared_ptr<LocalAIDiscovery> discovery)
{
    localAIDiscoverySlot().replace(std::move(discovery));
}

// Emits on every call, whether or not either value changed.
void LocalAIDiscovery::setState(std::optional<QString> found, bool searching)
{
    m_found = std::move(found);
    m_isSearching = searching;
    emit changed();
}

void LocalAIDiscovery::searchIfMissing()
{
    // On other hardware nothing happens: `found` and `isSearching` keep their values.
    if (!LocalAIHardware::isAppleSilicon())
        return;
    const QString modelsFolder = LocalAIPreferences::modelsFolder();
    if (m_catalog.isInstalled(modelsFolder)) {
        setState(std::nullopt, false);
        return;
    }
    if (m_task)
        return;
    m_task = std::make_shared<Task>();
    // An earlier `found` stays visible while the new scan runs.
    setState(m_found, true);

    background::run(
        this,
        [task = m_task, scan = m_scan,
         own = m_catalog.installDirectory(modelsFolder)](std::stop_token token) {
            // A stop of the background token is forwarded to the same flag that `restart` raises,
            // so the scan polls a single flag.
            const std::stop_callback stop(token, [task] { task->cancelled = true; });
            return scan(own, task->cancelled);
        },
        [this, task = m_task](std::optional<QString> found) { publish(task, std::move(found)); });
}

void LocalAIDiscovery::publish(const std::shared_ptr<Task> &task, std::optional<QString> found)
{
    // A result from a scan that `restart` abandoned no longer matches `m_task` and is dropped.
    if (task != m_task)
        return;
    m_task.reset();
    setState(std::move(found), false);
}

void LocalAIDiscovery::restart()
{
    if (m_task)
        m_task->cancelled = true;
    m_task.reset();
    m_found.reset();
    emit changed();
    searchIfMissing();
}

// A running scan is left alone, so its result may set `found` again when it arrives.
void LocalAIDiscovery::clearFound()
{
    m_found.reset();
    emit changed();
}

} // namespace vintrel
