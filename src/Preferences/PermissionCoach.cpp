#include "Preferences/PermissionCoach.h"

#include "App/AppModel.h"
#include "Foundation/SharedInstance.h"
#include "Platform/DisplayServer.h"

namespace vintrel {

namespace {
SharedInstance<PermissionCoach> &slot()
{
    static SharedInstance<PermissionCoach> instance(
        [] { return std::make_shared<PermissionCoach>(); });
    return instance;
}
} // namespace

PermissionCoach &PermissionCoach::shared()
{
    return slot().get();
}

void PermissionCoach::setSharedForTesting(std::shared_ptr<PermissionCoach> coach)
{
    slot().replace(std::move(coach));
}

void PermissionCoach::start(PermissionKind kind)
{
    m_kind = kind;
    // No settings pane grants these on Linux: the reason is all there is to show.
    if (kind == PermissionKind::screenRecording) {
        const ScreenAccess access = DisplayServer::shared().access();
        if (!access.granted)
            AppModel::shared().setStatus(access.reason);
    }
}

} // namespace vintrel
