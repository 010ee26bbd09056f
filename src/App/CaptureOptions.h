#pragma once

#include "Capture/CaptureSettings.h"
#include "Foundation/EnumTable.h"

#include <QString>

namespace vintrel {

// The option enumerations of the capture preferences, stored by their raw text; the window
// capture mode comes with the capture settings. A text that names no case reads as the
// preference's default.

// What opens after a capture, or when a capture is reopened from the history.
enum class AfterCaptureAction { thumbnail, editor };
// What plain Escape does in the editor.
enum class EscAction { close, copy, save, copyAndSave };
// The file format of saved images.
enum class SaveFormat { png, jpeg, heic, tiff };
// The text form of the pixel colour readout.
enum class ColorFormat { hex, hexNoHash, rgb, oklch };

// File extension without its dot: "jpg" for JPEG.
QString fileExtension(SaveFormat format);
// The MIME type of the format.
QString contentType(SaveFormat format);
// Lossy formats use the JPEG quality preference.
bool isLossy(SaveFormat format);

template <> struct EnumTable<AfterCaptureAction> {
    static constexpr std::array<EnumCase<AfterCaptureAction>, 2> cases{{
        {AfterCaptureAction::thumbnail, "thumbnail"},
        {AfterCaptureAction::editor, "editor"},
    }};
};

template <> struct EnumTable<EscAction> {
    static constexpr std::array<EnumCase<EscAction>, 4> cases{{
        {EscAction::close, "close", "Do nothing"},
        {EscAction::copy, "copy", "Copy image"},
        {EscAction::save, "save", "Save image"},
        {EscAction::copyAndSave, "copyAndSave", "Copy and save"},
    }};
};

template <> struct EnumTable<SaveFormat> {
    static constexpr std::array<EnumCase<SaveFormat>, 4> cases{{
        {SaveFormat::png, "png", "PNG"},
        {SaveFormat::jpeg, "jpeg", "JPEG"},
        {SaveFormat::heic, "heic", "HEIC"},
        {SaveFormat::tiff, "tiff", "TIFF"},
    }};
};

template <> struct EnumTable<ColorFormat> {
    static constexpr std::array<EnumCase<ColorFormat>, 4> cases{{
        {ColorFormat::hex, "hex", "Hex"},
        {ColorFormat::hexNoHash, "hexNoHash", "Hex (no #)"},
        {ColorFormat::rgb, "rgb", "RGB"},
        {ColorFormat::oklch, "oklch", "OKLCH"},
    }};
};

} // namespace vintrel
