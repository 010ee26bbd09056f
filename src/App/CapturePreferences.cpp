#include "App/CapturePreferences.h"

#include "Foundation/AppSupport.h"
#include "Foundation/PreferenceStore.h"
#include "Rendering/FrameStyleJson.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

const QString kFrameStyleKey = QStringLiteral("pelto.frameStyle.v2");

PreferenceStore &store()
{
    return PreferenceStore::shared();
}

// Rule 1: the raw text of a case; anything else reads as the default.
template <typename E> E readChoice(const QString &key, E fallback)
{
    return enumFromRaw<E>(store().string(key).value_or(QString())).value_or(fallback);
}

template <typename E> void writeChoice(const QString &key, E value)
{
    store().setString(key, rawText(value));
}

// Rule 2: false when missing.
bool readFlag(const QString &key)
{
    return store().boolValue(key);
}

// Rule 3: only a Boolean counts (a number 0 or 1 too); anything else reads as the default.
bool readFlag(const QString &key, bool fallback)
{
    const QVariant value = store().object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double: {
        const double number = value.toDouble();
        return number == 0 || number == 1 ? number == 1 : fallback;
    }
    default:
        return fallback;
    }
}

void writeFlag(const QString &key, bool value)
{
    store().setBool(key, value);
}

// A stored number that is exactly a double; Booleans and texts are not numbers.
std::optional<double> storedNumber(const QString &key)
{
    const QVariant value = store().object(key);
    if (value.typeId() == QMetaType::Double)
        return value.toDouble();
    if (value.typeId() == QMetaType::LongLong) {
        const qint64 whole = value.toLongLong();
        const double number = double(whole);
        // 2^63 itself is out of range for the integer, so test the bound before converting.
        if (number < 9223372036854775808.0 && qint64(number) == whole)
            return number;
    }
    return std::nullopt;
}

// Rule 4: a number, else the default; then clamped (raised to the floor first).
double readNumber(const QString &key, double fallback, double low, double high)
{
    return std::min(high, std::max(low, storedNumber(key).value_or(fallback)));
}

double readNumber(const QString &key, double fallback)
{
    return storedNumber(key).value_or(fallback);
}

void writeNumber(const QString &key, double value)
{
    store().setDouble(key, value);
}

// Rule 5: as rule 4, but a fractional number counts as missing.
std::int64_t readWholeNumber(const QString &key, std::int64_t fallback, std::int64_t low,
                             std::int64_t high)
{
    const QVariant value = store().object(key);
    std::int64_t number = fallback;
    if (value.typeId() == QMetaType::LongLong) {
        number = value.toLongLong();
    } else if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18)
            number = std::int64_t(d);
    }
    return std::clamp(number, low, high);
}

// Rule 6: the integer accessor's value; 0 or less reads as the default.
std::int64_t readPositiveInteger(const QString &key, std::int64_t fallback)
{
    const qint64 value = store().integerValue(key);
    return value > 0 ? value : fallback;
}

void writeInteger(const QString &key, std::int64_t value)
{
    store().setInteger(key, value);
}

// Rule 7: a stored text as it stands, the empty one included.
QString readText(const QString &key, const QString &fallback)
{
    return store().string(key).value_or(fallback);
}

void writeText(const QString &key, const QString &value)
{
    store().setString(key, value);
}

QString hotkeyKey(const QString &identifier)
{
    return QStringLiteral("hotkey_") + identifier;
}

QString hotkeyOffKey(const QString &identifier)
{
    return QStringLiteral("hotkeyOff_") + identifier;
}

} // namespace

AfterCaptureAction CapturePreferences::afterCapture()
{
    return readChoice(QStringLiteral("afterCapture"), AfterCaptureAction::thumbnail);
}

void CapturePreferences::setAfterCapture(AfterCaptureAction value)
{
    writeChoice(QStringLiteral("afterCapture"), value);
}

AfterCaptureAction CapturePreferences::recentClickAction()
{
    return readChoice(QStringLiteral("recentClickAction"), AfterCaptureAction::editor);
}

void CapturePreferences::setRecentClickAction(AfterCaptureAction value)
{
    writeChoice(QStringLiteral("recentClickAction"), value);
}

bool CapturePreferences::autoCopy()
{
    return readFlag(QStringLiteral("autoCopy"), true);
}

void CapturePreferences::setAutoCopy(bool value)
{
    writeFlag(QStringLiteral("autoCopy"), value);
}

bool CapturePreferences::autoSave()
{
    return readFlag(QStringLiteral("autoSave"));
}

