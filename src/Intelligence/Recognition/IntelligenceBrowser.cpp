/*
 * Turns the browser and status enum tables into display text, icons and badge colours for the
 * Intelligence settings. name, title and systemImage read the label or symbol string of an
 * EnumTable entry through entryOf and convert it to QString. icon looks for the browser's program
 * at appPath and prefers the desktop theme's icon named after that program, then a drawn globe
 * symbol, then a transparent square, so it never returns a null icon. tint picks a colour for each
 * status in the given colour scheme.
 */
#include "Intelligence/Recognition/IntelligenceBrowser.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace vintrel {

namespace {

QString textOf(std::string_view view)
{
    // A string_view need not end in a terminator, so its length is passed explicitly.
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// Side of an icon in points; the pixmaps are 22 and 44 pixels square.
constexpr int kIconSide = 22;

QIcon symbolIcon(const QString &name)
{
    QIcon icon;
    // Each pixmap carries its device pixel ratio, so both describe a 22-point icon and QIcon picks
    // the sharper one on a 2x screen.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(kIconSide * scale, kIconSide * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new QPixmap's pixels are undefined until filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        peltoSymbols::paint(painter, name, QRectF(0, 0, kIconSide, kIconSide), Qt::darkGray);
        // Painting is finished before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QString intelligenceBrowsers::name(IntelligenceBrowser browser)
{
    return textOf(entryOf(browser).label);
}

QString intelligenceBrowsers::appPath(IntelligenceBrowser browser)
{
    switch (browser) {
    case IntelligenceBrowser::safari:
        // There is no Linux build: the path is never found and the row shows the globe.
        return QStringLiteral("/Applications/Safari.app");
    case IntelligenceBrowser::chrome:
        break;
    }
    // Reached for chrome and for any value the switch does not return on.
    return QStringLiteral("/usr/bin/google-chrome");
}

QIcon intelligenceBrowsers::icon(IntelligenceBrowser browser)
{
    const QFileInfo program(appPath(browser));
    // fileName() is the last path segment: "/usr/bin/google-chrome" looks up the theme icon
    // "google-chrome".
    if (program.exists()) {
        // The desktop names the browser's icon after its program.
        const QIcon themed = QIcon::fromTheme(program.fileName());
        if (!themed.isNull())
            return themed;
    }
    // Without a globe in the symbol set, a transparent square of the same size keeps the icon
    // non-null and the rows aligned.
    if (peltoSymbols::entry(QStringLiteral("globe")))
        return symbolIcon(QStringLiteral("globe"));
    QPixmap empty(kIconSide, kIconSide);
    empty.fill(Qt::transparent);
    return QIcon(empty);
}

QString intelligenceBrowsers::title(IntelligenceBrowserStatus status)
{
    return textOf(entryOf(status).label);
}

QString intelligenceBrowsers::systemImage(IntelligenceBrowserStatus status)
{
    return textOf(entryOf(status).symbol);
}

QColor intelligenceBrowsers::tint(IntelligenceBrowserStatus status, ColorScheme scheme)
{
    switch (status) {
    case IntelligenceBrowserStatus::notSetUp:
        return DesignColors::secondary(scheme);
    case IntelligenceBrowserStatus::verify:
        return DesignColors::textTint(DesignColors::orange(scheme), scheme);
    case IntelligenceBrowserStatus::hasAccess:
        break;
    }
    // hasAccess, and any value the switch does not return on, gets the success green.
    return PeltoSuccessGreen::color(scheme);
}

} // namespace vintrel
