// Stored markup: whatever decodes can be encoded again, and decoding that gives the same
// annotations, texts character for character.
#include "FuzzSupport.h"
#include "Markup/AnnotationJson.h"
#include <nlohmann/json.hpp>

using namespace vintrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const auto first = annotationJson::fromBytes(bytes);
    if (!first)
        return 0;
    const std::vector<Annotation> &decoded = first.value();
    // Decoding keeps every value within the limits that encoding asks for.
    const auto encoded = annotationJson::toBytes(decoded);
    FUZZ_CHECK(encoded.ok());
    const auto second = annotationJson::fromBytes(encoded.value());
    FUZZ_CHECK(second.ok());
    FUZZ_CHECK(second.value().size() == decoded.size());

    const json::Json document = json::parse(bytes).value();
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        Annotation expected = decoded[i];
        // For older readers the opacity of a filling shape is written as its fill's.
        if (const double fill = fillOpacity(expected.shapeFill); fill > 0)
            expected.fillOpacity = fill;
        FUZZ_CHECK(second.value()[i] == expected);
        const auto text = document[i].find("text");
        if (text != document[i].end() && text->is_string())
            FUZZ_CHECK(json::toStdString(decoded[i].text) == text->get_ref<const std::string &>());
    }
    // A second round changes nothing.
    const auto encodedAgain = annotationJson::toBytes(second.value());
    FUZZ_CHECK(encodedAgain.ok() && encodedAgain.value() == encoded.value());
    return 0;
}