void CapturePreferences::setAutoSave(bool value)
{
    writeFlag(QStringLiteral("autoSave"), value);
}

SaveFormat CapturePreferences::saveFormat()
{
    return readChoice(QStringLiteral("saveFormat"), SaveFormat::png);
}

void CapturePreferences::setSaveFormat(SaveFormat value)
{
    writeChoice(QStringLiteral("saveFormat"), value);
}

double CapturePreferences::jpegQuality()
{
    return readNumber(QStringLiteral("jpegQuality"), 0.9, 0.3, 1.0);
}

void CapturePreferences::setJpegQuality(double value)
{
    writeNumber(QStringLiteral("jpegQuality"), value);
}

bool CapturePreferences::applyFrameOnExport()
{
    return readFlag(QStringLiteral("applyFrameOnExport"), true);
}

void CapturePreferences::setApplyFrameOnExport(bool value)
{
    writeFlag(QStringLiteral("applyFrameOnExport"), value);
}

QString CapturePreferences::screenshotsFolder()
{
    const QString stored = readText(QStringLiteral("screenshotsFolder"), QString());
    if (!stored.isEmpty())
        return stored;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
        .filePath(QStringLiteral("Screenshots"));
}

void CapturePreferences::setScreenshotsFolder(const QString &path)
{
    writeText(QStringLiteral("screenshotsFolder"), path);
}

bool CapturePreferences::thumbnailUntilUsed()
{
    return readFlag(QStringLiteral("thumbnailUntilUsed"));
}

void CapturePreferences::setThumbnailUntilUsed(bool value)
{
    writeFlag(QStringLiteral("thumbnailUntilUsed"), value);
}

double CapturePreferences::thumbnailTimeout()
{
    return readNumber(QStringLiteral("thumbnailTimeout"), 6, 0, 60);
}

void CapturePreferences::setThumbnailTimeout(double value)
{
    writeNumber(QStringLiteral("thumbnailTimeout"), value);
}

EscAction CapturePreferences::escAction()
{
    return readChoice(QStringLiteral("escAction"), EscAction::close);
}

void CapturePreferences::setEscAction(EscAction value)
{
    writeChoice(QStringLiteral("escAction"), value);
}

WindowCaptureMode CapturePreferences::windowCaptureMode()
{
    return readChoice(QStringLiteral("windowCaptureMode"), WindowCaptureMode::shadowTransparent);
}

void CapturePreferences::setWindowCaptureMode(WindowCaptureMode value)
{
    writeChoice(QStringLiteral("windowCaptureMode"), value);
}

bool CapturePreferences::includeCursor()
{
    return readFlag(QStringLiteral("includeCursor"));
}

void CapturePreferences::setIncludeCursor(bool value)
{
    writeFlag(QStringLiteral("includeCursor"), value);
}

std::int64_t CapturePreferences::delayedCaptureSeconds()
{
    return readWholeNumber(QStringLiteral("delayedCaptureSeconds"), 3, 1, 30);
}

void CapturePreferences::setDelayedCaptureSeconds(std::int64_t value)
{
    writeInteger(QStringLiteral("delayedCaptureSeconds"), std::clamp<std::int64_t>(value, 1, 30));
}

bool CapturePreferences::showLogicalPixels()
{
    return readFlag(QStringLiteral("showLogicalPixels"), true);
}

void CapturePreferences::setShowLogicalPixels(bool value)
{
    writeFlag(QStringLiteral("showLogicalPixels"), value);
}

ColorFormat CapturePreferences::colorFormat()
{
    return readChoice(QStringLiteral("colorFormat"), ColorFormat::hex);
}

void CapturePreferences::setColorFormat(ColorFormat value)
{
    writeChoice(QStringLiteral("colorFormat"), value);
}

bool CapturePreferences::contrastUsesAPCA()
{
    return readFlag(QStringLiteral("contrastUsesAPCA"));
}

void CapturePreferences::setContrastUsesAPCA(bool value)
{
    writeFlag(QStringLiteral("contrastUsesAPCA"), value);
}

std::int64_t CapturePreferences::scrollingMaxHeight()
{
    return readPositiveInteger(QStringLiteral("scrollingMaxHeight"), 20000);
}

void CapturePreferences::setScrollingMaxHeight(std::int64_t value)
{
    writeInteger(QStringLiteral("scrollingMaxHeight"), value);
}

bool CapturePreferences::reverseScrollDirection()
{
    return readFlag(QStringLiteral("reverseScrollDirection"));
}

void CapturePreferences::setReverseScrollDirection(bool value)
{
    writeFlag(QStringLiteral("reverseScrollDirection"), value);
}

