/*
 * Builds the pieces the setup pages share. Each helper makes a new layout, text or button and
 * returns it, and the page that places it owns it from then on.
 */
#include "Preferences/SetupPageParts.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Tokens/DesignFont.h"

#include <QVBoxLayout>

namespace vintrel {

QVBoxLayout *setupPage::column(QWidget *page)
{
    // Installing the layout on `page` here means callers only add to it. Spacing is 0, so every
    // gap comes from an explicit addSpacing call.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 12, 28, 24);
    layout->setSpacing(0);
    return layout;
}

DesignText *setupPage::title(const QString &text)
{
    return new DesignText(text, designFont::system(28, QFont::DemiBold), DesignText::Tone::primary);
}

DesignText *setupPage::lede(const QString &text)
{
    auto *line = new DesignText(text, designFont::system(13), DesignText::Tone::secondary);
    line->setWraps(true);
    line->setLineSpacing(2);
    return line;
}

PeltoButton *setupPage::backButton()
{
    auto *back =
        PeltoButton::make<PeltoGhostButtonStyle>(QStringLiteral("‹  ") + QObject::tr("Back"));
    back->setObjectName(QStringLiteral("back"));
    return back;
}

} // namespace vintrel
