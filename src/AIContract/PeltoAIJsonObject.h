#pragma once

#include "Foundation/Json.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

namespace vintrel::peltoai {

// The bytes as one JSON object: every record and envelope of the service is one.
inline json::JsonResult<json::Json> parseObject(const QByteArray &bytes)
{
    json::JsonResult<json::Json> value = json::parse(bytes);
    if (!value)
        return value.error();
    if (!value->is_object())
        return json::JsonError{json::JsonError::Kind::wrongType,
                               QCoreApplication::translate("JsonError", "not a JSON object")};
    return value;
}

} // namespace vintrel::peltoai