bool CapturePreferences::urlSchemeEnabled()
{
    return readFlag(QStringLiteral("urlSchemeEnabled"), true);
}

void CapturePreferences::setUrlSchemeEnabled(bool value)
{
    writeFlag(QStringLiteral("urlSchemeEnabled"), value);
}

double CapturePreferences::lastLineWidth()
{
    return readNumber(QStringLiteral("lastLineWidth"), 4, 1, 12);
}

void CapturePreferences::setLastLineWidth(double value)
{
    writeNumber(QStringLiteral("lastLineWidth"), value);
}

double CapturePreferences::lastFontSize()
{
    return readNumber(QStringLiteral("lastFontSize"), 18, 10, 72);
}

void CapturePreferences::setLastFontSize(double value)
{
    writeNumber(QStringLiteral("lastFontSize"), value);
}

double CapturePreferences::lastCounterSize()
{
    return readNumber(QStringLiteral("lastCounterSize"), 14, 8, 36);
}

void CapturePreferences::setLastCounterSize(double value)
{
    writeNumber(QStringLiteral("lastCounterSize"), value);
}

QString CapturePreferences::lastLabelText()
{
    return readText(QStringLiteral("lastLabelText"), QStringLiteral("Text"));
}

void CapturePreferences::setLastLabelText(const QString &value)
{
    writeText(QStringLiteral("lastLabelText"), value);
}

QString CapturePreferences::lastInkHex()
{
    return readText(QStringLiteral("lastInkHex"), QStringLiteral("#FE0000"));
}

void CapturePreferences::setLastInkHex(const QString &value)
{
    writeText(QStringLiteral("lastInkHex"), value);
}

bool CapturePreferences::lastHandDrawn()
{
    const QString key = QStringLiteral("lastHandDrawn");
    return store().contains(key) ? store().boolValue(key) : true;
}

void CapturePreferences::setLastHandDrawn(bool value)
{
    writeFlag(QStringLiteral("lastHandDrawn"), value);
}

bool CapturePreferences::hideDesktopIcons()
{
    return readFlag(QStringLiteral("hideDesktopIcons"));
}

void CapturePreferences::setHideDesktopIcons(bool value)
{
    writeFlag(QStringLiteral("hideDesktopIcons"), value);
}

bool CapturePreferences::recordClickHighlight()
{
    return readFlag(QStringLiteral("recordClickHighlight"), true);
}

void CapturePreferences::setRecordClickHighlight(bool value)
{
    writeFlag(QStringLiteral("recordClickHighlight"), value);
}

bool CapturePreferences::recordSystemAudio()
{
    return readFlag(QStringLiteral("recordSystemAudio"));
}

void CapturePreferences::setRecordSystemAudio(bool value)
{
    writeFlag(QStringLiteral("recordSystemAudio"), value);
}

LineDashStyle CapturePreferences::lastDashStyle()
{
    return readChoice(QStringLiteral("lastDashStyle"), LineDashStyle::solid);
}

void CapturePreferences::setLastDashStyle(LineDashStyle value)
{
    writeChoice(QStringLiteral("lastDashStyle"), value);
}

ArrowCap CapturePreferences::lastStartCap()
{
    return readChoice(QStringLiteral("lastStartCap"), ArrowCap::none);
}

void CapturePreferences::setLastStartCap(ArrowCap value)
{
    writeChoice(QStringLiteral("lastStartCap"), value);
}

ArrowCap CapturePreferences::lastEndCap()
{
    return readChoice(QStringLiteral("lastEndCap"), ArrowCap::chevron);
}

void CapturePreferences::setLastEndCap(ArrowCap value)
{
    writeChoice(QStringLiteral("lastEndCap"), value);
}

ArrowPathStyle CapturePreferences::lastPathStyle()
{
    return readChoice(QStringLiteral("lastPathStyle"), ArrowPathStyle::straight);
}

void CapturePreferences::setLastPathStyle(ArrowPathStyle value)
{
    writeChoice(QStringLiteral("lastPathStyle"), value);
}

ArrowType CapturePreferences::lastArrowType()
{
    // "tapered" and "outlined" were the names of the shape arrow in earlier releases.
    const QString text = store().string(QStringLiteral("lastArrowType")).value_or(QString());
    if (text == u"tapered" || text == u"outlined")
        return ArrowType::shape;
    return enumFromRaw<ArrowType>(text).value_or(ArrowType::shape);
}

void CapturePreferences::setLastArrowType(ArrowType value)
{
    writeChoice(QStringLiteral("lastArrowType"), value);
}

