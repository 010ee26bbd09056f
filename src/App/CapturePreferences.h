#pragma once

#include "App/CaptureOptions.h"
#include "App/KeyCombo.h"
#include "Foundation/Preference.h"
#include "Markup/MarkupStyles.h"
#include "Rendering/FrameStyle.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace vintrel {

// The key table of the capture preferences: every key once, with its rule, default and limits.
// CapturePreferences reads and writes through it, and a view follows a key through it:
// `capturePreferenceKeys::autoCopy.follow(this, [this](bool on) { ... })`.
namespace capturePreferenceKeys {

// What the table points at, defined beside CapturePreferences.
// `<Pictures>/Screenshots`, not created.
QString defaultScreenshotsFolder();
// The frame style's JSON, clamped on the way in and out.
std::optional<FrameStyle> decodeFrameStyle(const QByteArray &data);
std::optional<QByteArray> encodeFrameStyle(const FrameStyle &style);
// "tapered" and "outlined" named the shape arrow in earlier releases.
inline constexpr std::array<preference::OlderText<ArrowType>, 2> olderArrowTypes{{
    {"tapered", ArrowType::shape},
    {"outlined", ArrowType::shape},
}};

using preference::Bytes;
using preference::Choice;
using preference::Encoded;
using preference::Flag;
using preference::Folder;
using preference::LenientFlag;
using preference::Number;
using preference::PositiveInteger;
using preference::Text;
using preference::WholeNumber;

inline constexpr Preference<Choice<AfterCaptureAction>> afterCapture{
    "afterCapture", {.fallback = AfterCaptureAction::thumbnail}};
inline constexpr Preference<Choice<AfterCaptureAction>> recentClickAction{
    "recentClickAction", {.fallback = AfterCaptureAction::editor}}; // reopening from the history
inline constexpr Preference<Flag> autoCopy{"autoCopy", {.fallback = true}};
inline constexpr Preference<LenientFlag> autoSave{"autoSave", {}};
inline constexpr Preference<Choice<SaveFormat>> saveFormat{"saveFormat",
                                                           {.fallback = SaveFormat::png}};
inline constexpr Preference<Number> jpegQuality{"jpegQuality",
                                                {.fallback = 0.9, .low = 0.3, .high = 1.0}};
inline constexpr Preference<Flag> applyFrameOnExport{"applyFrameOnExport", {.fallback = true}};
inline constexpr Preference<Folder> screenshotsFolder{"screenshotsFolder",
                                                      {.fallback = &defaultScreenshotsFolder}};
inline constexpr Preference<LenientFlag> thumbnailUntilUsed{"thumbnailUntilUsed", {}};
// Seconds.
inline constexpr Preference<Number> thumbnailTimeout{"thumbnailTimeout",
                                                     {.fallback = 6, .low = 0, .high = 60}};
inline constexpr Preference<Choice<EscAction>> escAction{"escAction",
                                                         {.fallback = EscAction::close}};
inline constexpr Preference<Choice<WindowCaptureMode>> windowCaptureMode{
    "windowCaptureMode", {.fallback = WindowCaptureMode::shadowTransparent}};
inline constexpr Preference<LenientFlag> includeCursor{"includeCursor", {}};
// Seconds.
inline constexpr Preference<WholeNumber> delayedCaptureSeconds{
    "delayedCaptureSeconds", {.fallback = 3, .low = 1, .high = 30, .clampOnWrite = true}};
inline constexpr Preference<Flag> showLogicalPixels{"showLogicalPixels", {.fallback = true}};
inline constexpr Preference<Choice<ColorFormat>> colorFormat{"colorFormat",
                                                             {.fallback = ColorFormat::hex}};
inline constexpr Preference<LenientFlag> contrastUsesAPCA{"contrastUsesAPCA", {}};
// Pixels.
inline constexpr Preference<PositiveInteger> scrollingMaxHeight{"scrollingMaxHeight",
                                                                {.fallback = 20000}};
inline constexpr Preference<LenientFlag> reverseScrollDirection{"reverseScrollDirection", {}};
inline constexpr Preference<Flag> urlSchemeEnabled{"urlSchemeEnabled", {.fallback = true}};

// The editor's remembered tool styles.
inline constexpr Preference<Number> lastLineWidth{"lastLineWidth",
                                                  {.fallback = 4, .low = 1, .high = 12}};
inline constexpr Preference<Number> lastFontSize{"lastFontSize",
                                                 {.fallback = 18, .low = 10, .high = 72}};
inline constexpr Preference<Number> lastCounterSize{"lastCounterSize",
                                                    {.fallback = 14, .low = 8, .high = 36}};
inline constexpr Preference<Text> lastLabelText{"lastLabelText", {.fallback = "Text"}};
inline constexpr Preference<Text> lastInkHex{"lastInkHex", {.fallback = "#FE0000"}};
inline constexpr Preference<LenientFlag> lastHandDrawn{"lastHandDrawn", {.fallback = true}};
inline constexpr Preference<LenientFlag> hideDesktopIcons{"hideDesktopIcons", {}};
inline constexpr Preference<Flag> recordClickHighlight{"recordClickHighlight", {.fallback = true}};
inline constexpr Preference<LenientFlag> recordSystemAudio{"recordSystemAudio", {}};
inline constexpr Preference<Choice<LineDashStyle>> lastDashStyle{
    "lastDashStyle", {.fallback = LineDashStyle::solid}};
inline constexpr Preference<Choice<ArrowCap>> lastStartCap{"lastStartCap",
                                                           {.fallback = ArrowCap::none}};
inline constexpr Preference<Choice<ArrowCap>> lastEndCap{"lastEndCap",
                                                         {.fallback = ArrowCap::chevron}};
inline constexpr Preference<Choice<ArrowPathStyle>> lastPathStyle{
    "lastPathStyle", {.fallback = ArrowPathStyle::straight}};
inline constexpr Preference<Choice<ArrowType>> lastArrowType{
    "lastArrowType", {.fallback = ArrowType::shape, .olderTexts = olderArrowTypes}};
inline constexpr Preference<Choice<ConcealType>> lastConcealType{"lastConcealType",
                                                                 {.fallback = ConcealType::blur}};
inline constexpr Preference<Choice<SpotlightShape>> lastSpotlightShape{
    "lastSpotlightShape", {.fallback = SpotlightShape::rounded}};
// Not clamped.
inline constexpr Preference<Number> lastBlurStrength{"lastBlurStrength", {.fallback = 0.55}};
inline constexpr Preference<Choice<ShapeFill>> lastShapeFill{"lastShapeFill",
                                                             {.fallback = ShapeFill::transparent}};
inline constexpr Preference<Choice<MarkupTextStyle>> lastTextStyle{
    "lastTextStyle", {.fallback = MarkupTextStyle::sans}};
inline constexpr Preference<Flag> lastTextBubble{"lastTextBubble", {.fallback = true}};
inline constexpr Preference<LenientFlag> lastShapeCorrection{"lastShapeCorrection", {}};
inline constexpr Preference<Choice<RectangleStyle>> lastRectangleStyle{
    "lastRectangleStyle", {.fallback = RectangleStyle::rounded}};
inline constexpr Preference<Flag> previewFrameInEditor{"previewFrameInEditor", {.fallback = false}};

// The backdrop frame of new captures: the JSON of a FrameStyle, clamped on read and on write.
// Data that does not decode reads as FrameStyle() and stays until the next write.
inline constexpr Preference<Encoded<FrameStyle>> frameStyle{
    "pelto.frameStyle.v2", {.decode = &decodeFrameStyle, .encode = &encodeFrameStyle}};

// Global hotkeys by command identifier ("region", "window", …): the eight bytes of a
// combination of the user's own (KeyCombo::storedBytes), and the flag that switches the
// command's combination off.
inline constexpr PreferenceFamily<Bytes> hotkeyCombination{"hotkey_", {}};
inline constexpr PreferenceFamily<LenientFlag> hotkeyOff{"hotkeyOff_", {}};

} // namespace capturePreferenceKeys

