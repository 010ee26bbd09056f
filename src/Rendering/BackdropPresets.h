#pragma once

#include "Foundation/EnumTable.h"

#include <QColor>
#include <QString>

#include <utility>

namespace vintrel {

// The fixed vocabulary of the backdrop frame. The raw values of the first three are stored in
// the frame style JSON; a gradient preset is never stored, only its two hex texts.

// What fills the frame's padding.
enum class FrameFillKind { none, color, gradient, wallpaper, image };
// Which corners of the image are rounded.
enum class FrameCornerStyle { all, continuous, top, sharp };
// The built-in backdrop pictures.
enum class FrameWallpaper {
    dusk,
    fog,
    ink,
    paper,
    mint,
    aurora,
    ocean,
    sunset,
    carbon,
    bloom,
    meadow,
    softSky,
    graphite,
};
// Two-colour presets named after the first eight wallpapers.
enum class FrameGradientPreset { dusk, fog, ink, paper, mint, aurora, ocean, sunset };

using ColorPair = std::pair<QColor, QColor>;

// The wallpaper's two colours, shown when its picture is missing and used to draw it.
ColorPair colors(FrameWallpaper wallpaper);
// "wallpaper-" and the raw value: the picture's file name without extension.
QString resourceName(FrameWallpaper wallpaper);

// The colours of the wallpaper of the same name, and their hex texts as the style stores them.
ColorPair colors(FrameGradientPreset preset);
QString startHex(FrameGradientPreset preset);
QString endHex(FrameGradientPreset preset);

template <> struct EnumTable<FrameFillKind> {
    static constexpr std::array<EnumCase<FrameFillKind>, 5> cases{{
        {FrameFillKind::none, "none", "None"},
        {FrameFillKind::color, "color", "Color"},
        {FrameFillKind::gradient, "gradient", "Gradient"},
        {FrameFillKind::wallpaper, "wallpaper", "Wallpapers"},
        {FrameFillKind::image, "image", "Image"},
    }};
};

template <> struct EnumTable<FrameCornerStyle> {
    static constexpr std::array<EnumCase<FrameCornerStyle>, 4> cases{{
        {FrameCornerStyle::all, "all", "Rounded", "rectangle"},
        {FrameCornerStyle::continuous, "continuous", "Smooth", "rectangle.portrait"},
        {FrameCornerStyle::top, "top", "Top", "rectangle.topthird.inset.filled"},
        {FrameCornerStyle::sharp, "sharp", "Square", "square"},
    }};
};

template <> struct EnumTable<FrameWallpaper> {
    static constexpr std::array<EnumCase<FrameWallpaper>, 13> cases{{
        {FrameWallpaper::dusk, "dusk", "Dusk"},
        {FrameWallpaper::fog, "fog", "Fog"},
        {FrameWallpaper::ink, "ink", "Ink"},
        {FrameWallpaper::paper, "paper", "Paper"},
        {FrameWallpaper::mint, "mint", "Mint"},
        {FrameWallpaper::aurora, "aurora", "Aurora"},
        {FrameWallpaper::ocean, "ocean", "Ocean"},
        {FrameWallpaper::sunset, "sunset", "Sunset"},
        {FrameWallpaper::carbon, "carbon", "Carbon"},
        {FrameWallpaper::bloom, "bloom", "Bloom"},
        {FrameWallpaper::meadow, "meadow", "Meadow"},
        {FrameWallpaper::softSky, "softSky", "Soft Sky"},
        {FrameWallpaper::graphite, "graphite", "Graphite"},
    }};
};

template <> struct EnumTable<FrameGradientPreset> {
    static constexpr std::array<EnumCase<FrameGradientPreset>, 8> cases{{
        {FrameGradientPreset::dusk, "dusk", "Dusk"},
        {FrameGradientPreset::fog, "fog", "Fog"},
        {FrameGradientPreset::ink, "ink", "Ink"},
        {FrameGradientPreset::paper, "paper", "Paper"},
        {FrameGradientPreset::mint, "mint", "Mint"},
        {FrameGradientPreset::aurora, "aurora", "Aurora"},
        {FrameGradientPreset::ocean, "ocean", "Ocean"},
        {FrameGradientPreset::sunset, "sunset", "Sunset"},
    }};
};

} // namespace vintrel
