// URLs opened with the program, as another process hands them over: whatever the text, reading
// it never ends the program, and what it asks for stays within the limits the commands rely on.
#include "FuzzSupport.h"
#include "Shell/URLSchemeHandler.h"

#include <QDir>
#include <cmath>

using namespace vintrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    for (const QUrl &url : {QUrl(text, QUrl::StrictMode), QUrl(text, QUrl::TolerantMode)}) {
        const auto request = URLSchemeHandler::parse(url);
        if (!request)
            continue;
        FUZZ_CHECK(URLSchemeHandler::isOurs(url));
        FUZZ_CHECK(int(request->then.size()) <= URLSchemeHandler::maxThenActions);
        if (request->seconds)
            FUZZ_CHECK(std::isfinite(*request->seconds) && *request->seconds >= 0 &&
                       *request->seconds <= URLSchemeHandler::maxDelaySeconds);
        if (request->path)
            FUZZ_CHECK(QDir::isAbsolutePath(*request->path) && !request->path->contains(QChar(0)));
    }
    return 0;
}
