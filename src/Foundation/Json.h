#pragma once

#include "Foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

// Only declared here, so that the heavy JSON header reaches just the files that build or read
// values; those include <nlohmann/json.hpp> themselves.
namespace vintrel::json {

using Json = nlohmann::json;

// Why a JSON text or value was not taken. The message names the member that failed and why,
// so a decoder's caller can report it. Compared by kind.
struct JsonError {
    enum class Kind {
        malformed,    // the bytes are not one JSON text
        missing,      // a required member is absent
        wrongType,    // a value of another JSON type than the one asked for
        invalidValue, // of the right type, but out of range, not finite or not a known value
    };
    Kind kind;
    QString text;

    const QString &message() const { return text; }
    friend bool operator==(const JsonError &a, const JsonError &b) { return a.kind == b.kind; }
};

template <typename T> using JsonResult = Result<T, JsonError>;

// How deep arrays and objects may nest in a text that parse() takes: our own formats need
// fewer than ten levels. A top-level array or object is level 1.
inline constexpr int maximumDepth = 64;

// The one way in for every JSON text the program and its service read. Parses without
// exceptions. Trailing garbage, a NUL byte, invalid UTF-8 and nesting deeper than `depthBound`
// are errors (malformed). The bound is kept while parsing: parsing stops at the first level
// past it, so no deeper value is ever built, and every value handed out can be copied, written
// and destroyed without exhausting the stack.
JsonResult<Json> parse(const QByteArray &bytes, int depthBound = maximumDepth);
// The same, but a value nested past `depthBound` does not refuse the whole text: it is read
// as a discarded value (is_discarded()) without building anything of it, and the rest is kept,
// for a reader that drops a malformed member alone.
JsonResult<Json> parseDroppingDeep(const QByteArray &bytes, int depthBound);
// Compact UTF-8 text of a value.
QByteArray dump(const Json &value);

// Exact conversions: a leading U+FEFF stays a character of the text.
QString toQString(const std::string &utf8);
std::string toStdString(const QString &text);

// Strict readers of one member of an object: present, of the right type, and for numbers
// exactly representable (integers) or finite (floating). Absent members fail too; use the
// optional readers for members that may be missing. A member holding null counts as absent
// for the optional readers only. An array or object is handed out by reference into `object`,
// never copied.
JsonResult<bool> readBool(const Json &object, std::string_view key);
JsonResult<std::int64_t> readInt(const Json &object, std::string_view key);
JsonResult<std::uint64_t> readUInt(const Json &object, std::string_view key);
JsonResult<double> readDouble(const Json &object, std::string_view key);
JsonResult<QString> readString(const Json &object, std::string_view key);
JsonResult<const Json &> readArray(const Json &object, std::string_view key);
JsonResult<const Json &> readObject(const Json &object, std::string_view key);

JsonResult<std::optional<bool>> readOptionalBool(const Json &object, std::string_view key);
JsonResult<std::optional<std::int64_t>> readOptionalInt(const Json &object, std::string_view key);
JsonResult<std::optional<std::uint64_t>> readOptionalUInt(const Json &object, std::string_view key);
JsonResult<std::optional<double>> readOptionalDouble(const Json &object, std::string_view key);
JsonResult<std::optional<QString>> readOptionalString(const Json &object, std::string_view key);

// The value readers that the member readers use, for array elements. `what` names the value
// in the error message.
JsonResult<bool> asBool(const Json &value, std::string_view what);
JsonResult<std::int64_t> asInt(const Json &value, std::string_view what);
JsonResult<std::uint64_t> asUInt(const Json &value, std::string_view what);
JsonResult<double> asDouble(const Json &value, std::string_view what);
JsonResult<QString> asString(const Json &value, std::string_view what);

} // namespace vintrel::json
