#include "Preferences/PreferencesController.h"

#include "Foundation/SharedInstance.h"

namespace vintrel {

namespace {

SharedInstance<PreferencesController> &sharedSlot()
{
    static SharedInstance<PreferencesController> slot(
        [] { return std::make_shared<PreferencesController>(); });
    return slot;
}

} // namespace

PreferencesController::PreferencesController(QObject *parent) : QObject(parent) {}

PreferencesController &PreferencesController::shared()
{
    return sharedSlot().get();
}

void PreferencesController::setSharedForTesting(std::shared_ptr<PreferencesController> controller)
{
    sharedSlot().replace(std::move(controller));
}

void PreferencesController::show(const std::optional<QString> &tab)
{
    // The settings window itself comes with the settings pages; the tab waits for it.
    m_requestedTab = tab;
}

} // namespace vintrel
