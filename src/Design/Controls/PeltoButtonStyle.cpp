#include "Design/Controls/PeltoButtonStyle.h"

#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoGlassMetrics.h"

namespace vintrel {

namespace {

// What the three large styles share: 34 high, shrinking to 97.5 % over 0.14 s.
ButtonLook largeLook(const ButtonInteraction &state, QFont font, qreal padding)
{
    ButtonLook look;
    look.font = std::move(font);
    look.horizontalPadding = padding;
    look.fixedHeight = PeltoGlassMetrics::buttonHeight;
    look.scale = state.pressed ? 0.975 : 1.0;
    look.pressSeconds = 0.14;
    look.stroke = Qt::transparent;
    look.shadow = Qt::transparent;
    return look;
}

} // namespace

ButtonLook PeltoPrimaryButtonStyle::look(const ButtonInteraction &state, ColorScheme scheme,
                                         const QColor &accent) const
{
    const bool dark = scheme == ColorScheme::dark;
    ButtonLook look = largeLook(state, designFont::system(13, QFont::DemiBold), 20);
    // Disabled, the label recedes into the grey below 3:1: at 0.55 it would stand out from the
    // dark scheme's grey as far as an enabled label does from the accent.
    look.label = DesignColors::white(state.enabled ? 1.0 : (dark ? 0.30 : 0.55));
    look.backing = ButtonLook::Backing::gradient;
    if (state.enabled) {
        // White text on it reaches 4.5:1 at both ends.
        const QColor fill = DesignColors::accentFill(accent);
        look.gradientTop = fill;
        look.gradientBottom = DesignColors::withOpacity(fill, 0.84);
        look.stroke = DesignColors::white(0.24);
    } else {
        look.gradientTop = DesignColors::grey(dark ? 0.32 : 0.28);
        look.gradientBottom = DesignColors::grey(dark ? 0.24 : 0.22);
    }
    look.shadow = DesignColors::withOpacity(DesignColors::accentFill(accent),
                                            state.enabled && !state.pressed ? 0.26 : 0.0);
    look.shadowBlur = 12;
    look.shadowOffsetY = 4;
    return look;
}

ButtonLook PeltoSecondaryButtonStyle::look(const ButtonInteraction &state, ColorScheme scheme,
                                           const QColor &) const
{
    const bool dark = scheme == ColorScheme::dark;
    ButtonLook look = largeLook(state, designFont::system(13, QFont::Medium), 16);
    look.label = DesignColors::primary(scheme, state.enabled ? 0.88 : 0.45);
    look.backing = ButtonLook::Backing::material;
    look.material = DesignColors::Material::thin;
    look.wash = DesignColors::white(dark ? 0.05 : 0.55);
    look.stroke = DesignColors::white(dark ? 0.14 : 0.42);
    return look;
}

ButtonLook PeltoGhostButtonStyle::look(const ButtonInteraction &state, ColorScheme scheme,
                                       const QColor &) const
{
    ButtonLook look = largeLook(state, designFont::system(13, QFont::Medium), 12);
    // Secondary text at rest is as faint as text may be; the pointer brings it forward.
    look.label = !state.enabled  ? DesignColors::secondary(scheme, 0.40)
                 : state.hovered ? DesignColors::primary(scheme)
                                 : DesignColors::secondary(scheme);
    look.backing = ButtonLook::Backing::fill;
    look.wash = DesignColors::primary(scheme, state.hovered ? 0.06 : 0.0);
    look.tracksHover = true;
    return look;
}

ButtonLook PeltoCompactButtonStyle::look(const ButtonInteraction &state, ColorScheme scheme,
                                         const QColor &accent) const
{
    const bool dark = scheme == ColorScheme::dark;
    // A disabled compact button must look unavailable: dim text, no hover light.
    const bool hovered = state.hovered && state.enabled;
    ButtonLook look;
    look.font = designFont::system(12, QFont::DemiBold);
    look.label = state.enabled ? DesignColors::textTint(accent, scheme)
                               : DesignColors::withOpacity(accent, 0.40);
    look.horizontalPadding = 12;
    look.verticalPadding = 5;
    look.backing = ButtonLook::Backing::material;
    look.material = DesignColors::Material::ultraThin;
    look.wash = dark ? DesignColors::white(hovered ? 0.08 : 0.04)
                     : DesignColors::white(hovered ? 0.75 : 0.55);
    look.stroke = DesignColors::white(dark ? 0.12 : 0.38);
    look.shadow = Qt::transparent;
    look.scale = state.pressed && state.enabled ? 0.97 : 1.0;
    look.tracksHover = true;
    return look;
}

} // namespace vintrel
