/*
 * Encodes and decodes the request and reply envelopes exchanged with the annotation service as
 * JSON objects. Decoding parses one object, then reads each member in turn and returns the first
 * failure it meets, so a record decodes only when every required member reads. Encoding writes the
 * method as its text from the EnumTable and absent reply texts as JSON null.
 */
#include "AIContract/PeltoAIMessage.h"

#include "AIContract/PeltoAIJsonObject.h"

#include <QCoreApplication>

namespace vintrel {

using json::Json;
using json::JsonError;
using json::JsonResult;

namespace {

// An absent text becomes JSON null rather than a missing key, so every encoded reply carries all
// four keys.
Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(json::toStdString(*text)) : Json(nullptr);
}

} // namespace

QByteArray PeltoAIServiceRequest::toJson() const
{
    const std::string_view name = rawValue(method);
    return json::dump(
        Json{{"id", id}, {"method", std::string(name)}, {"argument", json::toStdString(argument)}});
}

JsonResult<PeltoAIServiceRequest> PeltoAIServiceRequest::fromJson(const QByteArray &bytes)
{
    const auto object = peltoai::parseObject(bytes);
    if (!object)
        return object.error();
    const auto id = json::readUInt(*object, "id");
    if (!id)
        return id.error();
    const auto name = json::readString(*object, "method");
    if (!name)
        return name.error();
    // A method name outside the four table entries fails with invalidValue rather than as a type
    // error.
    const auto method = enumFromRaw<PeltoAIMethod>(name->toStdString());
    if (!method)
        return JsonError{JsonError::Kind::invalidValue,
                         QCoreApplication::translate("JsonError", "method: unknown")};
    const auto argument = json::readString(*object, "argument");
    if (!argument)
        return argument.error();
    return PeltoAIServiceRequest{*id, *method, *argument};
}

QByteArray PeltoAIServiceReply::toJson() const
{
    return json::dump(
        Json{{"id", id}, {"ok", ok}, {"data", optionalText(data)}, {"error", optionalText(error)}});
}

JsonResult<PeltoAIServiceReply> PeltoAIServiceReply::fromJson(const QByteArray &bytes)
{
    const auto object = peltoai::parseObject(bytes);
    if (!object)
        return object.error();
    const auto id = json::readUInt(*object, "id");
    if (!id)
        return id.error();
    const auto ok = json::readBool(*object, "ok");
    if (!ok)
        return ok.error();
    // data and error may be missing or null, but a present value of any other type fails the whole
    // reply.
    const auto data = json::readOptionalString(*object, "data");
    if (!data)
        return data.error();
    const auto error = json::readOptionalString(*object, "error");
    if (!error)
        return error.error();
    return PeltoAIServiceReply{*id, *ok, *data, *error};
}

} // namespace vintrel
