#pragma once

#include "Design/Tokens/ColorScheme.h"
#include "Design/Tokens/DesignColors.h"

#include <QColor>
#include <QFont>

#include <memory>
#include <optional>

namespace vintrel {

// What a button is doing at the moment a style draws it.
struct ButtonInteraction {
    bool enabled = true;
    bool hovered = false;
    bool pressed = false;
};

// Everything a button style decides about one button's look in one state.
struct ButtonLook {
    enum class Backing { gradient, material, fill };

    QFont font;
    QColor label;
    qreal horizontalPadding = 0;
    qreal verticalPadding = 0;
    std::optional<qreal> fixedHeight; // none: the text's height plus the vertical padding
    Backing backing = Backing::fill;
    QColor gradientTop;                                             // gradient
    QColor gradientBottom;                                          // gradient
    DesignColors::Material material = DesignColors::Material::thin; // material
    QColor wash;   // material: the wash behind the material; fill: the fill
    QColor stroke; // transparent: no stroke
    QColor shadow; // transparent: no shadow
    qreal shadowBlur = 0;
    qreal shadowOffsetY = 0;
    qreal scale = 1;
    double pressSeconds = 0; // 0: a press changes the look at once
    bool tracksHover = false;
};

// A button style: the look of a button for each state, scheme and accent.
class PeltoButtonStyle {
public:
    virtual ~PeltoButtonStyle() = default;
    virtual ButtonLook look(const ButtonInteraction &state, ColorScheme scheme,
                            const QColor &accent) const = 0;
};

// The accent-filled capsule of the main action.
class PeltoPrimaryButtonStyle : public PeltoButtonStyle {
public:
    ButtonLook look(const ButtonInteraction &state, ColorScheme scheme,
                    const QColor &accent) const override;
};

// The frosted capsule of the alternative beside a primary action.
class PeltoSecondaryButtonStyle : public PeltoButtonStyle {
public:
    ButtonLook look(const ButtonInteraction &state, ColorScheme scheme,
                    const QColor &accent) const override;
};

// A borderless button with a faint capsule under the pointer.
class PeltoGhostButtonStyle : public PeltoButtonStyle {
public:
    ButtonLook look(const ButtonInteraction &state, ColorScheme scheme,
                    const QColor &accent) const override;
};

// A small frosted capsule with accent text, for actions inside rows and bars.
class PeltoCompactButtonStyle : public PeltoButtonStyle {
public:
    ButtonLook look(const ButtonInteraction &state, ColorScheme scheme,
                    const QColor &accent) const override;
};

} // namespace vintrel
