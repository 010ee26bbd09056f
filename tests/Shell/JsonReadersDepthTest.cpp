// Every reader of a JSON text from a file, a peer (the model server too) or a message, given its
// own sound document with one member nested 3,000,000 levels deep (or as deep as the reader's size
// cap allows), 100,000 levels, exactly the bound, and one past it: the deep documents are refused
// with the reader's own error at once, and the one at the bound reads as the sound document does.
#include "AIContract/LocalModelServerClient.h"
#include "AIContract/PeltoAIMessage.h"
#include "AIContract/PeltoAIMetadataParser.h"
#include "AIContract/PeltoAIRecords.h"
#include "Foundation/Json.h"
#include "Foundation/PreferenceStore.h"
#include "Markup/AnnotationJson.h"
#include "Rendering/FrameStyleJson.h"
#include "Update/InstallTree.h"
#include "Update/UpdateFeed.h"
#include "support/BadFiles.h"
#include "support/EventWait.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>

using namespace vintrel;
using vintrel::testing::deeplyNested;
using vintrel::testing::TestHttpServer;

namespace {

constexpr int deepest = 3'000'000;

// What a reader made of a text: nothing when it read it, else its error.
using Reading = std::optional<QString>;

template <typename T, typename E> Reading readingOf(const Result<T, E> &result)
{
    if (result)
        return std::nullopt;
    if constexpr (std::is_same_v<E, QString>)
        return result.error();
    else
        return result.error().message();
}

struct Reader {
    const char *name;
    QByteArray sound; // a document the reader takes, one JSON object or an array of them
    qint64 cap;       // the most bytes the reader is handed
    std::function<Reading(const QByteArray &)> read;
};

// `sound` with a member "deep" added to its object (or its first element's) that makes the
// whole text `depth` levels deep.
QByteArray withDeepMember(const QByteArray &sound, int depth)
{
    nlohmann::json document = nlohmann::json::parse(sound.toStdString());
    const bool inArray = document.is_array();
    nlohmann::json &object = inArray ? document.at(0) : document;
    object["deep"] = "@DEEP@";
    const int memberDepth = depth - (inArray ? 2 : 1);
    QByteArray text = QByteArray::fromStdString(document.dump());
    return text.replace("\"@DEEP@\"", deeplyNested(memberDepth));
}

// What the client made of `reply` to one of its calls, made by `call` with the handler it takes.
template <typename T, typename Call>
Reading modelServerReading(TestHttpServer &server, const QString &path, const QByteArray &reply,
                           Call call)
{
    server.respond(path, TestHttpServer::Response::withBody(reply));
    std::optional<Result<T, LocalModelServerError>> answer;
    call([&](Result<T, LocalModelServerError> result) { answer.emplace(std::move(result)); });
    if (!vintrel::testing::waitUntil([&] { return answer.has_value(); }, 30000))
        return QStringLiteral("the client never answered");
    return answer->ok() ? Reading() : answer->error().text;
}

std::vector<Reader> readers(const QString &folder, TestHttpServer &server,
                            LocalModelServerClient &client)
{
    const QUrl base = server.url(QStringLiteral("/v1"));
    return {
        {"annotation file",
         annotationJson::toBytes(
             {Annotation{.kind = AnnotationKind::arrow, .start = {1, 2}, .end = {3, 4}}})
             .value(),
         32 << 20,
         [](const QByteArray &bytes) { return readingOf(annotationJson::fromBytes(bytes)); }},
        {"backdrop style", frameStyleJson::encode(FrameStyle{}).value(),
         PreferenceStore::maximumValueSize,
         [](const QByteArray &bytes) { return readingOf(frameStyleJson::decode(bytes)); }},
        {"update feed", R"({"version":"2.0","notes":"Faster."})", updatefeed::maximumBytes,
         [](const QByteArray &bytes) {
             return readingOf(updatefeed::decode(bytes, 200, QStringLiteral("application/json")));
         }},
        {"bundle.json", R"({"identifier":"app.vintrel","version":"2.0"})",
         installtree::maximumBundleBytes,
         [folder](const QByteArray &bytes) -> Reading {
             QFile file(QDir(folder).filePath(QStringLiteral("bundle.json")));
             if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                 file.write(bytes) != bytes.size())
                 return QStringLiteral("the test could not write bundle.json");
             file.close();
             return readingOf(installtree::readBundle(folder));
         }},
        {"service request",
         PeltoAIServiceRequest{7, PeltoAIMethod::generate, QStringLiteral("{}")}.toJson(),
         qint64(16) << 20,
         [](const QByteArray &bytes) { return readingOf(PeltoAIServiceRequest::fromJson(bytes)); }},
        {"service reply", PeltoAIServiceReply{7, true, QStringLiteral("{}"), {}}.toJson(),
         qint64(16) << 20,
         [](const QByteArray &bytes) { return readingOf(PeltoAIServiceReply::fromJson(bytes)); }},
        {"naming request",
         PeltoAIGenerateRequest{QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "JPEG",
                                QStringLiteral("Invoice"), QStringLiteral("app: firefox")}
             .toJson(),
         qint64(16) << 20,
         [](const QByteArray &bytes) {
             return readingOf(PeltoAIGenerateRequest::fromJson(bytes));
         }},
        {"model server's list of models", R"({"object":"list","data":[{"id":"llava"}]})",
         LocalModelServerClient::maxReplyBytes,
         [&server, &client, base](const QByteArray &bytes) {
             return modelServerReading<QStringList>(
                 server, QStringLiteral("/v1/models"), bytes,
                 [&](auto done) { client.listModels(base, 30, std::move(done)); });
         }},
        {"model server's chat reply",
         R"({"object":"chat.completion","choices":[{"message":{"content":"Report"}}]})",
         LocalModelServerClient::maxReplyBytes,
         [&server, &client, base](const QByteArray &bytes) {
             return modelServerReading<QString>(
                 server, QStringLiteral("/v1/chat/completions"), bytes, [&](auto done) {
                     client.chat(base, {"llava", "Name it.", "text", std::nullopt, std::nullopt},
                                 30, std::move(done));
                 });
         }},
        {"naming the model gave", R"({"title":"Report","summary":"Sales."})", qint64(8) << 20,
         [](const QByteArray &bytes) -> Reading {
             const auto named = PeltoAIMetadataParser::parse(QString::fromUtf8(bytes), "id");
             if (named.title.isEmpty())
                 return QStringLiteral("named nothing");
             return std::nullopt;
         }},
    };
}

} // namespace

