#pragma once

#include <QUrl>

namespace vintrel {

// The maker's donation page on the Ko-fi service, opened in the browser.
class KoFiSupport {
public:
    KoFiSupport() = delete;
    // The build's page (https://ko-fi.com/ unless the build names the maker's own).
    static QUrl page();
    static void open();
};

} // namespace vintrel
