/*
 * Gives each built-in wallpaper a fixed pair of colours from a table indexed by the enum's integer
 * value, and lets each gradient preset borrow the colours of the wallpaper with the same raw
 * value. The preset's start and end colours are also turned into the hex texts that the style
 * stores.
 */
#include "Rendering/BackdropPresets.h"

#include "Markup/HexColor.h"

namespace vintrel {

namespace {

struct Components {
    float r, g, b;
};

struct WallpaperColors {
    Components first;
    Components second;
};

// In declaration order of FrameWallpaper.
constexpr WallpaperColors kWallpaperColors[] = {
    {{0.18f, 0.16f, 0.22f}, {0.08f, 0.07f, 0.10f}}, // dusk
    {{0.78f, 0.80f, 0.84f}, {0.55f, 0.58f, 0.64f}}, // fog
    {{0.10f, 0.10f, 0.11f}, {0.04f, 0.04f, 0.05f}}, // ink
    {{0.96f, 0.93f, 0.86f}, {0.86f, 0.80f, 0.70f}}, // paper
    {{0.22f, 0.38f, 0.34f}, {0.10f, 0.18f, 0.17f}}, // mint
    {{0.25f, 0.45f, 0.70f}, {0.45f, 0.20f, 0.55f}}, // aurora
    {{0.15f, 0.45f, 0.65f}, {0.05f, 0.18f, 0.35f}}, // ocean
    {{0.95f, 0.55f, 0.35f}, {0.55f, 0.18f, 0.40f}}, // sunset
    {{0.22f, 0.22f, 0.24f}, {0.08f, 0.08f, 0.09f}}, // carbon
    {{0.95f, 0.70f, 0.80f}, {0.55f, 0.45f, 0.85f}}, // bloom
    {{0.45f, 0.72f, 0.45f}, {0.15f, 0.35f, 0.28f}}, // meadow
    {{0.72f, 0.85f, 0.98f}, {0.90f, 0.93f, 0.98f}}, // softSky
    {{0.35f, 0.38f, 0.42f}, {0.18f, 0.20f, 0.24f}}, // graphite
};
// Adding a wallpaper without adding a colour row fails to compile here, but the order of the rows
// is not checked, so a new row must go at the enum's matching position.
static_assert(std::size(kWallpaperColors) == EnumTable<FrameWallpaper>::cases.size());

QColor rgb(Components c)
{
    // The components are fractions from 0 to 1, not 0 to 255.
    return QColor::fromRgbF(c.r, c.g, c.b);
}

FrameWallpaper wallpaperOf(FrameGradientPreset preset)
{
    // Presets share the raw values of the first eight wallpapers.
    return *enumFromRaw<FrameWallpaper>(rawValue(preset));
}

} // namespace

ColorPair colors(FrameWallpaper wallpaper)
{
    // The enum's integer value is the row index, so row n must describe the wallpaper declared
    // n-th.
    const WallpaperColors &pair = kWallpaperColors[static_cast<int>(wallpaper)];
    return {rgb(pair.first), rgb(pair.second)};
}

QString resourceName(FrameWallpaper wallpaper)
{
    // For example, softSky gives "wallpaper-softSky".
    return QStringLiteral("wallpaper-") + rawText(wallpaper);
}

ColorPair colors(FrameGradientPreset preset)
{
    // For example, FrameGradientPreset::dusk looks up FrameWallpaper::dusk and yields {0.18, 0.16,
    // 0.22} and {0.08, 0.07, 0.10}.
    return colors(wallpaperOf(preset));
}

QString startHex(FrameGradientPreset preset)
{
    // The first colour of the pair becomes the start text and the second becomes the end text, as
    // formatted by peltoHex.
    return peltoHex(colors(preset).first);
}

QString endHex(FrameGradientPreset preset)
{
    return peltoHex(colors(preset).second);
}

} // namespace vintrel
