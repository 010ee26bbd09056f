/*
 * Checks the capture preference accessors against a temporary preference store. It covers the raw
 * values, labels and formats of the option enumerations, the eight-byte key-combination form, and
 * the defaults an empty store yields. It then checks how reads clamp, round or reject stored
 * values of the wrong type or range, while writes store the given or clamped value. The fixture
 * makes a PreferenceStore in a fresh temporary folder, so the static CapturePreferences calls read
 * and write that store and each test can plant or inspect raw entries through store(). Change
 * notifications are followed through the key table and the store's changed signal.
 */
#include "App/CapturePreferences.h"

#include "Foundation/AppSupport.h"
#include "Foundation/PreferenceStore.h"
#include "Rendering/FrameStyleJson.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// Each test gets a new temporary folder and store file, so entries written in one test do not
// carry into the next.
class CapturePreferencesTest : public ::testing::Test {
protected:
    PreferenceStore &store() { return *m_store; }

    // Declared before m_store because members initialise in declaration order, so the folder
    // exists when the store's path is built from it.
    QTemporaryDir m_dir;
    // The store that the static preference calls in each test read and write.
    vintrel::testing::ScopedShared<PreferenceStore> m_store{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
};

// The frame style is kept under this key as byte data, and the tests read and plant entries there
// directly.
const QString kFrameStyleKey = QStringLiteral("pelto.frameStyle.v2");

} // namespace

TEST(CaptureOptions, RawValuesLabelsAndFormats)
{
    // Raw values match case-sensitively, so "editor" parses but "Editor" does not.
    EXPECT_EQ(enumFromRaw<AfterCaptureAction>("editor"), AfterCaptureAction::editor);
    EXPECT_FALSE(enumFromRaw<AfterCaptureAction>("Editor").has_value());
    EXPECT_EQ(enumLabel(EscAction::copyAndSave), "Copy and save");
    EXPECT_EQ(rawValue(WindowCaptureMode::shadowTransparent), "shadowTransparent");
    EXPECT_EQ(enumLabel(WindowCaptureMode::shadowSolid), "Shadow on solid");
    EXPECT_EQ(enumLabel(ColorFormat::hexNoHash), "Hex (no #)");
    // "jpg" is the JPEG file extension, not a raw SaveFormat value, so it parses to nothing.
    EXPECT_FALSE(enumFromRaw<SaveFormat>("jpg").has_value());

    struct Case {
        SaveFormat format;
        const char *raw, *label, *extension, *mime;
        bool lossy;
    };
    // JPEG's raw value and extension differ ("jpeg" against "jpg"), and of these formats only JPEG
    // and HEIC are lossy.
    const Case cases[] = {
        {SaveFormat::png, "png", "PNG", "png", "image/png", false},
        {SaveFormat::jpeg, "jpeg", "JPEG", "jpg", "image/jpeg", true},
        {SaveFormat::heic, "heic", "HEIC", "heic", "image/heic", true},
        {SaveFormat::tiff, "tiff", "TIFF", "tiff", "image/tiff", false},
    };
    // Fails if a format is added without a row here, so the loop covers every case.
    ASSERT_EQ(allCases<SaveFormat>().size(), std::size(cases));
    for (const Case &c : cases) {
        EXPECT_EQ(rawValue(c.format), c.raw);
        EXPECT_EQ(enumLabel(c.format), c.label);
        EXPECT_EQ(fileExtension(c.format), c.extension);
        EXPECT_EQ(contentType(c.format), c.mime);
        EXPECT_EQ(isLossy(c.format), c.lossy);
    }
}

TEST(KeyCombo, EightByteLittleEndianForm)
{
    const KeyCombo combo{0x15, 0x0B00};
    // The expected eight bytes fix the stored layout, and decoding them must give back the same
    // combo.
    EXPECT_EQ(combo.storedBytes(), QByteArray("\x00\x0b\x00\x00\x15\x00\x00\x00", 8));
    EXPECT_EQ(KeyCombo::fromStoredBytes(combo.storedBytes()), combo);
    // Values with the top bit set round-trip unchanged, so no sign or width is lost.
    const KeyCombo high{0xFFFFFFFFu, 0x80000001u};
    EXPECT_EQ(KeyCombo::fromStoredBytes(high.storedBytes()), high);
    // Seven and nine bytes both give no combo, so only the exact length decodes.
    EXPECT_FALSE(KeyCombo::fromStoredBytes(QByteArray(7, '\0')).has_value());
    EXPECT_FALSE(KeyCombo::fromStoredBytes(QByteArray(9, '\0')).has_value());
}

