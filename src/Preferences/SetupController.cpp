#include "Preferences/SetupController.h"

#include "Foundation/SharedInstance.h"
#include "Preferences/Permissions.h"

namespace vintrel {

namespace {
SharedInstance<SetupController> &slot()
{
    static SharedInstance<SetupController> instance(
        [] { return std::make_shared<SetupController>(); });
    return instance;
}
} // namespace

SetupController &SetupController::shared()
{
    return slot().get();
}

void SetupController::setSharedForTesting(std::shared_ptr<SetupController> controller)
{
    slot().replace(std::move(controller));
}

void SetupController::showIfNeeded()
{
    if (!Permissions::hasScreenCapture())
        ++m_timesNeeded;
}

} // namespace vintrel
