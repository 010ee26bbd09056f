#pragma once

#include "Foundation/Json.h"
#include "Rendering/FrameStyle.h"

#include <QByteArray>

namespace vintrel {

// The stored form of a frame style: one compact JSON object with exactly one member per field,
// keyed by the field name. Neither direction clamps.
namespace frameStyleJson {

// Fails only on a number that is not finite.
json::JsonResult<QByteArray> encode(const FrameStyle &style);
// Every member is required: an absent, null or mistyped member, or a raw value that names no
// case (compared exactly), fails the whole decode. Unknown members are ignored.
json::JsonResult<FrameStyle> decode(const json::Json &object);
json::JsonResult<FrameStyle> decode(const QByteArray &bytes);

} // namespace frameStyleJson

} // namespace vintrel
