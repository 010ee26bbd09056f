/*
 * Codes the four service records to and from JSON objects of text members. Encoding builds an
 * object from key and field-pointer pairs. Decoding reads a fixed key list in order through
 * readTexts and builds the record from the array by position, so the key order in each call must
 * match the struct's field order. The generate request alone carries binary data, written as
 * standard Base64 and decoded strictly.
 */
#include "AIContract/PeltoAIRecords.h"

#include "AIContract/PeltoAIJsonObject.h"

#include <QCoreApplication>

#include <array>

namespace vintrel {

using json::Json;
using json::JsonError;
using json::JsonResult;

namespace {

// Reads every named text member, or the first failure.
template <std::size_t N>
JsonResult<std::array<QString, N>> readTexts(const QByteArray &bytes,
                                             const std::array<std::string_view, N> &keys)
{
    const JsonResult<Json> object = peltoai::parseObject(bytes);
    if (!object)
        return object.error();
    std::array<QString, N> texts;
    for (std::size_t i = 0; i < N; ++i) {
        // Stops at the first key that is missing or not a string; later keys are not checked.
        JsonResult<QString> text = json::readString(*object, keys[i]);
        if (!text)
            return text.error();
        texts[i] = std::move(text).value();
    }
    return texts;
}

// The pointers are only read during the call, so the addresses of the record's own fields are
// enough; operator[] overwrites, so a repeated key keeps its last value.
Json textObject(std::initializer_list<std::pair<const char *, const QString *>> members)
{
    Json object = Json::object();
    for (const auto &[key, value] : members)
        object[key] = json::toStdString(*value);
    return object;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QByteArray PeltoAIGenerateRequest::toJson() const
{
    // jpegData is not among the text members because it is a byte array and must be Base64-encoded
    // separately.
    Json object = textObject(
        {{"captureID", &captureID}, {"ocrText", &ocrText}, {"sourceContext", &sourceContext}});
    object["jpegData"] = jpegData.toBase64().toStdString();
    return json::dump(object);
}

JsonResult<PeltoAIGenerateRequest> PeltoAIGenerateRequest::fromJson(const QByteArray &bytes)
{
    // This key order fixes the indices used below: 1 is the Base64 text, and 0, 2 and 3 are the
    // text fields.
    const auto texts = readTexts<4>(bytes, {"captureID", "jpegData", "ocrText", "sourceContext"});
    if (!texts)
        return texts.error();
    // Standard Base64 only: padded to whole groups of four, nothing outside the alphabet.
    // (A letter beyond Latin-1 becomes "?", which the strict decoder refuses too.)
    const QByteArray base64 = (*texts)[1].toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(
        base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // A text whose length is not a multiple of four, such as one of six characters, fails even
    // when the decoder itself reports no error.
    if (base64.size() % 4 != 0 || !decoded)
        return JsonError{JsonError::Kind::invalidValue,
                         QCoreApplication::translate("JsonError", "jpegData: not standard Base64")};
    return PeltoAIGenerateRequest{(*texts)[0], *decoded, (*texts)[2], (*texts)[3]};
}

bool PeltoAIGenerateResponse::isEmpty() const
{
    // A response counts as empty only when both fields are blank; one non-blank field keeps it.
    return isBlank(title) && isBlank(summary);
}

QByteArray PeltoAIGenerateResponse::toJson() const
{
    return json::dump(
        textObject({{"captureID", &captureID}, {"title", &title}, {"summary", &summary}}));
}

JsonResult<PeltoAIGenerateResponse> PeltoAIGenerateResponse::fromJson(const QByteArray &bytes)
{
    const auto texts = readTexts<3>(bytes, {"captureID", "title", "summary"});
    if (!texts)
        return texts.error();
    return PeltoAIGenerateResponse{(*texts)[0], (*texts)[1], (*texts)[2]};
}

QByteArray PeltoAITranslateRequest::toJson() const
{
    return json::dump(textObject({{"requestID", &requestID},
                                  {"text", &text},
                                  {"sourceLanguage", &sourceLanguage},
                                  {"targetLanguage", &targetLanguage},
                                  {"targetLanguageName", &targetLanguageName}}));
}

JsonResult<PeltoAITranslateRequest> PeltoAITranslateRequest::fromJson(const QByteArray &bytes)
{
    // All five must be text, so an empty sourceLanguage has to travel as an empty string and
    // cannot be left out.
    const auto texts = readTexts<5>(
        bytes, {"requestID", "text", "sourceLanguage", "targetLanguage", "targetLanguageName"});
    if (!texts)
        return texts.error();
    const auto &t = *texts;
    return PeltoAITranslateRequest{t[0], t[1], t[2], t[3], t[4]};
}

bool PeltoAITranslateResponse::isEmpty() const
{
    // Only translated matters here; a blank requestID does not make the response empty.
    return isBlank(translated);
}

QByteArray PeltoAITranslateResponse::toJson() const
{
    return json::dump(textObject({{"requestID", &requestID}, {"translated", &translated}}));
}

JsonResult<PeltoAITranslateResponse> PeltoAITranslateResponse::fromJson(const QByteArray &bytes)
{
    const auto texts = readTexts<2>(bytes, {"requestID", "translated"});
    if (!texts)
        return texts.error();
    return PeltoAITranslateResponse{(*texts)[0], (*texts)[1]};
}

} // namespace vintrel
