#pragma once

#include "Foundation/Json.h"
#include "Markup/Annotation.h"

#include <QByteArray>

#include <vector>

namespace vintrel {

// The JSON form of annotations, as the capture history stores them: one array of objects in
// drawing order. The format outlives program versions, so the decoder reads the kinds, keys and
// values of older records and maps them onto the present model without a version number.
namespace annotationJson {

// Members in a fixed order: id, kind, start, end, colorHex, … spotlightShape. Fails on a
// number that is not finite or lies outside the limits of Annotation.
json::JsonResult<nlohmann::ordered_json> encode(const Annotation &annotation);
// Strict about form: a missing id, kind, start or end, a member of the wrong type or an
// unknown style value fails the record. A coordinate, size or blur strength past the limits
// of Annotation is brought within them instead, so one odd value never costs a capture its
// markup; step values are read over their whole 64-bit range.
json::JsonResult<Annotation> decode(const json::Json &object);

// One bad record fails the whole array; the error names its index.
json::JsonResult<nlohmann::ordered_json> encodeList(const std::vector<Annotation> &list);
json::JsonResult<std::vector<Annotation>> decodeList(const json::Json &array);

// The compact UTF-8 text of a list, and back.
json::JsonResult<QByteArray> toBytes(const std::vector<Annotation> &list);
json::JsonResult<std::vector<Annotation>> fromBytes(const QByteArray &bytes);

} // namespace annotationJson

} // namespace vintrel
