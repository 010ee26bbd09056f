/*
 * Parses JSON bytes into nlohmann values under a nesting bound, and reads typed members out of
 * objects, reporting failures as translated JsonError values. boundedParse drives the library's
 * SAX parser with BoundedBuilder, which assembles the document from events and either refuses or
 * discards containers opened past the bound. Each read function goes through required or optional,
 * which check the container and find the member, then hand it to an as converter that checks type
 * and range. The member's key becomes the %1 of any message. Text crosses between std::string and
 * QString as UTF-8, with a leading byte order mark kept.
 */
#include "Foundation/Json.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace vintrel::json {

namespace {

// `sourceText` is a JsonError template marked with QT_TRANSLATE_NOOP: %1 names the value.
JsonError error(JsonError::Kind kind, std::string_view what, const char *sourceText)
{
    // The template is translated at run time in the JsonError context, the context
    // QT_TRANSLATE_NOOP marked it under.
    return {kind, QCoreApplication::translate("JsonError", sourceText)
                      .arg(QString::fromUtf8(what.data(), qsizetype(what.size())))};
}

const Json *member(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    // find returns end() for an absent key; the returned pointer refers into `object` itself.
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
    // The key doubles as the `what` passed to the converter, so a wrong type reads, for example,
    // "width: not a number".
    return read(*value, key);
}

template <typename T, typename Reader>
JsonResult<std::optional<T>> optional(const Json &object, std::string_view key, Reader read)
{
    if (!object.is_object())
        return error(JsonError::Kind::wrongType, key,
                     QT_TRANSLATE_NOOP("JsonError", "%1: the container is not an object"));
    const Json *value = member(object, key);
    // A member set to null counts as missing, so optional readers accept both; a present value of
    // the wrong type is still an error.
    if (!value || value->is_null())
        return std::optional<T>();
    JsonResult<T> result = read(*value, key);
    if (!result)
        return result.error();
    return std::optional<T>(std::move(result).value());
}

// Builds the document from the parser's events, refusing to open a level past the bound. The
// parser itself keeps its nesting in a flat list, so stopping here is all the bound needs.
class BoundedBuilder final : public nlohmann::json_sax<Json> {
public:
    // refuse makes the parse fail at the first container past the bound; discard leaves a
    // discarded value in that container's slot and reads on.
    enum class PastTheBound { refuse, discard };

    BoundedBuilder(Json &root, int depthBound, PastTheBound pastTheBound)
        : m_root(root), m_depthBound(depthBound), m_pastTheBound(pastTheBound)
    {
    }

    bool tooDeep() const { return m_tooDeep; }

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t &) override { return put(value); }
    bool string(string_t &value) override { return put(std::move(value)); }
    bool binary(binary_t &value) override { return put(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t &name) override
    {
        // Names inside a discarded container are ignored. Otherwise operator[] creates the member
        // as null at once, so m_member points at a live slot for place to fill.
        if (m_skipped > 0)
            return true;
        // A repeated name keeps its last value, as the parser's own builder does.
        m_member = &(*m_open.back())[name];
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        // Returning false ends sax_parse, which then reports failure; the library's message and
        // position are not kept.
        return false;
    }

private:
    // Puts a value where the next one belongs: the root, the end of the innermost array, or the
    // member named by the last key. The address is kept for containers. It stays usable because a
    // parent array gets nothing appended until the child inside it has closed.
    Json *place(Json value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json &parent = *m_open.back();
        // Any open container that is not an array is an object, and its key event has just set
        // m_member.
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *m_member = std::move(value);
        return m_member;
    }
    bool put(Json value)
    {
        if (m_skipped == 0)
            place(std::move(value));
        return true;
    }
    bool open(Json container)
    {
        if (m_skipped > 0) {
            ++m_skipped;
            return true;
        }
        // m_open holds one entry per open level, so a bound of 2 admits [[1]] but stops at the
        // third bracket of [[[1]]]. A bound of 0 refuses any container, while a bare scalar still
        // parses.
        if (qsizetype(m_open.size()) >= m_depthBound) {
            m_tooDeep = true;
            // In discard mode the container's slot gets a discarded value and its contents are
            // dropped. m_skipped counts the levels inside it, so the matching close ends the skip.
            if (m_pastTheBound == PastTheBound::refuse)
                return false;
            // Only counted from here until it closes.
            place(Json(Json::value_t::discarded));
            m_skipped = 1;
            return true;
        }
        // The new container becomes the innermost open level, so the values and keys that follow
        // go into it.
        m_open.push_back(place(std::move(container)));
        return true;
    }
    bool close()
    {
        // A close within a skipped value only unwinds the skip count. The discarded container's
        // own close brings the count to zero and leaves m_open alone, since that container was
        // never pushed.
        if (m_skipped > 0)
            --m_skipped;
        else
            m_open.pop_back();
        return true;
    }

    // The caller's value, filled in place as events arrive.
    Json &m_root;
    const int m_depthBound;
    std::vector<Json *> m_open; // the arrays and objects not yet closed, outermost first
    Json *m_member = nullptr;   // the member of the innermost object whose value comes next
    const PastTheBound m_pastTheBound;
    qsizetype m_skipped = 0; // levels open within a value past the bound
    // Set by the first container past the bound in either mode; boundedParse reads it only after a
    // failed parse, to choose its message.
    bool m_tooDeep = false;
};

JsonResult<Json> boundedParse(const QByteArray &bytes, int depthBound,
                              BoundedBuilder::PastTheBound pastTheBound)
{
    // The parser reads a NUL as the end of its input and would accept whatever follows it; no
    // JSON text holds one outside a string, and inside a string it must be escaped.
    if (bytes.contains('\0'))
        return JsonError{JsonError::Kind::malformed,
                         QCoreApplication::translate("JsonError", "not valid JSON: a NUL byte")};
    Json value;
    BoundedBuilder builder(value, depthBound, pastTheBound);
    // sax_parse fails both on bad syntax and when a handler returns false; in refuse mode the
    // builder's flag tells the two apart.
    if (!Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder)) {
        if (builder.tooDeep())
            return JsonError{JsonError::Kind::malformed,
                             QCoreApplication::translate(
                                 "JsonError", "not valid JSON: nested deeper than %1 levels")
                                 .arg(depthBound)};
        return JsonError{JsonError::Kind::malformed,
                         QCoreApplication::translate("JsonError", "not valid JSON")};
    }
    // After a discarding parse, the value may hold discarded entries where deep containers stood.
    return value;
}

} // namespace

