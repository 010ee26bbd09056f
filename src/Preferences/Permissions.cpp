#include "Preferences/Permissions.h"

#include "Platform/DisplayServer.h"

namespace vintrel {

bool Permissions::hasScreenCapture()
{
    return DisplayServer::shared().access().granted;
}

} // namespace vintrel
