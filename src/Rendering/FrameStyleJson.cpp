/*
 * Converts a frame style to and from JSON text. Encoding refuses any non-finite number, then
 * writes all sixteen fields as an ordered object in declaration order and dumps it compactly.
 * Decoding starts from a default style and reads every key, in that same order, through a Reader.
 * The Reader carries on after a failure but keeps only the first error, so one bad member fails
 * the whole decode with that member's error.
 */
#include "Rendering/FrameStyleJson.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include <cmath>

namespace vintrel {

using json::Json;
using json::JsonError;
using json::JsonResult;

namespace {

// Reads one member into a field, or records the first failure.
class Reader {
public:
    // Keeps a reference to the object, so it must not outlive it; decode uses it only within one
    // call.
    explicit Reader(const Json &object) : m_object(object) {}

    void number(const char *key, double &field) { take(json::readDouble(m_object, key), field); }

    void text(const char *key, QString &field) { take(json::readString(m_object, key), field); }

    // Enumerations travel as raw text. A missing or non-string member fails with readString's
    // error, and a string naming no case fails as invalidValue with the key in the message.
    template <typename E> void choice(const char *key, E &field)
    {
        auto raw = json::readString(m_object, key);
        if (!raw) {
            fail(raw.error());
            return;
        }
        const std::optional<E> value = enumFromRaw<E>(raw.value());
        if (!value) {
            fail({JsonError::Kind::invalidValue,
                  QCoreApplication::translate("JsonError", "%1: not a known value")
                      .arg(QLatin1String(key))});
            return;
        }
        // Written only after both steps succeed, so a failure leaves the default in place.
        field = *value;
    }

    const std::optional<JsonError> &error() const { return m_error; }

private:
    // The field changes only on success, so a failed read leaves its starting value.
    template <typename T> void take(JsonResult<T> result, T &field)
    {
        if (result)
            field = std::move(result).value();
        else
            fail(result.error());
    }

    void fail(JsonError error)
    {
        // Later failures are dropped, so the reported error always belongs to the earliest key, in
        // decode's order, that failed.
        if (!m_error)
            m_error = std::move(error);
    }

    const Json &m_object;
    std::optional<JsonError> m_error;
};

} // namespace

JsonResult<QByteArray> frameStyleJson::encode(const FrameStyle &s)
{
    // Checked before any output is built, because JSON has no form for NaN or infinity, and
    // writing them would give output that decode refuses.
    for (const double number : {s.padding, s.backgroundBlur, s.backgroundNoise, s.cornerRadius,
                                s.borderThickness, s.shadowOpacity, s.shadowBlur, s.shadowY}) {
        if (!std::isfinite(number))
            return JsonError{
                JsonError::Kind::invalidValue,
                QCoreApplication::translate("JsonError", "frame style: a number is not finite")};
    }
    // ordered_json keeps insertion order, so the text lists members in exactly this sequence
    // rather than sorted by key.
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["padding"] = s.padding;
    o["fill"] = std::string(rawValue(s.fill));
    o["solidHex"] = json::toStdString(s.solidHex);
    o["gradientStartHex"] = json::toStdString(s.gradientStartHex);
    o["gradientEndHex"] = json::toStdString(s.gradientEndHex);
    o["wallpaper"] = std::string(rawValue(s.wallpaper));
    o["customImageName"] = json::toStdString(s.customImageName);
    o["backgroundBlur"] = s.backgroundBlur;
    o["backgroundNoise"] = s.backgroundNoise;
    o["cornerStyle"] = std::string(rawValue(s.cornerStyle));
    o["cornerRadius"] = s.cornerRadius;
    o["borderHex"] = json::toStdString(s.borderHex);
    o["borderThickness"] = s.borderThickness;
    o["shadowOpacity"] = s.shadowOpacity;
    o["shadowBlur"] = s.shadowBlur;
    o["shadowY"] = s.shadowY;
    // dump() without an indent gives one compact line.
    const std::string text = o.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

JsonResult<FrameStyle> frameStyleJson::decode(const Json &object)
{
    // A non-object is refused before any key is read.
    if (!object.is_object())
        return JsonError{JsonError::Kind::wrongType,
                         QCoreApplication::translate("JsonError", "frame style: not an object")};
    // Defaults are only starting values; since every key is required, a successful decode has
    // overwritten each of them.
    FrameStyle s;
    Reader read(object);
    read.number("padding", s.padding);
    read.choice("fill", s.fill);
    read.text("solidHex", s.solidHex);
    read.text("gradientStartHex", s.gradientStartHex);
    read.text("gradientEndHex", s.gradientEndHex);
    read.choice("wallpaper", s.wallpaper);
    read.text("customImageName", s.customImageName);
    read.number("backgroundBlur", s.backgroundBlur);
    read.number("backgroundNoise", s.backgroundNoise);
    read.choice("cornerStyle", s.cornerStyle);
    read.number("cornerRadius", s.cornerRadius);
    read.text("borderHex", s.borderHex);
    read.number("borderThickness", s.borderThickness);
    read.number("shadowOpacity", s.shadowOpacity);
    read.number("shadowBlur", s.shadowBlur);
    read.number("shadowY", s.shadowY);
    if (read.error())
        return *read.error();
    return s;
}

JsonResult<FrameStyle> frameStyleJson::decode(const QByteArray &bytes)
{
    // A parse failure is passed on unchanged.
    auto document = json::parse(bytes);
    if (!document)
        return document.error();
    return decode(document.value());
}

} // namespace vintrel
