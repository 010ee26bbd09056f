/*
 * Reads the capture preferences afresh at each call and packs them into the file format, render
 * settings and compose options that the export service takes.
 */
#include "App/ExportPreferences.h"

#include "App/CapturePreferences.h"

namespace vintrel::exportPreferences {

ExportService::FileFormat fileFormat(SaveFormat format)
{
    // Quality starts as none and stays none for a format that is not lossy.
    ExportService::FileFormat result{contentType(format), fileExtension(format), std::nullopt};
    if (isLossy(format))
        result.quality = CapturePreferences::jpegQuality();
    return result;
}

ExportService::FileFormat fileFormat()
{
    return fileFormat(CapturePreferences::saveFormat());
}

FrameRenderer::RenderSettings renderSettings()
{
    return {CapturePreferences::showLogicalPixels(), CapturePreferences::backdropImagesDirectory()};
}

ExportService::ComposeOptions composeOptions()
{
    // The editor preview is consulted only when the export preference is off.
    const bool applyFrame = CapturePreferences::applyFrameOnExport();
    // The two frame flags are never both true: with the export preference on, the preview flag is
    // false whatever its own preference says.
    return {applyFrame, !applyFrame && CapturePreferences::previewFrameInEditor(),
            renderSettings()};
}

} // namespace vintrel::exportPreferences
