#pragma once

#include "App/CaptureOptions.h"
#include "App/KeyCombo.h"
#include "Markup/MarkupStyles.h"
#include "Rendering/FrameStyle.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vintrel {

// Typed access to the preferences of capturing, exporting, the editor's remembered styles and
// recording, over PreferenceStore::shared(). Every getter reads the store afresh and never
// fails: a missing value, a value of the wrong type or an unknown enumeration text reads as the
// default, and numbers are clamped to their range on read (the stored value stays as it is).
// Setters store unclamped unless noted. Nothing is cached or announced. Safe from any thread.
class CapturePreferences {
public:
    CapturePreferences() = delete;

    static AfterCaptureAction afterCapture();
    static void setAfterCapture(AfterCaptureAction value);
    // What reopening a capture from the history opens.
    static AfterCaptureAction recentClickAction();
    static void setRecentClickAction(AfterCaptureAction value);
    static bool autoCopy();
    static void setAutoCopy(bool value);
    static bool autoSave();
    static void setAutoSave(bool value);
    static SaveFormat saveFormat();
    static void setSaveFormat(SaveFormat value);
    // 0.3 … 1.0.
    static double jpegQuality();
    static void setJpegQuality(double value);
    static bool applyFrameOnExport();
    static void setApplyFrameOnExport(bool value);
    // A stored non-empty path as it stands, else `<Pictures>/Screenshots`. Never created here.
    static QString screenshotsFolder();
    static void setScreenshotsFolder(const QString &path);
    static bool thumbnailUntilUsed();
    static void setThumbnailUntilUsed(bool value);
    // Seconds, 0 … 60.
    static double thumbnailTimeout();
    static void setThumbnailTimeout(double value);
    static EscAction escAction();
    static void setEscAction(EscAction value);
    static WindowCaptureMode windowCaptureMode();
    static void setWindowCaptureMode(WindowCaptureMode value);
    static bool includeCursor();
    static void setIncludeCursor(bool value);
    // Seconds, 1 … 30 on read and on write; a fractional stored number reads as the default.
    static std::int64_t delayedCaptureSeconds();
    static void setDelayedCaptureSeconds(std::int64_t value);
    static bool showLogicalPixels();
    static void setShowLogicalPixels(bool value);
    static ColorFormat colorFormat();
    static void setColorFormat(ColorFormat value);
    static bool contrastUsesAPCA();
    static void setContrastUsesAPCA(bool value);
    // Pixels; a stored value of 0 or less reads as 20000.
    static std::int64_t scrollingMaxHeight();
    static void setScrollingMaxHeight(std::int64_t value);
    static bool reverseScrollDirection();
    static void setReverseScrollDirection(bool value);
    static bool urlSchemeEnabled();
    static void setUrlSchemeEnabled(bool value);

    // The editor's remembered tool styles.
    static double lastLineWidth(); // 1 … 12
    static void setLastLineWidth(double value);
    static double lastFontSize(); // 10 … 72
    static void setLastFontSize(double value);
    static double lastCounterSize(); // 8 … 36
    static void setLastCounterSize(double value);
    // A stored empty text reads as empty.
    static QString lastLabelText();
    static void setLastLabelText(const QString &value);
    static QString lastInkHex();
    static void setLastInkHex(const QString &value);
    // True while nothing is stored.
    static bool lastHandDrawn();
    static void setLastHandDrawn(bool value);
    static bool hideDesktopIcons();
    static void setHideDesktopIcons(bool value);
    static bool recordClickHighlight();
    static void setRecordClickHighlight(bool value);
    static bool recordSystemAudio();
    static void setRecordSystemAudio(bool value);
    static LineDashStyle lastDashStyle();
    static void setLastDashStyle(LineDashStyle value);
    static ArrowCap lastStartCap();
    static void setLastStartCap(ArrowCap value);
    static ArrowCap lastEndCap();
    static void setLastEndCap(ArrowCap value);
    static ArrowPathStyle lastPathStyle();
    static void setLastPathStyle(ArrowPathStyle value);
    // Reads the older texts "tapered" and "outlined" as shape.
    static ArrowType lastArrowType();
    static void setLastArrowType(ArrowType value);
    static ConcealType lastConcealType();
    static void setLastConcealType(ConcealType value);
    static SpotlightShape lastSpotlightShape();
    static void setLastSpotlightShape(SpotlightShape value);
    // Not clamped.
    static double lastBlurStrength();
    static void setLastBlurStrength(double value);
    static ShapeFill lastShapeFill();
    static void setLastShapeFill(ShapeFill value);
    static MarkupTextStyle lastTextStyle();
    static void setLastTextStyle(MarkupTextStyle value);
    static bool lastTextBubble();
    static void setLastTextBubble(bool value);
    static bool lastShapeCorrection();
    static void setLastShapeCorrection(bool value);
    static RectangleStyle lastRectangleStyle();
    static void setLastRectangleStyle(RectangleStyle value);
    static bool previewFrameInEditor();
    static void setPreviewFrameInEditor(bool value);

    // The backdrop frame of new captures, clamped on read and on write. Stored data that does
    // not decode reads as FrameStyle() and stays until the next write.
    static FrameStyle frameStyle();
    static void setFrameStyle(const FrameStyle &style);

    // `<application data>/Backdrop`, the folder of custom backdrop images. Not created here.
    static QString backdropImagesDirectory();

    // Global hotkey combinations by command identifier ("region", "window", …). A command has
    // its default combination while neither key is stored, one of the user's own while eight
    // bytes are stored, and none while it is switched off.
    static std::optional<KeyCombo> hotkey(const QString &identifier);
    static void setHotkey(const QString &identifier, std::uint32_t key, std::uint32_t mods);
    static void disableHotkey(const QString &identifier);
    static void resetHotkey(const QString &identifier);
    static bool isHotkeyDisabled(const QString &identifier);

    // The pointer, desktop-icon and window-shadow choices of one capture, each read once.
    static CaptureSettings captureSettings();
};

} // namespace vintrel
