/*
 * Tests how URLSchemeHandler::parse turns a URL into a URLRequest. Only the vintrel and pelto
 * schemes are accepted, and any of them yields a request even when no route matches. The route
 * comes from the host and path together. The query supplies a then-list, a delay in seconds, a
 * settings tab and a file path, each read strictly. Values it refuses are left empty and described
 * in the request's dropped list.
 */
#include "Shell/URLSchemeHandler.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// Builds a QUrl from the UTF-8 literal and parses it; callers dereference the result directly, so
// each URL they pass must use an accepted scheme.
std::optional<URLRequest> parsed(const char *url)
{
    return URLSchemeHandler::parse(QUrl(QString::fromUtf8(url)));
}

} // namespace

TEST(URLSchemeHandler, RoutesFromHostAndPathInAnyCaseAndWithAliases)
{
    struct Case {
        const char *url;
        std::optional<URLRoute> route;
        const char *text;
    };
    const Case cases[] = {
        {"vintrel://grab/area", URLRoute::grabArea, "grab/area"},
        {"VINTREL://GRAB/AREA", URLRoute::grabArea, "grab/area"},
        {"VINTREL://Grab/Area/", URLRoute::grabArea, "grab/area"},
        {"vintrel:///grab/area", URLRoute::grabArea, "grab/area"},
        {"pelto://grab/area", URLRoute::grabArea, "grab/area"},
        {"vintrel://grab", URLRoute::grabArea, "grab"},
        {"vintrel://area", URLRoute::grabArea, "area"},
        {"vintrel://display", URLRoute::grabFullscreen, "display"},
        {"vintrel://grab/fullscreen", URLRoute::grabFullscreen, "grab/fullscreen"},
        {"vintrel://front", URLRoute::windowFront, "front"},
        {"vintrel://window", URLRoute::grabWindow, "window"},
        {"vintrel://window/front", URLRoute::windowFront, "window/front"},
        {"vintrel://record", URLRoute::recordDemo, "record"},
        {"vintrel://record/area", URLRoute::recordArea, "record/area"},
        {"vintrel://clipboard", URLRoute::loadClipboard, "clipboard"},
        {"vintrel://ocr", URLRoute::ocr, "ocr"},
        {"vintrel://selftest", URLRoute::selftest, "selftest"},
        {"vintrel://grab/area/extra", std::nullopt, "grab/area/extra"},
        {"vintrel://", std::nullopt, ""},
        {"vintrel://nothing", std::nullopt, "nothing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        const auto request = parsed(c.url);
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->route, c.route);
        EXPECT_EQ(request->routeText, QString::fromUtf8(c.text));
    }
}

