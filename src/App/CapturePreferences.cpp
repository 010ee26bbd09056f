/*
 * Defines the CapturePreferences accessors as thin calls into the capturePreferenceKeys table. One
 * macro generates each getter and setter, so their names and types follow the table. The frame
 * style goes through JSON and is clamped in both directions. Each hotkey is a pair of family keys,
 * combination bytes and an off flag, and the four hotkey calls move a command between its three
 * states. The only thing captureSettings does is bundle three getters.
 */
#include "App/CapturePreferences.h"

#include "Foundation/AppSupport.h"
#include "Rendering/FrameStyleJson.h"

#include <QDir>
#include <QStandardPaths>

#include <type_traits>

namespace vintrel {

namespace {

namespace keys = capturePreferenceKeys;

// The keys are inline constexpr, so decltype yields a const type; remove_cvref_t strips that
// before taking Value. For jpegQuality the parameter is double, and for screenshotsFolder it is
// const QString &. A key whose Value differs from the header's declaration fails to compile,
// because the definition no longer matches.
template <typename Key> using ValueOf = typename std::remove_cvref_t<Key>::Value;
// The parameter type the header declares: small values by value, others by reference.
template <typename Key>
using ParameterOf =
    std::conditional_t<std::is_scalar_v<ValueOf<Key>>, ValueOf<Key>, const ValueOf<Key> &>;

} // namespace

// Referenced by the screenshotsFolder key as its fallback. It only builds the path.
QString capturePreferenceKeys::defaultScreenshotsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
        .filePath(QStringLiteral("Screenshots"));
}

std::optional<FrameStyle> capturePreferenceKeys::decodeFrameStyle(const QByteArray &data)
{
    // A failed decode gives nullopt, which the header says reads as FrameStyle(). A decoded style
    // is clamped, so out-of-range stored values load in range while the stored bytes stay as they
    // were.
    const auto style = frameStyleJson::decode(data);
    return style ? std::optional(style.value().clamped()) : std::nullopt;
}

std::optional<QByteArray> capturePreferenceKeys::encodeFrameStyle(const FrameStyle &style)
{
    // Clamped before encoding, so the JSON this writes holds only in-range values.
    const auto bytes = frameStyleJson::encode(style.clamped());
    return bytes ? std::optional(bytes.value()) : std::nullopt;
}

// The getter and setter of a key of the table, named as the table names it.
#define PREFERENCE_ACCESSORS(name, setName)                                                        \
    ValueOf<decltype(keys::name)> CapturePreferences::name()                                       \
    {                                                                                              \
        return keys::name.value();                                                                 \
    }                                                                                              \
    void CapturePreferences::setName(ParameterOf<decltype(keys::name)> value)                      \
    {                                                                                              \
        keys::name.set(value);                                                                     \
    }

