#include "MenuBar/KoFiSupport.h"

#include "KoFiConfig.h"
#include "Platform/Desktop.h"

namespace vintrel {

QUrl KoFiSupport::page()
{
    static const QUrl url(QString::fromUtf8(build::koFiPage));
    return url;
}

void KoFiSupport::open()
{
    const QUrl url = page();
    // Only a web page is ever handed to the browser.
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        Desktop::shared().openUrl(url);
}

} // namespace vintrel