TEST_F(CapturePreferencesTest, EmptyStoreReadsTheDefaults)
{
    // Unsets the pictures variable so the expected folder does not depend on it; both sides come
    // from the same Qt call.
    ScopedEnvironment pictures("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(CapturePreferences::afterCapture(), AfterCaptureAction::thumbnail);
    EXPECT_EQ(CapturePreferences::recentClickAction(), AfterCaptureAction::editor);
    EXPECT_TRUE(CapturePreferences::autoCopy());
    EXPECT_FALSE(CapturePreferences::autoSave());
    EXPECT_EQ(CapturePreferences::saveFormat(), SaveFormat::png);
    EXPECT_EQ(CapturePreferences::jpegQuality(), 0.9);
    EXPECT_TRUE(CapturePreferences::applyFrameOnExport());
    EXPECT_EQ(CapturePreferences::thumbnailTimeout(), 6);
    EXPECT_EQ(CapturePreferences::escAction(), EscAction::close);
    EXPECT_EQ(CapturePreferences::windowCaptureMode(), WindowCaptureMode::shadowTransparent);
    EXPECT_EQ(CapturePreferences::delayedCaptureSeconds(), 3);
    EXPECT_TRUE(CapturePreferences::showLogicalPixels());
    EXPECT_EQ(CapturePreferences::colorFormat(), ColorFormat::hex);
    EXPECT_EQ(CapturePreferences::scrollingMaxHeight(), 20000);
    EXPECT_TRUE(CapturePreferences::urlSchemeEnabled());
    EXPECT_EQ(CapturePreferences::lastLineWidth(), 4);
    EXPECT_EQ(CapturePreferences::lastFontSize(), 18);
    EXPECT_EQ(CapturePreferences::lastCounterSize(), 14);
    EXPECT_EQ(CapturePreferences::lastLabelText(), "Text");
    EXPECT_EQ(CapturePreferences::lastInkHex(), "#FE0000");
    EXPECT_TRUE(CapturePreferences::lastHandDrawn());
    EXPECT_TRUE(CapturePreferences::recordClickHighlight());
    EXPECT_FALSE(CapturePreferences::recordSystemAudio());
    EXPECT_EQ(CapturePreferences::lastEndCap(), ArrowCap::chevron);
    EXPECT_EQ(CapturePreferences::lastArrowType(), ArrowType::shape);
    EXPECT_EQ(CapturePreferences::lastSpotlightShape(), SpotlightShape::rounded);
    EXPECT_EQ(CapturePreferences::lastBlurStrength(), 0.55);
    EXPECT_TRUE(CapturePreferences::lastTextBubble());
    EXPECT_FALSE(CapturePreferences::lastShapeCorrection());
    EXPECT_FALSE(CapturePreferences::previewFrameInEditor());
    // The default frame style is a default-constructed FrameStyle.
    EXPECT_EQ(CapturePreferences::frameStyle(), FrameStyle());

    const QString folder = CapturePreferences::screenshotsFolder();
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
                          QStringLiteral("/Screenshots"));
    // Reading the folder does not create it.
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(CapturePreferencesTest, NumbersAreClampedOnReadAndStoredAsGiven)
{
    struct Case {
        QVariant stored;
        double expected;
    };
    // jpegQuality reads clamp into 0.3 to 1.0, so 0.1 rises to 0.3 and 5.0 falls to 1.0. A stored
    // text or Boolean gives the default 0.9, while an integer 1 is accepted as 1.0.
    const Case jpeg[] = {{0.1, 0.3},       {5.0, 1.0},  {QStringLiteral("0.8"), 0.9},
                         {qint64(1), 1.0}, {true, 0.9}, {0.75, 0.75}};
    for (const Case &c : jpeg) {
        ASSERT_TRUE(store().setObject(QStringLiteral("jpegQuality"), c.stored));
        EXPECT_EQ(CapturePreferences::jpegQuality(), c.expected)
            << c.stored.toString().toStdString();
    }
    // The setter stores 0.1 as given, and clamping happens on read, so the stored and read values
    // differ.
    CapturePreferences::setJpegQuality(0.1);
    EXPECT_EQ(store().object(QStringLiteral("jpegQuality")), QVariant(0.1));
    EXPECT_EQ(CapturePreferences::jpegQuality(), 0.3);

    // thumbnailTimeout reads clamp to 0 to 60 whether stored as double or integer: -2 gives 0 and
    // 90 gives 60.
    store().setDouble(QStringLiteral("thumbnailTimeout"), -2);
    EXPECT_EQ(CapturePreferences::thumbnailTimeout(), 0);
    store().setInteger(QStringLiteral("thumbnailTimeout"), 90);
    EXPECT_EQ(CapturePreferences::thumbnailTimeout(), 60);
    // lastLineWidth has a floor of 1.
    store().setDouble(QStringLiteral("lastLineWidth"), 0);
    EXPECT_EQ(CapturePreferences::lastLineWidth(), 1);
    // A blur strength of 3.5 reads back as stored.
    store().setDouble(QStringLiteral("lastBlurStrength"), 3.5);
    EXPECT_EQ(CapturePreferences::lastBlurStrength(), 3.5);
}

TEST_F(CapturePreferencesTest, WholeNumbersAndFloors)
{
    // Unlike jpegQuality, delayedCaptureSeconds is clamped on write to 1 to 30 and stored as a
    // 64-bit integer.
    CapturePreferences::setDelayedCaptureSeconds(0);
    EXPECT_EQ(store().object(QStringLiteral("delayedCaptureSeconds")), QVariant(qint64(1)));
    CapturePreferences::setDelayedCaptureSeconds(99);
    EXPECT_EQ(store().object(QStringLiteral("delayedCaptureSeconds")), QVariant(qint64(30)));
    // A stored 2.5 reads as 3, not truncated to 2. A stored 7.0 reads as 7, and -4 rises to the
    // floor of 1.
    store().setDouble(QStringLiteral("delayedCaptureSeconds"), 2.5);
    EXPECT_EQ(CapturePreferences::delayedCaptureSeconds(), 3);
    store().setDouble(QStringLiteral("delayedCaptureSeconds"), 7.0);
    EXPECT_EQ(CapturePreferences::delayedCaptureSeconds(), 7);
    store().setInteger(QStringLiteral("delayedCaptureSeconds"), -4);
    EXPECT_EQ(CapturePreferences::delayedCaptureSeconds(), 1);

    // A stored height of zero or below reads as the default 20000 rather than being clamped.
    for (const qint64 stored : {qint64(0), qint64(-10)}) {
        store().setInteger(QStringLiteral("scrollingMaxHeight"), stored);
        EXPECT_EQ(CapturePreferences::scrollingMaxHeight(), 20000);
    }
    // The setter keeps 0 as given, even though reading it gives the default.
    CapturePreferences::setScrollingMaxHeight(0);
    EXPECT_EQ(store().object(QStringLiteral("scrollingMaxHeight")), QVariant(qint64(0)));
    store().setInteger(QStringLiteral("scrollingMaxHeight"), 5000);
    EXPECT_EQ(CapturePreferences::scrollingMaxHeight(), 5000);
}

TEST_F(CapturePreferencesTest, EnumerationsReadOnlyExactRawValues)
{
    // Wrong case, a file extension instead of a raw value, and an integer where text is expected
    // all fall back to the defaults.
    store().setString(QStringLiteral("afterCapture"), QStringLiteral("Editor"));
    EXPECT_EQ(CapturePreferences::afterCapture(), AfterCaptureAction::thumbnail);
    store().setString(QStringLiteral("saveFormat"), QStringLiteral("jpg"));
    EXPECT_EQ(CapturePreferences::saveFormat(), SaveFormat::png);
    store().setInteger(QStringLiteral("colorFormat"), 2);
    EXPECT_EQ(CapturePreferences::colorFormat(), ColorFormat::hex);

    CapturePreferences::setSaveFormat(SaveFormat::jpeg);
    EXPECT_EQ(store().string(QStringLiteral("saveFormat")), QStringLiteral("jpeg"));
    EXPECT_EQ(CapturePreferences::saveFormat(), SaveFormat::jpeg);
    // ArrowType::double_ is stored as "double", without the underscore that the C++ name needs
    // because double is a keyword.
    CapturePreferences::setLastArrowType(ArrowType::double_);
    EXPECT_EQ(store().string(QStringLiteral("lastArrowType")), QStringLiteral("double"));

    struct Case {
        const char *stored;
        ArrowType expected;
    };
    // Names other than double and handdrawn, here tapered, outlined and arrow, read as shape,
    // which is also the default.
    for (const Case &c : {Case{"tapered", ArrowType::shape}, Case{"outlined", ArrowType::shape},
                          Case{"arrow", ArrowType::shape}, Case{"double", ArrowType::double_},
                          Case{"handdrawn", ArrowType::handdrawn}}) {
        store().setString(QStringLiteral("lastArrowType"), QString::fromLatin1(c.stored));
        EXPECT_EQ(CapturePreferences::lastArrowType(), c.expected) << c.stored;
    }
}

TEST_F(CapturePreferencesTest, FlagsTextsAndFolders)
{
    // The text "no" is ignored and the default true is read. Integers do count: 0 reads false and
    // 2 reads true.
    store().setString(QStringLiteral("autoCopy"), QStringLiteral("no"));
    EXPECT_TRUE(CapturePreferences::autoCopy()) << "a text is not a Boolean";
    store().setInteger(QStringLiteral("autoCopy"), 0);
    EXPECT_FALSE(CapturePreferences::autoCopy());
    store().setInteger(QStringLiteral("autoCopy"), 2);
    EXPECT_TRUE(CapturePreferences::autoCopy());
    // The setter stores a real Boolean.
    CapturePreferences::setAutoCopy(false);
    EXPECT_EQ(store().object(QStringLiteral("autoCopy")), QVariant(false));
    EXPECT_FALSE(CapturePreferences::autoCopy());

    CapturePreferences::setLastHandDrawn(false);
    EXPECT_FALSE(CapturePreferences::lastHandDrawn());
    // Removing the key brings back the default, so the false was not latched anywhere else.
    store().remove(QStringLiteral("lastHandDrawn"));
    EXPECT_TRUE(CapturePreferences::lastHandDrawn());

    // An empty ink text is returned as stored, not replaced by the default.
    store().setString(QStringLiteral("lastInkHex"), QString());
    EXPECT_EQ(CapturePreferences::lastInkHex(), QString());

    const QString fallback = CapturePreferences::screenshotsFolder();
    // An empty folder text falls back to the default folder.
    store().setString(QStringLiteral("screenshotsFolder"), QString());
    EXPECT_EQ(CapturePreferences::screenshotsFolder(), fallback);
    CapturePreferences::setScreenshotsFolder(QStringLiteral("~/Shots"));
    EXPECT_EQ(CapturePreferences::screenshotsFolder(), "~/Shots") << "no tilde expansion";
}

TEST_F(CapturePreferencesTest, CaptureSettingsCarryEachPreferenceToItsOwnField)
{
    // includeCursor defaults to false.
    EXPECT_FALSE(CapturePreferences::captureSettings().includeCursor);
    CapturePreferences::setIncludeCursor(true);
    CapturePreferences::setWindowCaptureMode(WindowCaptureMode::shadowSolid);
    CaptureSettings settings = CapturePreferences::captureSettings();
    EXPECT_TRUE(settings.includeCursor);
    EXPECT_FALSE(settings.hideDesktopIcons);
    EXPECT_EQ(settings.windowCaptureMode, WindowCaptureMode::shadowSolid);

    // Each setter changes only its own field in the settings built from the store.
    CapturePreferences::setIncludeCursor(false);
    CapturePreferences::setHideDesktopIcons(true);
    settings = CapturePreferences::captureSettings();
    EXPECT_FALSE(settings.includeCursor);
    EXPECT_TRUE(settings.hideDesktopIcons);
}

TEST_F(CapturePreferencesTest, HotkeyStorage)
{
    const QString region = QStringLiteral("region");
    // setHotkey writes the combo bytes under hotkey_<name> and also writes false under
    // hotkeyOff_<name>, clearing any disabled flag.
    CapturePreferences::setHotkey(region, 0x15, 0x0B00);
    EXPECT_EQ(store().data(QStringLiteral("hotkey_region")),
              QByteArray("\x00\x0b\x00\x00\x15\x00\x00\x00", 8));
    EXPECT_EQ(store().object(QStringLiteral("hotkeyOff_region")), QVariant(false));
    EXPECT_EQ(CapturePreferences::hotkey(region), (KeyCombo{0x15, 0x0B00}));
    EXPECT_FALSE(CapturePreferences::isHotkeyDisabled(region));

    // Once disabled, hotkey() reports no combo even though one was set.
    CapturePreferences::disableHotkey(region);
    EXPECT_FALSE(CapturePreferences::hotkey(region).has_value());
    EXPECT_TRUE(CapturePreferences::isHotkeyDisabled(region));

    // Resetting leaves no combo and removes the off flag entirely rather than setting it false.
    CapturePreferences::resetHotkey(region);
    EXPECT_FALSE(CapturePreferences::hotkey(region).has_value());
    EXPECT_FALSE(CapturePreferences::isHotkeyDisabled(region));
    EXPECT_FALSE(store().contains(QStringLiteral("hotkeyOff_region")));

    // Seven bytes, or a string entry even of eight characters, read as no combo, because the combo
    // is decoded only from byte data of the exact length.
    store().setData(QStringLiteral("hotkey_window"), QByteArray(7, '\1'));
    EXPECT_FALSE(CapturePreferences::hotkey(QStringLiteral("window")).has_value());
    store().setString(QStringLiteral("hotkey_window"), QStringLiteral("12345678"));
    EXPECT_FALSE(CapturePreferences::hotkey(QStringLiteral("window")).has_value());
}

TEST_F(CapturePreferencesTest, FrameStyleIsClampedAndFallsBackWhole)
{
    FrameStyle wide;
    // The padding of 500 is clamped to 160 before encoding, as the decoded stored bytes show, and
    // the fill kind survives the round trip.
    wide.padding = 500;
    wide.fill = FrameFillKind::color;
    CapturePreferences::setFrameStyle(wide);
    const auto stored = frameStyleJson::decode(*store().data(kFrameStyleKey));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->padding, 160);
    EXPECT_EQ(CapturePreferences::frameStyle().fill, FrameFillKind::color);

    // Stored by another writer: unclamped numbers are clamped on read.
    auto json = json::parse(frameStyleJson::encode(wide).value()).value();
    // The same style encoded without clamping still reads back with padding 160.
    store().setData(kFrameStyleKey, json::dump(json));
    EXPECT_EQ(CapturePreferences::frameStyle().padding, 160);

    // A missing field makes the whole style fall back to the default FrameStyle, not just that
    // field, and the stored bytes are left as they are.
    json.erase("shadowY");
    store().setData(kFrameStyleKey, json::dump(json));
    EXPECT_EQ(CapturePreferences::frameStyle(), FrameStyle());
    EXPECT_EQ(store().data(kFrameStyleKey), json::dump(json)) << "bad data stays until a write";

    // Unparseable bytes and a string entry holding valid JSON both give the default.
    store().setData(kFrameStyleKey, QByteArray("not json"));
    EXPECT_EQ(CapturePreferences::frameStyle(), FrameStyle());
    store().setString(kFrameStyleKey, QString::fromUtf8(frameStyleJson::encode(wide).value()));
    EXPECT_EQ(CapturePreferences::frameStyle(), FrameStyle()) << "a text is not byte data";

    // Clamping brings even a number that is not finite into range before it is encoded.
    FrameStyle broken;
    broken.shadowBlur = std::numeric_limits<double>::quiet_NaN();
    broken.shadowY = std::numeric_limits<double>::infinity();
    CapturePreferences::setFrameStyle(broken);
    // A NaN blur comes back as 0 and an infinite shadowY as 48.
    EXPECT_EQ(CapturePreferences::frameStyle().shadowBlur, 0);
    EXPECT_EQ(CapturePreferences::frameStyle().shadowY, 48);
}