JsonResult<Json> parse(const QByteArray &bytes, int depthBound)
{
    return boundedParse(bytes, depthBound, BoundedBuilder::PastTheBound::refuse);
}

JsonResult<Json> parseDroppingDeep(const QByteArray &bytes, int depthBound)
{
    return boundedParse(bytes, depthBound, BoundedBuilder::PastTheBound::discard);
}

QByteArray dump(const Json &value)
{
    // Compact output (indent -1), with non-ASCII left as UTF-8 rather than escaped, and invalid
    // UTF-8 inside strings replaced with U+FFFD instead of throwing.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString toQString(const std::string &utf8)
{
    // QString::fromUtf8 drops a leading byte order mark; a stored text keeps every character.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    // Stateless makes each call decode on its own, carrying nothing over from an earlier call.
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
        // Above the int64 maximum, an unsigned value such as 2^63 cannot be returned, so it is
        // refused rather than wrapped.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return error(JsonError::Kind::invalidValue, what,
                         QT_TRANSLATE_NOOP("JsonError", "%1: integer out of range"));
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        // 3.0 is an integer; 3.5 and 1e300 are not.
        const double d = value.get<double>();
        // ±9.2e18 lies just inside the int64 range (about ±9.22e18), so the cast is defined;
        // 9.3e18 is whole but is refused as not exact.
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
    // The parser stores non-negative integer literals as unsigned, so for parsed input a signed
    // integer reaching here is negative.
    if (value.is_number_integer())
        return error(JsonError::Kind::invalidValue, what,
                     QT_TRANSLATE_NOOP("JsonError", "%1: negative integer"));
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 1.8e19 stays below 2^64 (about 1.845e19), so the cast is defined; -0.0 passes d >= 0 and
        // reads as 0.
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
    // Integers are accepted too; an integer above 2^53 may round to the nearest double.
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
    // get_ref reads the stored text without copying it before conversion.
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

JsonResult<const Json &> readArray(const Json &object, std::string_view key)
{
    // The result refers into `object`, which must outlive it.
    return required<const Json &>(object, key, [](const Json &value, std::string_view what) {
        if (!value.is_array())
            return JsonResult<const Json &>(
                error(JsonError::Kind::wrongType, what,
                      QT_TRANSLATE_NOOP("JsonError", "%1: not an array")));
        return JsonResult<const Json &>(value);
    });
}

JsonResult<const Json &> readObject(const Json &object, std::string_view key)
{
    return required<const Json &>(object, key, [](const Json &value, std::string_view what) {
        if (!value.is_object())
            return JsonResult<const Json &>(
                error(JsonError::Kind::wrongType, what,
                      QT_TRANSLATE_NOOP("JsonError", "%1: not an object")));
        return JsonResult<const Json &>(value);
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
