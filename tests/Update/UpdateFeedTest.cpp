/*
 * Table-driven tests of updatefeed::decode, updatefeed::isFetchable and the endpoint choice made
 * from the build and the environment. decode takes a response body, an optional HTTP status and a
 * MIME type, and yields either a feed with version, url and notes or an UpdateError whose kind
 * shows which check refused it. The refusal table pins the order of those checks: status first,
 * then content type, then the shape of the body, then the JSON members. Each row runs under
 * SCOPED_TRACE, so a failure names its row.
 */
#include "Update/UpdateFeed.h"

#include "UpdateHosts.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace vintrel;
using ErrorKind = UpdateError::Kind;

namespace {

// A well-formed feed with all three members. The refusal rows reuse it, so each differs from an
// accepted body only in the one property under test.
const QByteArray feed =
    R"({"version": "2.0", "url": "https://example.org/v.zip", "notes": "Faster"})";

} // namespace

TEST(UpdateFeedTest, RefusesWhatIsNotAFeedInTheCheckedOrder)
{
    // status is optional because a body that did not come over HTTP has none; expected is the
    // single error kind the row must produce.
    const struct {
        const char *name;
        QByteArray body;
        std::optional<int> status;
        const char *mime;
        ErrorKind expected;
    } cases[] = {
        {"404 with a good body", feed, 404, "application/json", ErrorKind::badServerResponse},
        {"199", feed, 199, "", ErrorKind::badServerResponse},
        {"HTML with a good body", feed, 200, "text/html", ErrorKind::cannotParseResponse},
        {"HTML status wins", "x", 500, "text/html", ErrorKind::badServerResponse},
        {"byte-order mark", "\xEF\xBB\xBF" + feed, 200, "application/json",
         ErrorKind::cannotParseResponse},
        {"blank", " \r\n\t ", 200, "", ErrorKind::cannotParseResponse},
        {"empty", "", 200, "", ErrorKind::cannotParseResponse},
        {"an array", "[1]", 200, "", ErrorKind::cannotParseResponse},
        {"not JSON", "{version: 2}", 200, "", ErrorKind::decodingFailed},
        {"trailing garbage", feed + "x", 200, "", ErrorKind::decodingFailed},
        {"no version", R"({"url": "https://example.org/"})", 200, "", ErrorKind::decodingFailed},
        {"numeric version", R"({"version": 2})", 200, "", ErrorKind::decodingFailed},
        {"null version", R"({"version": null})", 200, "", ErrorKind::decodingFailed},
        {"numeric url", R"({"version": "2", "url": 5})", 200, "", ErrorKind::decodingFailed},
        {"list of notes", R"({"version": "2", "notes": ["a"]})", 200, "",
         ErrorKind::decodingFailed},
    };
    // Rows with status 200 and an empty MIME type fail with parse or decoding kinds, never on
    // content type, so an empty type counts as no type and passes that check.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = updatefeed::decode(c.body, c.status, QString::fromLatin1(c.mime));
        // ASSERT rather than EXPECT ends the row here, so error() is never read from a successful
        // result.
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().kind, c.expected);
    }
}