TEST_F(CapturePreferencesTest, BackdropImagesFolderIsNotCreated)
{
    // Points the data home into the temporary folder, so AppSupport::root(), and with it the
    // Backdrop folder, lies under m_dir.
    ScopedEnvironment data("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
    const QString folder = CapturePreferences::backdropImagesDirectory();
    EXPECT_EQ(folder, QDir(AppSupport::root()).filePath(QStringLiteral("Backdrop")));
    EXPECT_TRUE(folder.startsWith(m_dir.path()));
    // Computing the path does not create the folder.
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(CapturePreferencesTest, ChangesAreFollowedThroughTheKeyTable)
{
    QObject view;
    QList<double> qualities;
    // The follower gets values through the table's clamping, so setting 0.1 reports 0.3. The
    // autoCopy change does not reach it.
    capturePreferenceKeys::jpegQuality.follow(&view, [&](double q) { qualities.append(q); });
    QStringList hotkeyKeys;
    QObject::connect(&store(), &PreferenceStore::changed, &view, [&](const QString &key) {
        // owns matches the per-name keys, so hotkey_region and hotkeyOff_region changes are
        // collected.
        if (capturePreferenceKeys::hotkeyCombination.owns(key) ||
            capturePreferenceKeys::hotkeyOff.owns(key))
            hotkeyKeys.append(key);
    });

    CapturePreferences::setJpegQuality(0.1);
    CapturePreferences::setJpegQuality(0.75);
    CapturePreferences::setAutoCopy(false);
    EXPECT_EQ(qualities, (QList<double>{0.3, 0.75})) << "read through the table's clamping";

    CapturePreferences::setHotkey(QStringLiteral("region"), 0x15, 0x0B00);
    CapturePreferences::resetHotkey(QStringLiteral("region"));
    // setHotkey and resetHotkey each change both keys, combo first, which gives four notifications
    // in this order.
    EXPECT_EQ(hotkeyKeys, (QStringList{"hotkey_region", "hotkeyOff_region", "hotkey_region",
                                       "hotkeyOff_region"}));
}