// Each line defines two members. For example, jpegQuality expands to a double getter returning
// keys::jpegQuality.value() and setJpegQuality(double) calling set. A key added to the table needs
// a line here and both declarations in the header.
PREFERENCE_ACCESSORS(afterCapture, setAfterCapture)
PREFERENCE_ACCESSORS(recentClickAction, setRecentClickAction)
PREFERENCE_ACCESSORS(autoCopy, setAutoCopy)
PREFERENCE_ACCESSORS(autoSave, setAutoSave)
PREFERENCE_ACCESSORS(saveFormat, setSaveFormat)
PREFERENCE_ACCESSORS(jpegQuality, setJpegQuality)
PREFERENCE_ACCESSORS(applyFrameOnExport, setApplyFrameOnExport)
PREFERENCE_ACCESSORS(screenshotsFolder, setScreenshotsFolder)
PREFERENCE_ACCESSORS(thumbnailUntilUsed, setThumbnailUntilUsed)
PREFERENCE_ACCESSORS(thumbnailTimeout, setThumbnailTimeout)
PREFERENCE_ACCESSORS(escAction, setEscAction)
PREFERENCE_ACCESSORS(windowCaptureMode, setWindowCaptureMode)
PREFERENCE_ACCESSORS(includeCursor, setIncludeCursor)
PREFERENCE_ACCESSORS(delayedCaptureSeconds, setDelayedCaptureSeconds)
PREFERENCE_ACCESSORS(showLogicalPixels, setShowLogicalPixels)
PREFERENCE_ACCESSORS(colorFormat, setColorFormat)
PREFERENCE_ACCESSORS(contrastUsesAPCA, setContrastUsesAPCA)
PREFERENCE_ACCESSORS(scrollingMaxHeight, setScrollingMaxHeight)
PREFERENCE_ACCESSORS(reverseScrollDirection, setReverseScrollDirection)
PREFERENCE_ACCESSORS(urlSchemeEnabled, setUrlSchemeEnabled)
PREFERENCE_ACCESSORS(lastLineWidth, setLastLineWidth)
PREFERENCE_ACCESSORS(lastFontSize, setLastFontSize)
PREFERENCE_ACCESSORS(lastCounterSize, setLastCounterSize)
PREFERENCE_ACCESSORS(lastLabelText, setLastLabelText)
PREFERENCE_ACCESSORS(lastInkHex, setLastInkHex)
PREFERENCE_ACCESSORS(lastHandDrawn, setLastHandDrawn)
PREFERENCE_ACCESSORS(hideDesktopIcons, setHideDesktopIcons)
PREFERENCE_ACCESSORS(recordClickHighlight, setRecordClickHighlight)
PREFERENCE_ACCESSORS(recordSystemAudio, setRecordSystemAudio)
PREFERENCE_ACCESSORS(lastDashStyle, setLastDashStyle)
PREFERENCE_ACCESSORS(lastStartCap, setLastStartCap)
PREFERENCE_ACCESSORS(lastEndCap, setLastEndCap)
PREFERENCE_ACCESSORS(lastPathStyle, setLastPathStyle)
PREFERENCE_ACCESSORS(lastArrowType, setLastArrowType)
PREFERENCE_ACCESSORS(lastConcealType, setLastConcealType)
PREFERENCE_ACCESSORS(lastSpotlightShape, setLastSpotlightShape)
PREFERENCE_ACCESSORS(lastBlurStrength, setLastBlurStrength)
PREFERENCE_ACCESSORS(lastShapeFill, setLastShapeFill)
PREFERENCE_ACCESSORS(lastTextStyle, setLastTextStyle)
PREFERENCE_ACCESSORS(lastTextBubble, setLastTextBubble)
PREFERENCE_ACCESSORS(lastShapeCorrection, setLastShapeCorrection)
PREFERENCE_ACCESSORS(lastRectangleStyle, setLastRectangleStyle)
PREFERENCE_ACCESSORS(previewFrameInEditor, setPreviewFrameInEditor)
PREFERENCE_ACCESSORS(frameStyle, setFrameStyle)

#undef PREFERENCE_ACCESSORS

QString CapturePreferences::backdropImagesDirectory()
{
    // Joins "Backdrop" onto AppSupport::root() afresh on each call.
    return QDir(AppSupport::root()).filePath(QStringLiteral("Backdrop"));
}

std::optional<KeyCombo> CapturePreferences::hotkey(const QString &identifier)
{
    const std::optional<QByteArray> bytes = keys::hotkeyCombination.value(identifier);
    // Bytes that KeyCombo cannot parse also give nullopt. hotkey() returns nullopt both after
    // reset and after disable, so only isHotkeyDisabled tells the default apart from off.
    return bytes ? KeyCombo::fromStoredBytes(*bytes) : std::nullopt;
}

void CapturePreferences::setHotkey(const QString &identifier, std::uint32_t key, std::uint32_t mods)
{
    keys::hotkeyCombination.set(identifier, KeyCombo{key, mods}.storedBytes());
    // Clearing the flag means that setting a combination switches back on a command that
    // disableHotkey had turned off.
    keys::hotkeyOff.set(identifier, false);
}

void CapturePreferences::disableHotkey(const QString &identifier)
{
    // Removing the bytes and setting the flag gives the off state: hotkey() returns nullopt and
    // isHotkeyDisabled() returns true.
    keys::hotkeyCombination.remove(identifier);
    keys::hotkeyOff.set(identifier, true);
}

void CapturePreferences::resetHotkey(const QString &identifier)
{
    // Removing both keys returns the command to its default combination.
    keys::hotkeyCombination.remove(identifier);
    keys::hotkeyOff.remove(identifier);
}

bool CapturePreferences::isHotkeyDisabled(const QString &identifier)
{
    return keys::hotkeyOff.value(identifier);
}

CaptureSettings CapturePreferences::captureSettings()
{
    // Three separate reads, braced in the order CaptureSettings takes them. Swapping the two bools
    // would still compile.
    return {includeCursor(), hideDesktopIcons(), windowCaptureMode()};
}

} // namespace vintrel
