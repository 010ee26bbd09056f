// What the AI annotation service and the program send each other: a byte stream is cut into
// the frames it holds, in pieces of any size; every envelope and record that decodes encodes to
// itself again; and the model's answers give titles, summaries and translations within their
// limits.
#include "AIContract/PeltoAIFrame.h"
#include "AIContract/PeltoAIMessage.h"
#include "AIContract/PeltoAIMetadataParser.h"
#include "AIContract/PeltoAIRecords.h"
#include "AIContract/PeltoAITranslateParser.h"
#include "Foundation/TextUnits.h"
#include "FuzzSupport.h"

using namespace vintrel;

namespace {

template <typename Record> void checkRoundTrip(const QByteArray &bytes)
{
    const auto decoded = Record::fromJson(bytes);
    if (!decoded)
        return;
    const auto again = Record::fromJson(decoded.value().toJson());
    FUZZ_CHECK(again.ok() && again.value() == decoded.value());
}

void checkMessage(const QByteArray &message)
{
    checkRoundTrip<PeltoAIServiceRequest>(message);
    checkRoundTrip<PeltoAIServiceReply>(message);
    checkRoundTrip<PeltoAIGenerateRequest>(message);
    checkRoundTrip<PeltoAIGenerateResponse>(message);
    checkRoundTrip<PeltoAITranslateRequest>(message);
    checkRoundTrip<PeltoAITranslateResponse>(message);
    if (const auto reply = PeltoAIServiceReply::fromJson(message); reply && reply.value().data) {
        const QByteArray data = reply.value().data->toUtf8();
        checkRoundTrip<PeltoAIGenerateResponse>(data);
        checkRoundTrip<PeltoAITranslateResponse>(data);
    }

    const QString output = QString::fromUtf8(message);
    const PeltoAIGenerateResponse named =
        PeltoAIMetadataParser::parse(output, QStringLiteral("id"));
    FUZZ_CHECK(text::graphemeCount(named.title) <= PeltoAIMetadataParser::titleLimit);
    FUZZ_CHECK(text::graphemeCount(named.summary) <= PeltoAIMetadataParser::summaryLimit);
    FUZZ_CHECK(named.title == named.title.trimmed() && named.summary == named.summary.trimmed());
    const PeltoAITranslateResponse translated =
        PeltoAITranslateParser::parse(output, QStringLiteral("id"));
    FUZZ_CHECK(translated.translated == translated.translated.trimmed());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the size of the pieces the stream arrives in.
    const qsizetype piece = data[0] % 64 + 1;
    const QByteArray stream = fuzz::bytesOf(data + 1, size - 1);
    peltoai::FrameReader reader;
    QByteArray reframed;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        reader.append(stream.mid(at, piece));
        while (const auto message = reader.next()) {
            reframed += peltoai::frame(*message);
            checkMessage(*message);
        }
    }
    // The frames handed out are the stream's own, in order; a failed reader hands out no more.
    FUZZ_CHECK(stream.startsWith(reframed));
    if (reader.failed())
        FUZZ_CHECK(!reader.next().has_value());
    return 0;
}
