#include "Design/Tokens/PeltoAppIcon.h"

#include <QGuiApplication>

#include <algorithm>

// The icon lives in this library's resources, which a static library must register itself.
static void registerDesignResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(design);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace vintrel {

namespace {

bool usable(const QIcon &icon)
{
    if (icon.isNull())
        return false;
    const QList<QSize> sizes = icon.availableSizes();
    // Scalable icons list no sizes; they draw at any width.
    return sizes.isEmpty() || std::any_of(sizes.cbegin(), sizes.cend(),
                                          [](const QSize &size) { return size.width() > 1; });
}

} // namespace

QIcon PeltoAppIcon::image()
{
    const QIcon window = QGuiApplication::windowIcon();
    return usable(window) ? window : shipped();
}

QIcon PeltoAppIcon::shipped()
{
    registerDesignResources();
    return QIcon(QStringLiteral(":/vintrel/icons/vintrel.svg"));
}

} // namespace vintrel
