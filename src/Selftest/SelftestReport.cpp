/*
 * Turns a run's recorded cases into its report. failures() counts the cases that are not ok.
 * json() builds an nlohmann object holding the summary and one entry per case, and writePretty
 * lays it out by hand, recursing one depth deeper for each nested member.
 */
#include "Selftest/SelftestReport.h"

#include "Foundation/Json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace vintrel {

namespace {

using json::Json;

// The pretty form the report promises: nlohmann's own indentation puts no space before the
// colon, so the layout is written here and nlohmann only spells the scalars. Its objects keep
// their keys sorted.
void writePretty(const Json &value, int depth, std::string &out)
{
    // Two spaces per level: at depth 0, members sit at 2 spaces and the closing brace at 0.
    const std::string inner(std::size_t(depth + 1) * 2, ' ');
    const std::string outer(std::size_t(depth) * 2, ' ');
    // An empty object or array falls through to dump() and prints as "{}" or "[]" on one line.
    if (value.is_object() && !value.empty()) {
        out += "{\n";
        bool first = true;
        for (const auto &[key, member] : value.items()) {
            if (!first)
                out += ",\n";
            first = false;
            // The key goes through a Json string so dump() quotes and escapes it.
            out += inner + Json(key).dump() + " : ";
            writePretty(member, depth + 1, out);
        }
        out += "\n" + outer + "}";
    } else if (value.is_array() && !value.empty()) {
        out += "[\n";
        bool first = true;
        for (const Json &element : value) {
            if (!first)
                out += ",\n";
            first = false;
            out += inner;
            writePretty(element, depth + 1, out);
        }
        out += "\n" + outer + "]";
    } else {
        out += value.dump();
    }
}

} // namespace

SelftestReport::SelftestReport(std::vector<SelftestCase> cases, QDateTime startedAt,
                               std::int64_t milliseconds)
    : m_cases(std::move(cases)), m_startedAt(std::move(startedAt)), m_milliseconds(milliseconds)
{
}

int SelftestReport::failures() const
{
    // Each case whose ok is false adds one; an empty run gives 0, so ok() is true.
    return int(
        std::count_if(m_cases.begin(), m_cases.end(), [](const SelftestCase &c) { return !c.ok; }));
}

QByteArray SelftestReport::json() const
{
    Json cases = Json::array();
    for (const SelftestCase &c : m_cases) {
        Json entry = {{"name", json::toStdString(c.name)}, {"ok", c.ok}};
        // A case without detail gets just "name" and "ok".
        if (!c.detail.isEmpty())
            entry["detail"] = json::toStdString(c.detail);
        cases.push_back(std::move(entry));
    }
    // ok() calls failures() again, so the cases are counted twice.
    const Json report = {{"ok", ok()},
                         {"at", json::toStdString(iso(m_startedAt))},
                         {"ms", m_milliseconds},
                         {"checks", checks()},
                         {"failures", failures()},
                         {"cases", std::move(cases)}};
    std::string text;
    writePretty(report, 0, text);
    return QByteArray::fromStdString(text);
}

QString SelftestReport::iso(const QDateTime &moment)
{
    // The time is converted to UTC before formatting, and the pattern has no fraction, so
    // milliseconds are dropped.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace vintrel
