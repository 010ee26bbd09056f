#pragma once

#include "Foundation/Json.h"
#include "Markup/Annotation.h"

#include <QByteArray>

#include <vector>

namespace vintrel {

// The JSON form of annotations, as the capture history stores them: one array of objects in
// drawing order. The format outlives program versions, so the decoder reads the kinds, keys and
// values of older records and maps them onto the present model without a version number.
class AnnotationJson {
public:
    // Members in a fixed order: id, kind, start, end, colorHex, … spotlightShape. Fails on a
    // number that is not finite or lies outside the limits of Annotation, since such a record
    // could not be read back.
    static json::JsonResult<nlohmann::ordered_json> encode(const Annotation &annotation);
    // Strict: a missing id, kind, start or end, a member of the wrong type, an unknown style
    // value or a coordinate, size or step outside the limits of Annotation fails the record.
    static json::JsonResult<Annotation> decode(const json::Json &object);

    // One bad record fails the whole array; the error names its index.
    static json::JsonResult<nlohmann::ordered_json> encodeList(const std::vector<Annotation> &list);
    static json::JsonResult<std::vector<Annotation>> decodeList(const json::Json &array);

    // The compact UTF-8 text of a list, and back.
    static json::JsonResult<QByteArray> toBytes(const std::vector<Annotation> &list);
    static json::JsonResult<std::vector<Annotation>> fromBytes(const QByteArray &bytes);
};

} // namespace vintrel
