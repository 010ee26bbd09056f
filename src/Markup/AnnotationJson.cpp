/*
 * Converts annotations to and from JSON records, reading older records as well as current ones.
 * encode checks isWithinLimits, then writes every field in a fixed key order. decode requires an
 * id and a kind and reads the rest with defaults. It clamps coordinates, lengths and blur strength
 * into the Annotation limits, and maps older kind, arrow, conceal, fill and text-face values onto
 * the present enumerations. The list forms wrap each element's error with its index, and toBytes
 * and fromBytes add serialisation and parsing on top. Every error carries a kind and a message
 * translated in the JsonError context.
 */
#include "Markup/AnnotationJson.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace vintrel {

using json::Json;
using json::JsonError;
using json::JsonResult;
using OrderedJson = nlohmann::ordered_json;

namespace {

// `sourceText` is a JsonError template marked with QT_TRANSLATE_NOOP: %1 names the member.
JsonError failure(JsonError::Kind kind, std::string_view key, const char *sourceText)
{
    // The template is translated at run time, and then %1 is filled with the key, read as Latin-1
    // bytes.
    return {kind, QCoreApplication::translate("JsonError", sourceText)
                      .arg(QString::fromLatin1(key.data(), qsizetype(key.size())))};
}

// Propagates the error of a read; otherwise hands its value on.
#define VINTREL_TRY(target, expression)                                                            \
    auto target##Result = (expression);                                                            \
    if (!target##Result)                                                                           \
        return target##Result.error();                                                             \
    auto target = std::move(target##Result).value();

// The member's value, or nothing when it is absent or null.
const Json *presentMember(const Json &object, std::string_view key)
{
    const auto it = object.find(key);
    // A null member counts as absent, so callers apply their defaults to both cases.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

bool isNullOrAbsent(const Json &object, std::string_view key)
{
    return presentMember(object, key) == nullptr;
}

JsonResult<Point> asPoint(const Json &value, std::string_view what)
{
    // Elements past the second are ignored; a non-array or an array of fewer than two elements
    // fails.
    if (!value.is_array() || value.size() < 2)
        return failure(JsonError::Kind::wrongType, what,
                       QT_TRANSLATE_NOOP("JsonError", "%1: not a point [x, y]"));
    // A non-numeric coordinate fails with json::asDouble's error, under the same key.
    VINTREL_TRY(x, json::asDouble(value[0], what));
    VINTREL_TRY(y, json::asDouble(value[1], what));
    // An odd stored value is brought within the bounds rather than costing the whole list.
    const double bound = Annotation::maxCoordinate;
    // Example: [2e6, -5] reads as (1e6, -5).
    return Point(std::clamp(x, -bound, bound), std::clamp(y, -bound, bound));
}

JsonResult<Point> readPoint(const Json &object, std::string_view key)
{
    const Json *value = presentMember(object, key);
    // Absent and null both report the member as missing.
    if (!value)
        return failure(JsonError::Kind::missing, key,
                       QT_TRANSLATE_NOOP("JsonError", "%1: missing"));
    return asPoint(*value, key);
}

JsonResult<std::optional<Point>> readOptionalPoint(const Json &object, std::string_view key)
{
    const Json *value = presentMember(object, key);
    // Absence gives an empty optional, not an error.
    if (!value)
        return std::optional<Point>();
    VINTREL_TRY(point, asPoint(*value, key));
    return std::optional<Point>(point);
}

JsonResult<std::vector<Point>> readOptionalPoints(const Json &object, std::string_view key)
{
    std::vector<Point> points;
    const Json *value = presentMember(object, key);
    if (!value)
        return points;
    const Json &array = *value;
    // A present value that is not an array fails, and one bad element fails the whole list.
    if (!array.is_array())
        return failure(JsonError::Kind::wrongType, key,
                       QT_TRANSLATE_NOOP("JsonError", "%1: not an array"));
    points.reserve(array.size());
    for (const Json &element : array) {
        VINTREL_TRY(point, asPoint(element, key));
        points.push_back(point);
    }
    return points;
}

JsonResult<double> readLength(const Json &object, std::string_view key, double fallback)
{
    VINTREL_TRY(value, json::readOptionalDouble(object, key));
    // An absent value takes the fallback, and the result is clamped to the range 0 to maxLength: a
    // stored -3 becomes 0, and 5e4 becomes 1e4.
    return std::clamp(value.value_or(fallback), 0.0, Annotation::maxLength);
}

JsonResult<double> readNumber(const Json &object, std::string_view key, double fallback)
{
    VINTREL_TRY(value, json::readOptionalDouble(object, key));
    // No clamp here: decode clamps blurStrength itself and keeps fillOpacity as read.
    return value.value_or(fallback);
}

JsonResult<bool> readFlag(const Json &object, std::string_view key, bool fallback)
{
    VINTREL_TRY(value, json::readOptionalBool(object, key));
    return value.value_or(fallback);
}

// A present style value must name one of the enumeration's cases.
template <typename E>
JsonResult<std::optional<E>> readOptionalEnum(const Json &object, std::string_view key)
{
    VINTREL_TRY(text, json::readOptionalString(object, key));
    if (!text)
        return std::optional<E>();
    const std::optional<E> value = enumFromRaw<E>(*text);
    // An unknown name fails, whereas an absent one leaves the caller free to use its fallback.
    if (!value)
        return failure(JsonError::Kind::invalidValue, key,
                       QT_TRANSLATE_NOOP("JsonError", "%1: not a known value"));
    return value;
}

template <typename E> JsonResult<E> readEnum(const Json &object, std::string_view key, E fallback)
{
    VINTREL_TRY(value, readOptionalEnum<E>(object, key));
    return value.value_or(fallback);
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// 8-4-4-4-12 hex digits with hyphens, any case; no braces.
std::optional<QUuid> uuidFromText(const QString &text)
{
    // 36 characters are 32 hex digits plus hyphens at positions 8, 13, 18 and 23.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text.at(i) != u'-' : !isHex(text.at(i)))
            return std::nullopt;
    }
    // The pattern is checked first, so braced text that QUuid::fromString alone would accept is
    // refused.
    return QUuid::fromString(text);
}

QString uuidText(const QUuid &id)
{
    // Written in upper case without braces; uuidFromText reads this form back, and lower case too.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

AnnotationKind migratedKind(const QString &raw)
{
    // Older kind names are checked first and map onto their present kinds; any other unknown name
    // falls back to arrow instead of failing.
    if (raw == u"number")
        return AnnotationKind::counter;
    if (raw == u"pen")
        return AnnotationKind::freehand;
    if (raw == u"blur" || raw == u"pixelate" || raw == u"redaction")
        return AnnotationKind::conceal;
    if (raw == u"filledRectangle")
        return AnnotationKind::rectangle;
    if (raw == u"watermark")
        return AnnotationKind::text;
    return enumFromRaw<AnnotationKind>(raw).value_or(AnnotationKind::arrow);
}

ArrowType migratedArrowType(const std::optional<QString> &raw)
{
    // An absent or unknown arrow type reads as shape; the older names tapered and outlined map to
    // shape and line.
    if (!raw)
        return ArrowType::shape;
    if (*raw == u"tapered")
        return ArrowType::shape;
    if (*raw == u"outlined")
        return ArrowType::line;
    return enumFromRaw<ArrowType>(*raw).value_or(ArrowType::shape);
}

ConcealType migratedConcealType(AnnotationKind kind, const std::optional<QString> &legacyBlur)
{
    // The older blurType matters only for conceal annotations; for any other kind, or with no
    // value, the result is blur.
    if (kind != AnnotationKind::conceal || !legacyBlur)
        return ConcealType::blur;
    if (*legacyBlur == u"pixelated" || *legacyBlur == u"pixelate")
        return ConcealType::pixelate;
    if (*legacyBlur == u"erase")
        return ConcealType::erase;
    return ConcealType::blur;
}

ShapeFill migratedShapeFill(const QString &rawKind, double fillOpacity, bool handDrawn)
{
    // Takes the raw kind rather than the migrated one, so a filledRectangle can be told apart from
    // a rectangle. handDrawn is tested first. Example: a rectangle with fill 0.5 gives translucent
    // and one with 0.97 gives opaque, while a filledRectangle is opaque unless it is hand-drawn.
    if (rawKind != u"rectangle" && rawKind != u"filledRectangle" && rawKind != u"oval")
        return ShapeFill::transparent;
    if (handDrawn)
        return ShapeFill::handdrawn;
    if (rawKind == u"filledRectangle" || fillOpacity >= 0.95)
        return ShapeFill::opaque;
    if (fillOpacity > 0)
        return ShapeFill::translucent;
    return ShapeFill::transparent;
}

OrderedJson pointJson(Point p)
{
    // A two-element array, the form asPoint reads back.
    return OrderedJson::array({p.x, p.y});
}

template <typename E> OrderedJson enumJson(E value)
{
    // Stored by its raw name, which enumFromRaw turns back into the case.
    return std::string(rawValue(value));
}

} // namespace

JsonResult<nlohmann::ordered_json> annotationJson::encode(const Annotation &a)
{
    // Out-of-range records are refused, not clamped, so an encoded record already lies inside the
    // ranges decode clamps to.
    if (!a.isWithinLimits())
        return JsonError{JsonError::Kind::invalidValue,
                         QCoreApplication::translate(
                             "JsonError", "a coordinate, size or step value is out of range")};

    // ordered_json keeps the insertion order below in the output.
    OrderedJson o = OrderedJson::object();
    o["id"] = json::toStdString(uuidText(a.id));
    o["kind"] = enumJson(a.kind);
    o["start"] = pointJson(a.start);
    o["end"] = pointJson(a.end);
    o["colorHex"] = json::toStdString(peltoHex(a.color));
    o["text"] = json::toStdString(a.text);
    o["fontSize"] = a.fontSize;
    o["lineWidth"] = a.lineWidth;
    // Older readers take the fill from this number, so it follows the shape fill when that fills.
    const double fill = fillOpacity(a.shapeFill);
    // When fillOpacity(shapeFill) is not positive, the stored number is written back unchanged.
    o["fillOpacity"] = fill > 0 ? fill : a.fillOpacity;
    OrderedJson points = OrderedJson::array();
    for (const Point &p : a.points)
        points.push_back(pointJson(p));
    o["points"] = std::move(points);
    o["handDrawn"] = a.handDrawn;
    o["handDrawnSeed"] = a.handDrawnSeed;
    // Omitted when absent; decode reads absence as no control point.
    if (a.control)
        o["control"] = pointJson(*a.control);
    o["stepValue"] = a.stepValue;
    o["dashStyle"] = enumJson(a.dashStyle);
    o["startCap"] = enumJson(a.startCap);
    o["endCap"] = enumJson(a.endCap);
    o["pathStyle"] = enumJson(a.pathStyle);
    o["arrowType"] = enumJson(a.arrowType);
    o["concealType"] = enumJson(a.concealType);
    o["blurStrength"] = a.blurStrength;
    o["eraseMatchesBackground"] = a.eraseMatchesBackground;
    o["shapeFill"] = enumJson(a.shapeFill);
    o["textStyle"] = enumJson(a.textStyle);
    o["textBubble"] = a.textBubble;
    o["shapeCorrection"] = a.shapeCorrection;
    o["rectangleStyle"] = enumJson(a.rectangleStyle);
    o["spotlightShape"] = enumJson(a.spotlightShape);
    return o;
}

JsonResult<Annotation> annotationJson::decode(const Json &o)
{
    if (!o.is_object())
        return JsonError{JsonError::Kind::wrongType,
                         QCoreApplication::translate("JsonError", "annotation: not an object")};

    Annotation a;

    // Checked up front, so an absent or null id gives the missing error under its own key.
    if (isNullOrAbsent(o, "id"))
        return failure(JsonError::Kind::missing, "id",
                       QT_TRANSLATE_NOOP("JsonError", "%1: missing"));
    VINTREL_TRY(idText, json::readString(o, "id"));
    // A present id must match the strict hyphenated pattern.
    const std::optional<QUuid> id = uuidFromText(idText);
    if (!id)
        return failure(JsonError::Kind::invalidValue, "id",
                       QT_TRANSLATE_NOOP("JsonError", "%1: not a UUID"));
    a.id = *id;

    if (isNullOrAbsent(o, "kind"))
        return failure(JsonError::Kind::missing, "kind",
                       QT_TRANSLATE_NOOP("JsonError", "%1: missing"));
    VINTREL_TRY(rawKind, json::readString(o, "kind"));
    // An unknown kind becomes arrow, not an error.
    a.kind = migratedKind(rawKind);

    VINTREL_TRY(start, readPoint(o, "start"));
    VINTREL_TRY(end, readPoint(o, "end"));
    a.start = start;
    a.end = end;

    VINTREL_TRY(colorHex, json::readOptionalString(o, "colorHex"));
    // A record with no colour gets a fixed default rather than the struct's default ink.
    a.color = colorFromPeltoHex(colorHex.value_or(QStringLiteral("#FE0000")));

    VINTREL_TRY(text, json::readOptionalString(o, "text"));
    a.text = text.value_or(QString());
    VINTREL_TRY(fontSize, readLength(o, "fontSize", 18));
    VINTREL_TRY(lineWidth, readLength(o, "lineWidth", 4));
    // The raw value is kept as read and also feeds the shape-fill migration further down.
    VINTREL_TRY(fillOpacityRead, readNumber(o, "fillOpacity", 0));
    VINTREL_TRY(points, readOptionalPoints(o, "points"));
    VINTREL_TRY(handDrawn, readFlag(o, "handDrawn", false));
    VINTREL_TRY(seed, json::readOptionalUInt(o, "handDrawnSeed"));
    VINTREL_TRY(control, readOptionalPoint(o, "control"));
    VINTREL_TRY(stepValue, json::readOptionalInt(o, "stepValue"));
    a.fontSize = fontSize;
    a.lineWidth = lineWidth;
    a.fillOpacity = fillOpacityRead;
    a.points = std::move(points);
    a.handDrawn = handDrawn;
    // An absent seed or step value reads as 0.
    a.handDrawnSeed = seed.value_or(0);
    a.control = control;
    a.stepValue = stepValue.value_or(0);

    VINTREL_TRY(dashStyle, readEnum(o, "dashStyle", LineDashStyle::solid));
    VINTREL_TRY(startCap, readEnum(o, "startCap", ArrowCap::none));
    VINTREL_TRY(endCap, readEnum(o, "endCap", ArrowCap::chevron));
    VINTREL_TRY(pathStyle, readEnum(o, "pathStyle", ArrowPathStyle::straight));
    a.dashStyle = dashStyle;
    a.startCap = startCap;
    a.endCap = endCap;
    a.pathStyle = pathStyle;

    VINTREL_TRY(arrowType, json::readOptionalString(o, "arrowType"));
    // Read as a plain string so that older names migrate; an unknown value never fails here.
    a.arrowType = migratedArrowType(arrowType);

    VINTREL_TRY(concealType, readOptionalEnum<ConcealType>(o, "concealType"));
    // A present concealType wins; only without it is the older blurType consulted, and then only
    // for conceal kinds.
    if (concealType) {
        a.concealType = *concealType;
    } else {
        VINTREL_TRY(legacyBlur, json::readOptionalString(o, "blurType"));
        a.concealType = migratedConcealType(a.kind, legacyBlur);
    }

    VINTREL_TRY(blurStrength, readNumber(o, "blurStrength", 0.55));
    VINTREL_TRY(eraseMatchesBackground, readFlag(o, "eraseMatchesBackground", true));
    // The blur radius of the patch grows with the strength.
    a.blurStrength =
        std::clamp(blurStrength, -Annotation::maxBlurStrength, Annotation::maxBlurStrength);
    a.eraseMatchesBackground = eraseMatchesBackground;

    VINTREL_TRY(shapeFill, readOptionalEnum<ShapeFill>(o, "shapeFill"));
    // Without a stored shapeFill, the value comes from the raw kind, the raw fill opacity and
    // handDrawn.
    a.shapeFill = shapeFill.value_or(migratedShapeFill(rawKind, fillOpacityRead, handDrawn));

    // An older face name wins over the present key.
    VINTREL_TRY(presentation, json::readOptionalString(o, "textPresentation"));
    if (presentation) {
        // Only the name goofy maps to goofy; any other value of the older key gives sans.
        a.textStyle = *presentation == u"goofy" ? MarkupTextStyle::goofy : MarkupTextStyle::sans;
    } else {
        VINTREL_TRY(textStyle, readOptionalEnum<MarkupTextStyle>(o, "textStyle"));
        // With neither key present, a hand-drawn record reads as goofy.
        a.textStyle =
            textStyle.value_or(handDrawn ? MarkupTextStyle::goofy : MarkupTextStyle::sans);
    }

    // The default depends on the shape fill decided above, so this read has to follow it: a
    // hand-drawn fill implies shape correction unless the record says otherwise.
    VINTREL_TRY(shapeCorrection,
                readFlag(o, "shapeCorrection", a.shapeFill == ShapeFill::handdrawn));
    a.shapeCorrection = shapeCorrection;

    VINTREL_TRY(rectangleStyle, readEnum(o, "rectangleStyle", RectangleStyle::rounded));
    VINTREL_TRY(spotlightShape, readEnum(o, "spotlightShape", SpotlightShape::oval));
    VINTREL_TRY(textBubble, readFlag(o, "textBubble", true));
    a.rectangleStyle = rectangleStyle;
    a.spotlightShape = spotlightShape;
    a.textBubble = textBubble;
    return a;
}

JsonResult<nlohmann::ordered_json> annotationJson::encodeList(const std::vector<Annotation> &list)
{
    OrderedJson array = OrderedJson::array();
    // Stops at the first element that fails and prefixes its zero-based index, as in "annotation
    // 2: …".
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto object = encode(list[i]);
        if (!object)
            return JsonError{object.error().kind,
                             QCoreApplication::translate("JsonError", "annotation %1: %2")
                                 .arg(i)
                                 .arg(object.error().message())};
        array.push_back(std::move(object).value());
    }
    return array;
}

JsonResult<std::vector<Annotation>> annotationJson::decodeList(const Json &array)
{
    if (!array.is_array())
        return JsonError{JsonError::Kind::wrongType,
                         QCoreApplication::translate("JsonError", "annotations: not an array")};
    std::vector<Annotation> list;
    list.reserve(array.size());
    // Stops at the first record that fails, naming its zero-based index the same way.
    for (std::size_t i = 0; i < array.size(); ++i) {
        auto annotation = decode(array[i]);
        if (!annotation) {
            return JsonError{annotation.error().kind,
                             QCoreApplication::translate("JsonError", "annotation %1: %2")
                                 .arg(i)
                                 .arg(annotation.error().message())};
        }
        list.push_back(std::move(annotation).value());
    }
    return list;
}

JsonResult<QByteArray> annotationJson::toBytes(const std::vector<Annotation> &list)
{
    VINTREL_TRY(array, encodeList(list));
    // dump with no indent gives compact text.
    const std::string text = array.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

JsonResult<std::vector<Annotation>> annotationJson::fromBytes(const QByteArray &bytes)
{
    // A parse failure is returned before any annotation is decoded.
    VINTREL_TRY(document, json::parse(bytes));
    return decodeList(document);
}

#undef VINTREL_TRY

} // namespace vintrel