TEST(URLSchemeHandler, OtherSchemesAndOversizedURLsAreNotOurs)
{
    for (const char *url : {"http://grab/area", "grab/area", "", "file:///tmp/x.png"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(parsed(url).has_value());
    }
    // The padding alone is maxURLLength characters, so with the scheme and query prefix the whole
    // URL is longer than the limit.
    const QString huge = QStringLiteral("vintrel://grab/area?then=") +
                         QString(URLSchemeHandler::maxURLLength, QLatin1Char('c'));
    EXPECT_FALSE(URLSchemeHandler::parse(QUrl(huge)).has_value());
}

TEST(URLSchemeHandler, ThenListsAreSplitTrimmedAndMatchedExactly)
{
    using T = ThenAction;
    struct Case {
        const char *url;
        std::vector<ThenAction> then;
    };
    // Items are split on commas, empties are dropped and whitespace is trimmed, but matching is
    // exact. "copy%20,%20Pin" decodes to "copy , Pin", and "Pin" is not "pin", so only copy
    // survives. Duplicates are kept, and of two then keys only the first counts.
    const Case cases[] = {
        {"vintrel://grab/area?then=copy,pin", {T::copy, T::pin}},
        {"vintrel://grab/area?then=copy,,pin", {T::copy, T::pin}},
        {"vintrel://grab/area?then=copy%20,%20Pin", {T::copy}},
        {"vintrel://grab/area?then=%09save%09", {T::save}},
        {"vintrel://grab/area?then=saveas", {}},
        {"vintrel://grab/area?then=saveAs,edit,thumbnail", {T::saveAs, T::edit, T::thumbnail}},
        {"vintrel://grab/area?then=copy,copy", {T::copy, T::copy}},
        {"vintrel://grab/area?Then=copy", {}},
        {"vintrel://grab/area?then", {}},
        {"vintrel://grab/area?then=", {}},
        {"vintrel://grab/area", {}},
        {"vintrel://grab/area?then=pin&then=copy", {T::pin}},
        {"vintrel://nowhere?then=copy", {T::copy}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(parsed(c.url)->then, c.then);
    }
    // One copy plus 100 more makes 101 actions, and the list is cut to maxThenActions.
    QString many = QStringLiteral("vintrel://grab?then=copy");
    for (int i = 0; i < 100; ++i)
        many += QStringLiteral(",copy");
    EXPECT_EQ(int(URLSchemeHandler::parse(QUrl(many))->then.size()),
              URLSchemeHandler::maxThenActions);
}

TEST(URLSchemeHandler, SecondsTabAndPathAreReadStrictly)
{
    struct Case {
        const char *url;
        std::optional<double> seconds;
    };
    // Surrounding spaces, an empty value, inf and nan give no delay. Out-of-range numbers are
    // clamped: 1e300 to maxDelaySeconds, and -4 to 0.
    const Case seconds[] = {
        {"vintrel://delayed?seconds=2.5", 2.5},
        {"vintrel://grab/delayed?seconds=10", 10},
        {"vintrel://delayed?seconds=abc", std::nullopt},
        {"vintrel://delayed?seconds=%205", std::nullopt},
        {"vintrel://delayed?seconds=5%20", std::nullopt},
        {"vintrel://delayed?seconds=", std::nullopt},
        {"vintrel://delayed?seconds=inf", std::nullopt},
        {"vintrel://delayed?seconds=nan", std::nullopt},
        {"vintrel://delayed?seconds=1e300", URLSchemeHandler::maxDelaySeconds},
        {"vintrel://delayed?seconds=-4", 0},
        {"vintrel://delayed", std::nullopt},
    };
    for (const Case &c : seconds) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(parsed(c.url)->seconds, c.seconds);
    }

    EXPECT_EQ(parsed("vintrel://settings?tab=shortcuts")->tab, QStringLiteral("shortcuts"));
    EXPECT_FALSE(parsed("vintrel://settings")->tab.has_value());

    // The path is percent-decoded, so %20 becomes a space and the three UTF-8 bytes become one
    // check mark.
    EXPECT_EQ(parsed("vintrel://load/file?path=/tmp/a%20b.png")->path,
              QStringLiteral("/tmp/a b.png"));
    EXPECT_EQ(parsed("vintrel://file?path=/tmp/%E2%9C%93.png")->path,
              QStringLiteral("/tmp/\u2713.png"));
    const struct {
        const char *url;
        QStringList dropped; // why the path was not taken, for the log
    } refused[] = {
        {"vintrel://file", {}},
        {"vintrel://file?path=", {"path \"\" is not an absolute path"}},
        {"vintrel://file?path=a.png", {"path \"a.png\" is not an absolute path"}},
        // Never cut short at the NUL into /tmp/a.
        {"vintrel://file?path=/tmp/a%00b.png",
         {QStringLiteral("path \"/tmp/a%1b.png\" contains a NUL character, which no file path "
                         "holds")
              .arg(QChar(0))}},
    };
    // A refused path still routes to loadFile, but the request has no path and dropped holds the
    // reason; a missing path key leaves dropped empty.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.url);
        const auto request = parsed(c.url);
        EXPECT_EQ(request->route, URLRoute::loadFile);
        EXPECT_FALSE(request->path.has_value());
        EXPECT_EQ(request->dropped, c.dropped);
    }
}
