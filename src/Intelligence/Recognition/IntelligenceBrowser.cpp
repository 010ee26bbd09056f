#include "Intelligence/Recognition/IntelligenceBrowser.h"

#include "Design/DesignColors.h"
#include "Design/DesignContext.h"
#include "Design/PeltoSuccessGreen.h"
#include "Design/PeltoSymbols.h"

#include <QObject>
#include <QPainter>
#include <QPixmap>

namespace vintrel {

namespace IntelligenceBrowserInfo {

QString name(IntelligenceBrowser browser)
{
    const std::string_view label = entryOf(browser).label;
    return QString::fromLatin1(label.data(), qsizetype(label.size()));
}

QIcon icon(IntelligenceBrowser browser)
{
    // The icon theme's entry stands for the installed application.
    const QString themeName =
        browser == IntelligenceBrowser::chrome ? QStringLiteral("google-chrome") : QString();
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    QPixmap pixmap(44, 44);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    PeltoSymbols::paint(painter, QStringLiteral("globe"), QRectF(0, 0, 22, 22),
                        DesignColors::secondary(ColorScheme::Light));
    painter.end();
    return QIcon(pixmap);
}

QString title(IntelligenceBrowserStatus status)
{
    switch (status) {
    case IntelligenceBrowserStatus::notSetUp:
        return QObject::tr("NOT SET UP");
    case IntelligenceBrowserStatus::verify:
        return QObject::tr("VERIFY BROWSER");
    case IntelligenceBrowserStatus::hasAccess:
        return QObject::tr("HAS ACCESS");
    }
    return {};
}

QString systemImage(IntelligenceBrowserStatus status)
{
    switch (status) {
    case IntelligenceBrowserStatus::notSetUp:
        return QStringLiteral("circle.dotted");
    case IntelligenceBrowserStatus::verify:
        return QStringLiteral("arrow.triangle.2.circlepath");
    case IntelligenceBrowserStatus::hasAccess:
        return QStringLiteral("checkmark");
    }
    return {};
}

QColor tint(IntelligenceBrowserStatus status, const QWidget *widget)
{
    const ColorScheme scheme = DesignContext::scheme(widget);
    switch (status) {
    case IntelligenceBrowserStatus::notSetUp:
        return DesignColors::secondary(scheme);
    case IntelligenceBrowserStatus::verify:
        return DesignColors::orange(scheme);
    case IntelligenceBrowserStatus::hasAccess:
        return PeltoSuccessGreen::color();
    }
    return {};
}

} // namespace IntelligenceBrowserInfo

namespace IntelligenceBrowserAccess {

bool isReady()
{
    return false;
}

IntelligenceBrowserStatus status(IntelligenceBrowser)
{
    return IntelligenceBrowserStatus::notSetUp;
}

void manage() {}

} // namespace IntelligenceBrowserAccess

} // namespace vintrel