ConcealType CapturePreferences::lastConcealType()
{
    return readChoice(QStringLiteral("lastConcealType"), ConcealType::blur);
}

void CapturePreferences::setLastConcealType(ConcealType value)
{
    writeChoice(QStringLiteral("lastConcealType"), value);
}

SpotlightShape CapturePreferences::lastSpotlightShape()
{
    return readChoice(QStringLiteral("lastSpotlightShape"), SpotlightShape::rounded);
}

void CapturePreferences::setLastSpotlightShape(SpotlightShape value)
{
    writeChoice(QStringLiteral("lastSpotlightShape"), value);
}

double CapturePreferences::lastBlurStrength()
{
    return readNumber(QStringLiteral("lastBlurStrength"), 0.55);
}

void CapturePreferences::setLastBlurStrength(double value)
{
    writeNumber(QStringLiteral("lastBlurStrength"), value);
}

ShapeFill CapturePreferences::lastShapeFill()
{
    return readChoice(QStringLiteral("lastShapeFill"), ShapeFill::transparent);
}

void CapturePreferences::setLastShapeFill(ShapeFill value)
{
    writeChoice(QStringLiteral("lastShapeFill"), value);
}

MarkupTextStyle CapturePreferences::lastTextStyle()
{
    return readChoice(QStringLiteral("lastTextStyle"), MarkupTextStyle::sans);
}

void CapturePreferences::setLastTextStyle(MarkupTextStyle value)
{
    writeChoice(QStringLiteral("lastTextStyle"), value);
}

bool CapturePreferences::lastTextBubble()
{
    return readFlag(QStringLiteral("lastTextBubble"), true);
}

void CapturePreferences::setLastTextBubble(bool value)
{
    writeFlag(QStringLiteral("lastTextBubble"), value);
}

bool CapturePreferences::lastShapeCorrection()
{
    return readFlag(QStringLiteral("lastShapeCorrection"));
}

void CapturePreferences::setLastShapeCorrection(bool value)
{
    writeFlag(QStringLiteral("lastShapeCorrection"), value);
}

RectangleStyle CapturePreferences::lastRectangleStyle()
{
    return readChoice(QStringLiteral("lastRectangleStyle"), RectangleStyle::rounded);
}

void CapturePreferences::setLastRectangleStyle(RectangleStyle value)
{
    writeChoice(QStringLiteral("lastRectangleStyle"), value);
}

bool CapturePreferences::previewFrameInEditor()
{
    return readFlag(QStringLiteral("previewFrameInEditor"), false);
}

void CapturePreferences::setPreviewFrameInEditor(bool value)
{
    writeFlag(QStringLiteral("previewFrameInEditor"), value);
}

FrameStyle CapturePreferences::frameStyle()
{
    const std::optional<QByteArray> bytes = store().data(kFrameStyleKey);
    if (!bytes)
        return FrameStyle();
    const auto style = FrameStyleJson::decode(*bytes);
    return style ? style.value().clamped() : FrameStyle();
}

void CapturePreferences::setFrameStyle(const FrameStyle &style)
{
    const auto bytes = FrameStyleJson::encode(style.clamped());
    if (bytes)
        store().setData(kFrameStyleKey, bytes.value());
}

QString CapturePreferences::backdropImagesDirectory()
{
    return QDir(AppSupport::root()).filePath(QStringLiteral("Backdrop"));
}

std::optional<KeyCombo> CapturePreferences::hotkey(const QString &identifier)
{
    const std::optional<QByteArray> bytes = store().data(hotkeyKey(identifier));
    return bytes ? KeyCombo::fromStoredBytes(*bytes) : std::nullopt;
}

void CapturePreferences::setHotkey(const QString &identifier, std::uint32_t key, std::uint32_t mods)
{
    store().setData(hotkeyKey(identifier), KeyCombo{key, mods}.storedBytes());
    store().setBool(hotkeyOffKey(identifier), false);
}

void CapturePreferences::disableHotkey(const QString &identifier)
{
    store().remove(hotkeyKey(identifier));
    store().setBool(hotkeyOffKey(identifier), true);
}

void CapturePreferences::resetHotkey(const QString &identifier)
{
    store().remove(hotkeyKey(identifier));
    store().remove(hotkeyOffKey(identifier));
}

bool CapturePreferences::isHotkeyDisabled(const QString &identifier)
{
    return store().boolValue(hotkeyOffKey(identifier));
}

CaptureSettings CapturePreferences::captureSettings()
{
    return {includeCursor(), hideDesktopIcons(), windowCaptureMode()};
}

} // namespace vintrel
