#pragma once

#include <QString>

namespace vintrel {

// The product's name, its display name and version as the build states them, and the HTTP
// user agents.
class Brand {
public:
    // The product's name in file and folder names.
    static QString name();
    // The build's display name, or `name()` when the build gives none.
    static QString displayName();
    // The build's version text.
    static QString version();
    // The user agent of model downloads: name, "/", version.
    static QString userAgent();
    // The user agent of the cloud translation request, which the service expects under the
    // product's earlier name.
    static QString translateUserAgent();
};

} // namespace vintrel
