#pragma once

#include "App/ThenAction.h"

#include <QString>

#include <vector>

namespace vintrel {

// A capture asked for with after-capture actions of its own, as a URL asks for one: they run
// on that capture alone, whatever other requests come and go while it is under way. An empty
// list takes the after-capture preference. `origin` names the request in the log when it ends
// without its capture ("the URL vintrel://grab/area?then=save").
struct CaptureRequest {
    std::vector<ThenAction> then;
    QString origin;
};

} // namespace vintrel