TEST(JsonReadersDepth, EachReaderRefusesNestingPastTheBoundAndReadsUpToIt)
{
    QTemporaryDir folder;
    TestHttpServer server;
    LocalModelServerClient client;
    for (const Reader &reader : readers(folder.path(), server, client)) {
        SCOPED_TRACE(reader.name);
        ASSERT_FALSE(reader.read(reader.sound).has_value()) << "the sound document";
        const int withinCap =
            int(std::min<qint64>(deepest, (reader.cap - reader.sound.size()) / 2 - 16));
        const struct {
            const char *name;
            int depth;
        } depths[] = {{"as deep as the cap allows", withinCap},
                      {"100,000 levels", 100'000},
                      {"one past the bound", json::maximumDepth + 1},
                      {"exactly the bound", json::maximumDepth}};
        for (const auto &d : depths) {
            SCOPED_TRACE(d.name);
            const QByteArray text = withDeepMember(reader.sound, d.depth);
            // Past a small cap (bundle.json's 64 KiB), 100,000 levels are refused for their size.
            if (d.depth == withinCap) {
                ASSERT_LE(text.size(), reader.cap);
            }
            const Reading reading = reader.read(text);
            if (d.depth <= json::maximumDepth) {
                EXPECT_FALSE(reading.has_value()) << reading.value_or(QString()).toStdString();
            } else {
                EXPECT_TRUE(reading.has_value());
            }
        }
    }
}
