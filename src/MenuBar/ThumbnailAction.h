#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vintrel {

// The eight actions of the capture popover, in the order of its action row.
enum class ThumbnailAction { edit, copy, save, revealFolder, saveAs, ocr, pin, discard };

namespace thumbnailActions {

// Every action, left to right as the row shows them.
inline constexpr std::array<ThumbnailAction, 8> all{
    ThumbnailAction::edit,         ThumbnailAction::copy,   ThumbnailAction::save,
    ThumbnailAction::revealFolder, ThumbnailAction::saveAs, ThumbnailAction::ocr,
    ThumbnailAction::pin,          ThumbnailAction::discard};

// "Edit", "Copy", …: the button's name.
QString title(ThumbnailAction action);
// The symbol the button shows (a peltoSymbols name).
QString symbol(ThumbnailAction action);
// The key that runs it, as the tooltip names it ("Ctrl+C"); none for Show Folder.
std::optional<QString> shortcut(ThumbnailAction action);
// The title with its key: "Copy (Ctrl+C)"; the title alone without a key.
QString tooltip(ThumbnailAction action);

} // namespace thumbnailActions

} // namespace vintrel
