/*
 * Covers the JSON coding of the request and response records and of the service envelopes. Each
 * record must decode from its own encoding back to an equal value. Decoders require every key as a
 * string, ignore extra keys and reject arrays or trailing text. JPEG bytes travel as padded
 * standard base64 on one line, and isEmpty treats whitespace-only fields as empty.
 */
#include "AIContract/PeltoAIRecords.h"
#include "AIContract/PeltoAIMessage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vintrel;

TEST(PeltoAIRecords, EveryRecordSurvivesItsOwnCoding)
{
    // The JPEG bytes include 0xff and a zero byte, so the round trip must carry bytes that are not
    // text.
    const PeltoAIGenerateRequest request{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                                         QByteArray("\xff\xd8\x00jpeg\xff\xd9", 9), "", ""};
    EXPECT_EQ(PeltoAIGenerateRequest::fromJson(request.toJson()).value(), request);
    const PeltoAIGenerateResponse response{"ID", "Tätigkeit \"quoted\"", "line\nbreak"};
    EXPECT_EQ(PeltoAIGenerateResponse::fromJson(response.toJson()).value(), response);
    const PeltoAITranslateRequest translate{"R", "Hallo 👋🏽", "German", "en", "English"};
    EXPECT_EQ(PeltoAITranslateRequest::fromJson(translate.toJson()).value(), translate);
    const PeltoAITranslateResponse translated{"R", ""};
    EXPECT_EQ(PeltoAITranslateResponse::fromJson(translated.toJson()).value(), translated);
}

TEST(PeltoAIRecords, JpegTravelsAsPaddedBase64OfFourCharactersPerThreeBytes)
{
    // Four characters per started group of three bytes: 0 bytes give 0, 1 to 3 give 4, 4 give 8,
    // and 1000 give 4 * 334 = 1336.
    for (const int n : {0, 1, 2, 3, 4, 1000}) {
        SCOPED_TRACE(n);
        const PeltoAIGenerateRequest request{"ID", QByteArray(n, 'x'), "", ""};
        const auto object = json::parse(request.toJson()).value();
        const QString text = json::readString(object, "jpegData").value();
        EXPECT_EQ(text.size(), 4 * ((n + 2) / 3));
        EXPECT_FALSE(text.contains(u'\n'));
    }
}

TEST(PeltoAIRecords, DecodersRequireEveryKeyAsTextAndIgnoreTheRest)
{
    // A missing captureID, a numeric one or a null title makes the response unreadable, as do an
    // array or text after the object.
    const struct {
        const char *json;
        bool readable;
    } responses[] = {
        {R"({"summary":"s","title":"t","captureID":"C"})", true},
        {R"({"captureID":"C","title":"t","summary":"s","extra":42})", true},
        {R"({"title":"t","summary":"s"})", false},
        {R"({"captureID":7,"title":"t","summary":"s"})", false},
        {R"({"captureID":"C","title":null,"summary":"s"})", false},
        {R"(["C","t","s"])", false},
        {R"({"captureID":"C","title":"t","summary":"s"} trailing)", false},
    };
    for (const auto &c : responses) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(PeltoAIGenerateResponse::fromJson(c.json).ok(), c.readable);
    }
    // Translation responses likewise need requestID, and it must be a string.
    EXPECT_FALSE(PeltoAITranslateResponse::fromJson(R"({"translated":"t"})").ok());
    EXPECT_FALSE(PeltoAITranslateResponse::fromJson(R"({"requestID":1,"translated":"t"})").ok());

    // Empty base64 decodes to zero bytes. Missing padding, a character outside the standard
    // alphabet, an embedded line feed and the URL-safe letters are all refused.
    const struct {
        const char *jpeg;
        bool readable;
    } images[] = {{"/9j/2Q==", true},    {"", true},         {"/9j/2Q", false}, {"/9j*2Q==", false},
                  {"/9j/\n2Q==", false}, {"_9j-2Q==", false}};
    for (const auto &c : images) {
        SCOPED_TRACE(c.jpeg);
        // The line feed is written escaped so the JSON stays valid and only the base64 check can
        // reject it.
        const QByteArray json = QByteArray(R"({"captureID":"C","ocrText":"","sourceContext":"",)") +
                                R"("jpegData":")" + QByteArray(c.jpeg).replace("\n", "\\n") + "\"}";
        EXPECT_EQ(PeltoAIGenerateRequest::fromJson(json).ok(), c.readable);
    }
}

TEST(PeltoAIRecords, BlankTitleSummaryAndTranslationAreEmpty)
{
    EXPECT_TRUE((PeltoAIGenerateResponse{"C", "  \n", ""}.isEmpty()));
    // U+2003, an em space, counts as whitespace too.
    EXPECT_TRUE((PeltoAIGenerateResponse{"C", "\u2003", "\t"}.isEmpty()));
    EXPECT_FALSE((PeltoAIGenerateResponse{"C", "A", ""}.isEmpty()));
    EXPECT_FALSE((PeltoAIGenerateResponse{"C", "", "s"}.isEmpty()));
    EXPECT_TRUE((PeltoAITranslateResponse{"R", " \n \n"}.isEmpty()));
    EXPECT_FALSE((PeltoAITranslateResponse{"R", " x "}.isEmpty()));
}

TEST(PeltoAIMessage, EnvelopesRoundTripAndRejectWhatTheyDoNotKnow)
{
    // The largest unsigned 64-bit id must come back unchanged.
    const PeltoAIServiceRequest request{18446744073709551615ull, PeltoAIMethod::translate,
                                        R"({"requestID":"R"})"};
    EXPECT_EQ(PeltoAIServiceRequest::fromJson(request.toJson()).value(), request);
    // A failed reply with an empty error string must decode with that empty string still present,
    // not absent.
    const PeltoAIServiceReply reply{3, false, std::nullopt, QString("")};
    EXPECT_EQ(PeltoAIServiceReply::fromJson(reply.toJson()).value(), reply);
    const PeltoAIServiceReply withData{4, true, QString("{}"), std::nullopt};
    EXPECT_EQ(PeltoAIServiceReply::fromJson(withData.toJson()).value(), withData);

    // Unknown method names, negative or fractional ids, a missing argument and text that is not
    // JSON are all refused.
    for (const char *bad :
         {R"({"id":1,"method":"shutdown","argument":""})",
          R"({"id":-1,"method":"prepare","argument":""})", R"({"id":1,"method":"prepare"})",
          R"({"id":1.5,"method":"cancel","argument":""})", "not json"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PeltoAIServiceRequest::fromJson(bad).ok());
    }
    // "ok" must be a boolean and "data" a string when present, but both data and error may be left
    // out.
    EXPECT_FALSE(PeltoAIServiceReply::fromJson(R"({"id":1,"ok":"yes"})").ok());
    EXPECT_FALSE(PeltoAIServiceReply::fromJson(R"({"id":1,"ok":true,"data":5})").ok());
    EXPECT_TRUE(PeltoAIServiceReply::fromJson(R"({"id":1,"ok":true})").ok());
}
