// The JSON readers: parsing never throws and takes only a complete document without a NUL,
// nested no deeper than the bound; the value readers agree with the value's type, and a text
// comes out character for character.
#include "Foundation/Json.h"
#include "FuzzSupport.h"

#include <cmath>
#include <nlohmann/json.hpp>

using namespace vintrel;
using json::Json;

namespace {

void readEveryWay(const Json &value)
{
    FUZZ_CHECK(json::asBool(value, "value").ok() == value.is_boolean());
    FUZZ_CHECK(json::asString(value, "value").ok() == value.is_string());
    if (const auto number = json::asDouble(value, "value"))
        FUZZ_CHECK(value.is_number() && std::isfinite(number.value()));
    if (const auto whole = json::asInt(value, "value"))
        FUZZ_CHECK(value.is_number() && double(whole.value()) == value.get<double>());
    if (const auto whole = json::asUInt(value, "value"))
        FUZZ_CHECK(value.is_number() && double(whole.value()) == value.get<double>());
    if (const auto text = json::asString(value, "value"))
        FUZZ_CHECK(json::toStdString(text.value()) == value.get_ref<const std::string &>());
    if (value.is_array())
        for (const Json &element : value)
            readEveryWay(element);
    if (value.is_object())
        for (const auto &[key, member] : value.items()) {
            // The member readers find what iteration finds, and optional readers read null
            // as absent.
            FUZZ_CHECK(json::readBool(value, key).ok() == member.is_boolean());
            FUZZ_CHECK(json::readString(value, key).ok() == member.is_string());
            FUZZ_CHECK(json::readArray(value, key).ok() == member.is_array());
            FUZZ_CHECK(json::readObject(value, key).ok() == member.is_object());
            if (member.is_null()) {
                FUZZ_CHECK(!json::readOptionalDouble(value, key).value().has_value());
                FUZZ_CHECK(!json::readOptionalString(value, key).value().has_value());
            }
            (void)json::readOptionalInt(value, key);
            (void)json::readOptionalUInt(value, key);
            (void)json::readOptionalBool(value, key);
            readEveryWay(member);
        }
}

int depthOf(const Json &value)
{
    int deepest = 0;
    if (value.is_structured())
        for (const Json &element : value)
            deepest = std::max(deepest, depthOf(element));
    return deepest + (value.is_structured() ? 1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const auto parsed = json::parse(bytes);
    if (!parsed)
        return 0;
    FUZZ_CHECK(!bytes.contains('\0'));
    const Json &value = parsed.value();
    // Nothing past the bound is ever built, so the walks below cannot run out of stack.
    FUZZ_CHECK(depthOf(value) <= json::maximumDepth);
    readEveryWay(value);
    // What was read is written back to the same value.
    const auto again = json::parse(json::dump(value));
    FUZZ_CHECK(again.ok() && again.value() == value);
    return 0;
}
