#pragma once

#include "App/CaptureOptions.h"
#include "Rendering/ExportService.h"
#include "Rendering/FrameRenderer.h"

namespace vintrel {

// What the export service and the renderer take from the capture preferences, read afresh at
// each call: the file format with its quality, whether exports carry the frame, the ruler's
// unit and the folder of custom backdrop images.
namespace exportPreferences {

// The format with the JPEG quality preference applied to lossy formats.
ExportService::FileFormat fileFormat(SaveFormat format);
// The format of the `saveFormat` preference.
ExportService::FileFormat fileFormat();
FrameRenderer::RenderSettings renderSettings();
ExportService::ComposeOptions composeOptions();

} // namespace exportPreferences
} // namespace vintrel
