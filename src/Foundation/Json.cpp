#include "Foundation/Json.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace vintrel::json {

namespace {

// `sourceText` is a JsonError template marked with QT_TRANSLATE_NOOP: %1 names the value.
JsonError error(JsonError::Kind kind, std::string_view what, const char *sourceText)
{
    return {kind, QCoreApplication::translate("JsonError", sourceText)
                      .arg(QString::fromUtf8(what.data(), qsizetype(what.size())))};
}

const Json *member(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

template <typename T, typename Reader>
JsonResult<T> required(const Json &object, std::string_view key, Reader read)
{
    if (!object.is_object())
        return error(JsonError::Kind::wrongType, key,
                     QT_TRANSLATE_NOOP("JsonError", "%1: the container is not an object"));
    const Json *value = member(object, key);
    if (!value)
        return error(JsonError::Kind::missing, key, QT_TRANSLATE_NOOP("JsonError", "%1: missing"));
    return read(*value, key);
}

template <typename T, typename Reader>
JsonResult<std::optional<T>> optional(const Json &object, std::string_view key, Reader read)
{
    if (!object.is_object())
        return error(JsonError::Kind::wrongType, key,
                     QT_TRANSLATE_NOOP("JsonError", "%1: the container is not an object"));
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return std::optional<T>();
    JsonResult<T> result = read(*value, key);
    if (!result)
        return result.error();
    return std::optional<T>(std::move(result).value());
}

} // namespace

JsonResult<Json> parse(const QByteArray &bytes)
{
    // The parser reads a NUL as the end of its input and would accept whatever follows it; no
    // JSON text holds one outside a string, and inside a string it must be escaped.
    if (bytes.contains('\0'))
        return JsonError{JsonError::Kind::malformed,
                         QCoreApplication::translate("JsonError", "not valid JSON: a NUL byte")};
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (value.is_discarded())
        return JsonError{JsonError::Kind::malformed,
                         QCoreApplication::translate("JsonError", "not valid JSON")};
    return value;
}

QByteArray dump(const Json &value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString toQString(const std::string &utf8)
{
    // QString::fromUtf8 drops a leading byte order mark; a stored text keeps every character.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

std::string toStdString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

JsonResult<bool> asBool(const Json &value, std::string_view what)
{
    if (!value.is_boolean())
        return error(JsonError::Kind::wrongType, what,
                     QT_TRANSLATE_NOOP("JsonError", "%1: not a Boolean"));
    return value.get<bool>();
}

JsonResult<std::int64_t> asInt(const Json &value, std::string_view what)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return error(JsonError::Kind::invalidValue, what,
                         QT_TRANSLATE_NOOP("JsonError", "%1: integer out of range"));
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        // 3.0 is an integer; 3.5 and 1e300 are not.
        const double d = value.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18)
            return std::int64_t(d);
        return error(JsonError::Kind::invalidValue, what,
                     QT_TRANSLATE_NOOP("JsonError", "%1: not an exact integer"));
    }
    return error(JsonError::Kind::wrongType, what,
                 QT_TRANSLATE_NOOP("JsonError", "%1: not a number"));
}

JsonResult<std::uint64_t> asUInt(const Json &value, std::string_view what)
{
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    if (value.is_number_integer())
        return error(JsonError::Kind::invalidValue, what,
                     QT_TRANSLATE_NOOP("JsonError", "%1: negative integer"));
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && d >= 0 && d <= 1.8e19)
            return std::uint64_t(d);
        return error(JsonError::Kind::invalidValue, what,
                     QT_TRANSLATE_NOOP("JsonError", "%1: not an exact unsigned integer"));
    }
    return error(JsonError::Kind::wrongType, what,
                 QT_TRANSLATE_NOOP("JsonError", "%1: not a number"));
}

JsonResult<double> asDouble(const Json &value, std::string_view what)
{
    if (!value.is_number())
        return error(JsonError::Kind::wrongType, what,
                     QT_TRANSLATE_NOOP("JsonError", "%1: not a number"));
    const double d = value.get<double>();
    if (!std::isfinite(d))
        return error(JsonError::Kind::invalidValue, what,
                     QT_TRANSLATE_NOOP("JsonError", "%1: not a finite number"));
    return d;
}

JsonResult<QString> asString(const Json &value, std::string_view what)
{
    if (!value.is_string())
        return error(JsonError::Kind::wrongType, what,
                     QT_TRANSLATE_NOOP("JsonError", "%1: not a text"));
    return toQString(value.get_ref<const std::string &>());
}

JsonResult<bool> readBool(const Json &object, std::string_view key)
{
    return required<bool>(object, key, asBool);
}

JsonResult<std::int64_t> readInt(const Json &object, std::string_view key)
{
    return required<std::int64_t>(object, key, asInt);
}

JsonResult<std::uint64_t> readUInt(const Json &object, std::string_view key)
{
    return required<std::uint64_t>(object, key, asUInt);
}

JsonResult<double> readDouble(const Json &object, std::string_view key)
{
    return required<double>(object, key, asDouble);
}

JsonResult<QString> readString(const Json &object, std::string_view key)
{
    return required<QString>(object, key, asString);
}

JsonResult<Json> readArray(const Json &object, std::string_view key)
{
    return required<Json>(object, key, [](const Json &value, std::string_view what) {
        if (!value.is_array())
            return JsonResult<Json>(error(JsonError::Kind::wrongType, what,
                                          QT_TRANSLATE_NOOP("JsonError", "%1: not an array")));
        return JsonResult<Json>(value);
    });
}

JsonResult<Json> readObject(const Json &object, std::string_view key)
{
    return required<Json>(object, key, [](const Json &value, std::string_view what) {
        if (!value.is_object())
            return JsonResult<Json>(error(JsonError::Kind::wrongType, what,
                                          QT_TRANSLATE_NOOP("JsonError", "%1: not an object")));
        return JsonResult<Json>(value);
    });
}

JsonResult<std::optional<bool>> readOptionalBool(const Json &object, std::string_view key)
{
    return optional<bool>(object, key, asBool);
}

JsonResult<std::optional<std::int64_t>> readOptionalInt(const Json &object, std::string_view key)
{
    return optional<std::int64_t>(object, key, asInt);
}

JsonResult<std::optional<std::uint64_t>> readOptionalUInt(const Json &object, std::string_view key)
{
    return optional<std::uint64_t>(object, key, asUInt);
}

JsonResult<std::optional<double>> readOptionalDouble(const Json &object, std::string_view key)
{
    return optional<double>(object, key, asDouble);
}

JsonResult<std::optional<QString>> readOptionalString(const Json &object, std::string_view key)
{
    return optional<QString>(object, key, asString);
}

} // namespace vintrel::json
