// The update feed as a server sends it: any body is refused with an error or read as the JSON
// says, and the address kept from it is always a web address the program may show.
#include "Foundation/Json.h"
#include "FuzzSupport.h"
#include "Update/UpdateFeed.h"
#include "Update/UpdateVersion.h"

#include <nlohmann/json.hpp>

using namespace vintrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body = fuzz::bytesOf(data, size);
    const auto remote = updatefeed::decode(body, 200, QStringLiteral("application/json"));
    if (!remote)
        return 0;
    const json::Json document = json::parse(body).value();
    FUZZ_CHECK(json::toStdString(remote.value().version) ==
               document.at("version").get_ref<const std::string &>());
    if (remote.value().url) {
        const auto address = updatefeed::webAddress(*remote.value().url);
        FUZZ_CHECK(address.has_value());
        const QString scheme = address->scheme().toLower();
        FUZZ_CHECK(scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    }
    // A published version compares as an order with the versions already installed.
    const QString &version = remote.value().version;
    FUZZ_CHECK(updateversion::compare(version, version) == 0);
    for (const char *installed : {"1.0", "2.0-beta", "1.10", "", "0"}) {
        const QString other = QString::fromLatin1(installed);
        FUZZ_CHECK(updateversion::compare(version, other) ==
                   -updateversion::compare(other, version));
    }
    return 0;
}
