/*
 * The constructor saves the desktop's application and tooltip palettes, records itself as the one
 * living instance and applies the scheme's palette. Each DesktopAppearance change reapplies it,
 * and the destructor restores both saved palettes. apply skips a scheme it has already applied, so
 * repeated signals or bringUpToDate calls set nothing twice.
 */
#include "Design/Tokens/ApplicationPalette.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesktopAppearance.h"

#include <QApplication>
#include <QToolTip>

namespace vintrel {

namespace {

// Lets the static functions reach the instance; null when none lives.
ApplicationPalette *living = nullptr;

} // namespace

ApplicationPalette::ApplicationPalette()
    : m_desktop(QGuiApplication::palette()), m_toolTips(QToolTip::palette())
{
    Q_ASSERT(!living);
    living = this;
    connect(&DesktopAppearance::shared(), &DesktopAppearance::changed, this,
            &ApplicationPalette::apply);
    apply();
}

ApplicationPalette::~ApplicationPalette()
{
    living = nullptr;
    QApplication::setPalette(m_desktop);
    QToolTip::setPalette(m_toolTips);
}

QPalette ApplicationPalette::desktopPalette()
{
    return living ? living->m_desktop : QGuiApplication::palette();
}

void ApplicationPalette::bringUpToDate()
{
    if (living)
        living->apply();
}

void ApplicationPalette::apply()
{
    const ColorScheme scheme = DesktopAppearance::shared().colorScheme();
    if (m_applied == scheme)
        return;
    m_applied = scheme;
    const QPalette palette = DesignColors::palette(scheme, m_desktop);
    QApplication::setPalette(palette);
    // A tooltip keeps a palette of its own, apart from the application's.
    QToolTip::setPalette(palette);
}

} // namespace vintrel
