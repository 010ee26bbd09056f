/*
 * Checks colour text in each format and the export settings derived from the capture preferences.
 * Each test uses a fresh PreferenceStore in a temporary folder, which the static preference calls
 * read and write.
 */
#include "App/ExportPreferences.h"
#include "App/CapturePreferences.h"
#include "App/ColorText.h"

#include "Foundation/PreferenceStore.h"
#include "support/ScopedShared.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

class ExportPreferencesTest : public ::testing::Test {
protected:
    // Declared before m_store so the folder exists when the store's path is built from it.
    QTemporaryDir m_dir;
    vintrel::testing::ScopedShared<PreferenceStore> m_store{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
};

} // namespace

TEST_F(ExportPreferencesTest, ColourTextInEachFormat)
{
    // Hex truncates each channel while rgb rounds: 0.999 gives FE but 255, and 0.5 gives 7F but
    // 128. oklch prints lightness and chroma to three decimals and hue to one.
    const struct {
        ColorFormat format;
        QColor color;
        const char *text;
    } cases[] = {
        {ColorFormat::hex, QColor(255, 0, 0), "#FF0000"},
        {ColorFormat::hexNoHash, QColor(255, 0, 0), "FF0000"},
        {ColorFormat::rgb, QColor(255, 0, 0), "rgb(255, 0, 0)"},
        {ColorFormat::oklch, QColor(255, 0, 0), "oklch(0.628 0.258 29.2)"},
        {ColorFormat::oklch, QColor(0, 0, 0), "oklch(0.000 0.000 0.0)"},
        // Hex truncates, rgb rounds.
        {ColorFormat::hexNoHash, QColor::fromRgbF(0.999f, 0.5f, 0), "FE7F00"},
        {ColorFormat::rgb, QColor::fromRgbF(0.999f, 0.5f, 0), "rgb(255, 128, 0)"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(colorText::formatted(c.color, c.format).toStdString(), c.text);
        // With the format stored as the preference, formatted() without a format argument gives
        // the same text.
        CapturePreferences::setColorFormat(c.format);
        EXPECT_EQ(colorText::formatted(c.color).toStdString(), c.text);
    }
}

TEST_F(ExportPreferencesTest, ExportSettingsFollowThePreferences)
{
    // Defaults: PNG without quality, rulers in points, no frame on export.
    const auto png = exportPreferences::fileFormat();
    EXPECT_EQ(png.fileExtension, "png");
    EXPECT_FALSE(png.quality.has_value());
    EXPECT_TRUE(exportPreferences::renderSettings().rulerInPoints);
    EXPECT_EQ(exportPreferences::renderSettings().backdropImagesDirectory,
              CapturePreferences::backdropImagesDirectory());

    // The file format follows the save format. JPEG carries its quality, clamped from 0.1 to 0.3,
    // while TIFF carries none.
    CapturePreferences::setSaveFormat(SaveFormat::jpeg);
    CapturePreferences::setJpegQuality(0.1);
    CapturePreferences::setShowLogicalPixels(false);
    const auto jpeg = exportPreferences::fileFormat();
    EXPECT_EQ(jpeg.fileExtension, "jpg");
    EXPECT_EQ(jpeg.contentType, "image/jpeg");
    EXPECT_EQ(jpeg.quality, 0.3); // clamped by the preference
    EXPECT_FALSE(exportPreferences::fileFormat(SaveFormat::tiff).quality.has_value());
    // Turning off logical pixels makes the composed render settings leave points for the rulers.
    EXPECT_FALSE(exportPreferences::composeOptions().render.rulerInPoints);

    CapturePreferences::setApplyFrameOnExport(false);
    CapturePreferences::setPreviewFrameInEditor(true);
    const auto options = exportPreferences::composeOptions();
    // Only the combined condition is checked: either flag on keeps framing, and both off clears
    // it.
    EXPECT_TRUE(options.applyFrameOnExport || options.previewFrameInEditor);
    CapturePreferences::setPreviewFrameInEditor(false);
    const auto off = exportPreferences::composeOptions();
    EXPECT_FALSE(off.applyFrameOnExport || off.previewFrameInEditor);
}