// Typed access to the preferences of capturing, exporting, the editor's remembered styles and
// recording, over PreferenceStore::shared(), through the key table above. Every getter reads
// the store afresh and never fails: a missing value, a value of the wrong type or an unknown
// enumeration text reads as the default, and numbers are clamped to their range on read (the
// stored value stays as it is). Setters store unclamped unless the table says otherwise.
// Nothing is cached; PreferenceStore::changed announces each change. Safe from any thread.
class CapturePreferences {
public:
    CapturePreferences() = delete;

    // One getter and setter per key of the table, named as the table names it.

    static AfterCaptureAction afterCapture();
    static void setAfterCapture(AfterCaptureAction value);
    static AfterCaptureAction recentClickAction();
    static void setRecentClickAction(AfterCaptureAction value);
    static bool autoCopy();
    static void setAutoCopy(bool value);
    static bool autoSave();
    static void setAutoSave(bool value);
    static SaveFormat saveFormat();
    static void setSaveFormat(SaveFormat value);
    static double jpegQuality();
    static void setJpegQuality(double value);
    static bool applyFrameOnExport();
    static void setApplyFrameOnExport(bool value);
    // A stored non-empty path as it stands, else `<Pictures>/Screenshots`. Never created here.
    static QString screenshotsFolder();
    static void setScreenshotsFolder(const QString &path);
    static bool thumbnailUntilUsed();
    static void setThumbnailUntilUsed(bool value);
    static double thumbnailTimeout();
    static void setThumbnailTimeout(double value);
    static EscAction escAction();
    static void setEscAction(EscAction value);
    static WindowCaptureMode windowCaptureMode();
    static void setWindowCaptureMode(WindowCaptureMode value);
    static bool includeCursor();
    static void setIncludeCursor(bool value);
    static std::int64_t delayedCaptureSeconds();
    static void setDelayedCaptureSeconds(std::int64_t value);
    static bool showLogicalPixels();
    static void setShowLogicalPixels(bool value);
    static ColorFormat colorFormat();
    static void setColorFormat(ColorFormat value);
    static bool contrastUsesAPCA();
    static void setContrastUsesAPCA(bool value);
    static std::int64_t scrollingMaxHeight();
    static void setScrollingMaxHeight(std::int64_t value);
    static bool reverseScrollDirection();
    static void setReverseScrollDirection(bool value);
    static bool urlSchemeEnabled();
    static void setUrlSchemeEnabled(bool value);

    // The editor's remembered tool styles.
    static double lastLineWidth();
    static void setLastLineWidth(double value);
    static double lastFontSize();
    static void setLastFontSize(double value);
    static double lastCounterSize();
    static void setLastCounterSize(double value);
    static QString lastLabelText();
    static void setLastLabelText(const QString &value);
    static QString lastInkHex();
    static void setLastInkHex(const QString &value);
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
    static ArrowType lastArrowType();
    static void setLastArrowType(ArrowType value);
    static ConcealType lastConcealType();
    static void setLastConcealType(ConcealType value);
    static SpotlightShape lastSpotlightShape();
    static void setLastSpotlightShape(SpotlightShape value);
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