// Leading whitespace, a 299 status, a missing status and a content type with parameters are all
// accepted. The "Text/HTML" row shows that only the exact lowercase HTML type is refused. A url
// that is null, or uses a file or script scheme, or has no host, decodes as absent rather than
// failing, while plain http is kept.
TEST(UpdateFeedTest, ReadsTheThreeMembersAndNothingElse)
{
    // A nullopt in url or notes means the member must come out absent; it is not an empty string.
    const struct {
        const char *name;
        QByteArray body;
        std::optional<int> status;
        const char *mime;
        std::optional<QString> url;
        std::optional<QString> notes;
    } cases[] = {
        {"full, capitalised HTML type is not HTML", " \n" + feed, 299, "Text/HTML",
         QString("https://example.org/v.zip"), QString("Faster")},
        {"not HTTP at all", feed, std::nullopt, "", QString("https://example.org/v.zip"),
         QString("Faster")},
        {"nulls are absent", R"({"version": "2.0", "url": null, "notes": null})", 200, "",
         std::nullopt, std::nullopt},
        {"other members ignored", R"({"version": "2.0", "size": 3, "extra": {}})", 200,
         "application/json; charset=utf-8", std::nullopt, std::nullopt},
        {"a file address is absent", R"({"version": "2.0", "url": "file:///etc/passwd"})", 200, "",
         std::nullopt, std::nullopt},
        {"a script address is absent", R"({"version": "2.0", "url": "javascript:void"})", 200, "",
         std::nullopt, std::nullopt},
        {"no host is absent", R"({"version": "2.0", "url": "https:///v.zip"})", 200, "",
         std::nullopt, std::nullopt},
        {"plain http stays", R"({"version": "2.0", "url": "http://example.org/page"})", 200, "",
         QString("http://example.org/page"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = updatefeed::decode(c.body, c.status, QString::fromLatin1(c.mime));
        // Streams the refusal message, so a failing row shows why decode refused the body.
        ASSERT_TRUE(decoded.ok()) << decoded.error().message().toStdString();
        // The version is kept as the feed's text; "2.0" is not normalised here.
        EXPECT_EQ(decoded.value().version, "2.0");
        EXPECT_EQ(decoded.value().url, c.url);
        EXPECT_EQ(decoded.value().notes, c.notes);
    }
}

TEST(UpdateFeedTest, FetchesOnlyHttpsUnlessLoopbackIsAllowedForTests)
{
    const struct {
        const char *url;
        bool loopback;
        bool expected;
    } cases[] = {
        {"https://example.org/version.json", false, true},
        {"http://example.org/version.json", false, false},
        {"http://127.0.0.1:8080/version.json", false, false},
        {"http://127.0.0.1:8080/version.json", true, true},
        {"http://localhost:8080/version.json", true, false},
        {"http://example.org/version.json", true, false},
        {"ftp://example.org/version.json", true, false},
        {"https:///version.json", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(updatefeed::isFetchable(QUrl(c.url), c.loopback), c.expected);
    }
}

TEST(UpdateFeedTest, OnlyABuildWithTheTestAllowanceTakesTheFeedFromTheEnvironment)
{
    {
        // With VINTREL_TEST_UPDATE_FEED unset, loopback HTTP is never allowed, whatever the build.
        ScopedEnvironment feed("VINTREL_TEST_UPDATE_FEED", nullptr);
        EXPECT_FALSE(updatefeed::allowsLoopbackHttp());
        // The empty-endpoint assertions run only for a build that names neither host, so the test
        // also holds for builds that do name one.
        if (QString(build::updateHost).isEmpty() && QString(build::websiteHost).isEmpty()) {
            // No host, no endpoint: nothing is fetched from anywhere.
            EXPECT_TRUE(updatefeed::endpoints().isEmpty());
            EXPECT_EQ(updatefeed::serviceRoot(), std::nullopt);
            EXPECT_EQ(updatefeed::websiteHost(), "");
        }
    }
    // Sets the variable to a loopback feed for the rest of the test.
    ScopedEnvironment feed("VINTREL_TEST_UPDATE_FEED", "http://127.0.0.1:8123/version.json");
    if (build::updateTestAllowance) {
        // With the allowance, the variable replaces the build's endpoints entirely: the list holds
        // exactly this one URL.
        EXPECT_EQ(updatefeed::endpoints(), QList<QUrl>{QUrl("http://127.0.0.1:8123/version.json")});
        EXPECT_TRUE(updatefeed::allowsLoopbackHttp());
    } else {
        // The program people run ignores the variable: no feed from elsewhere, no plain HTTP.
        EXPECT_FALSE(updatefeed::endpoints().contains(QUrl("http://127.0.0.1:8123/version.json")));
        // Without the allowance, loopback HTTP stays refused even though the variable is set.
        EXPECT_FALSE(updatefeed::allowsLoopbackHttp());
    }
}
