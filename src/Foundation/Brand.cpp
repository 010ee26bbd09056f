/*
 * Gives the product name, the display name and version taken from build constants, and user agents
 * built from them.
 */
#include "Foundation/Brand.h"

#include "BuildInfo.h"

namespace vintrel {

QString Brand::name()
{
    return QStringLiteral("Vintrel");
}

QString Brand::displayName()
{
    const QString bundled = QString::fromUtf8(build::displayName);
    // An empty build display name falls back to `name()`.
    return bundled.isEmpty() ? name() : bundled;
}

QString Brand::version()
{
    return QString::fromUtf8(build::version);
}

QString Brand::userAgent()
{
    return name() + QLatin1Char('/') + version();
}

QString Brand::translateUserAgent()
{
    return QStringLiteral("Pelto/") + version();
}

} // namespace vintrel
