// Every capture preference read over a preferences file as found on disk: no getter fails, and
// each number comes out within its documented range whatever was stored.
#include "App/CapturePreferences.h"
#include "Foundation/PreferenceStore.h"
#include "PreferenceFiles.h"
#include "support/ScopedShared.h"

#include <cmath>

using namespace vintrel;

namespace {

// Returns true only for a finite value inside the inclusive bounds, so NaN and infinities fail,
// while within(0.3, 0.3, 1) and within(1, 0.3, 1) both pass.
bool within(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

} // namespace

// The preference store is built inside the Qt application that this hook starts once, before the
// first input.
VINTREL_FUZZ_INSIDE_QT()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The input bytes become the whole preferences file, written before the store below opens it.
    const QByteArray content = fuzz::bytesOf(data, size);
    fuzz::resetPreferences(&content);
    // A fresh store per input, opened only after the file holds this input's bytes.
    const vintrel::testing::ScopedShared<PreferenceStore> store(
        std::make_shared<PreferenceStore>(fuzz::preferencesPath()));
    using P = CapturePreferences;

    (void)P::afterCapture();
    (void)P::recentClickAction();
    (void)P::autoCopy();
    (void)P::autoSave();
    (void)P::saveFormat();
    // A stored quality outside 0.3 to 1 must come back inside it.
    FUZZ_CHECK(within(P::jpegQuality(), 0.3, 1));
    (void)P::applyFrameOnExport();
    // Even a stored empty folder must read as a non-empty path.
    FUZZ_CHECK(!P::screenshotsFolder().isEmpty());
    (void)P::thumbnailUntilUsed();
    FUZZ_CHECK(within(P::thumbnailTimeout(), 0, 60));
    (void)P::escAction();
    (void)P::windowCaptureMode();
    (void)P::includeCursor();
    // Whole seconds from 1 to 30 inclusive, whatever the file holds.
    FUZZ_CHECK(P::delayedCaptureSeconds() >= 1 && P::delayedCaptureSeconds() <= 30);
    (void)P::showLogicalPixels();
    (void)P::colorFormat();
    (void)P::contrastUsesAPCA();
    FUZZ_CHECK(P::scrollingMaxHeight() > 0);
    (void)P::reverseScrollDirection();
    (void)P::urlSchemeEnabled();
    FUZZ_CHECK(within(P::lastLineWidth(), 1, 12));
    FUZZ_CHECK(within(P::lastFontSize(), 10, 72));
    FUZZ_CHECK(within(P::lastCounterSize(), 8, 36));
    (void)P::lastLabelText();
    (void)P::lastInkHex();
    (void)P::lastHandDrawn();
    (void)P::hideDesktopIcons();
    (void)P::recordClickHighlight();
    (void)P::recordSystemAudio();
    (void)P::lastDashStyle();
    (void)P::lastStartCap();
    (void)P::lastEndCap();
    (void)P::lastPathStyle();
    (void)P::lastArrowType();
    (void)P::lastConcealType();
    (void)P::lastSpotlightShape();
    // Not clamped, but a stored number is always finite.
    FUZZ_CHECK(std::isfinite(P::lastBlurStrength()));
    (void)P::lastShapeFill();
    (void)P::lastTextStyle();
    (void)P::lastTextBubble();
    (void)P::lastShapeCorrection();
    (void)P::lastRectangleStyle();
    (void)P::previewFrameInEditor();
    const FrameStyle style = P::frameStyle();
    // The getter hands back a style that clamping leaves unchanged, so a caller never needs to
    // clamp it again.
    FUZZ_CHECK(style == style.clamped());
    // Each command identifier is looked up both for its hotkey and for its disabled flag.
    for (const char *command :
         {"region", "window", "fullscreen", "scrolling", "recording", "ocr"}) {
        const QString identifier = QString::fromLatin1(command);
        (void)P::hotkey(identifier);
        (void)P::isHotkeyDisabled(identifier);
    }
    return 0;
}
