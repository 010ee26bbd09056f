/*
 * Supplies the application icon, either the window icon that is set or an SVG built into this
 * library's resources. The shipped icon is available as a QIcon, as raw SVG bytes or as a square
 * raster image. Each path that touches the shipped file registers the resources first.
 */
#include "Design/Tokens/PeltoAppIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

// The icon lives in this library's resources, which a static library must register itself.
static void registerDesignResources()
{
    // The static is initialised once, so registration runs only on the first call; Q_INIT_RESOURCE
    // cannot be used inside a namespace, which is why this function sits outside one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(design);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace vintrel {

namespace {

const QString shippedPath = QStringLiteral(":/vintrel/icons/vintrel.svg");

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
    return QIcon(shippedPath);
}

QByteArray PeltoAppIcon::shippedSvg()
{
    registerDesignResources();
    QFile file(shippedPath);
    // If the file cannot be opened, this gives an empty array, and rendered() then leaves its
    // image fully transparent.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage PeltoAppIcon::rendered(int side)
{
    // The SVG is stretched to fill the square `side` × `side` image.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(shippedSvg());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return image;
}

} // namespace vintrel
