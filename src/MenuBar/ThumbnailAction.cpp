/*
 * Maps each ThumbnailAction to its display strings: a translated title, a symbol name, an optional
 * key text and a tooltip joining title and key. Every switch names every enumerator; the trailing
 * return covers a value outside the enum, giving an empty string or no key. Titles go through
 * QCoreApplication::translate under the "ThumbnailAction" context, so translations installed for
 * it replace them; symbol names and key texts stay untranslated.
 */
#include "MenuBar/ThumbnailAction.h"

#include <QCoreApplication>

namespace vintrel::thumbnailActions {

QString title(ThumbnailAction action)
{
    // No default label, so a compiler can warn when a new enumerator is left out of this switch.
    switch (action) {
    case ThumbnailAction::edit:
        return QCoreApplication::translate("ThumbnailAction", "Edit");
    case ThumbnailAction::copy:
        return QCoreApplication::translate("ThumbnailAction", "Copy");
    case ThumbnailAction::save:
        return QCoreApplication::translate("ThumbnailAction", "Save");
    case ThumbnailAction::revealFolder:
        return QCoreApplication::translate("ThumbnailAction", "Show Folder");
    case ThumbnailAction::saveAs:
        // The ellipsis is part of the source text, so a translation has to be looked up with it
        // included.
        return QCoreApplication::translate("ThumbnailAction", "Save As…");
    case ThumbnailAction::ocr:
        return QCoreApplication::translate("ThumbnailAction", "Copy Text");
    case ThumbnailAction::pin:
        return QCoreApplication::translate("ThumbnailAction", "Pin to Screen");
    case ThumbnailAction::discard:
        return QCoreApplication::translate("ThumbnailAction", "Discard");
    }
    return {};
}

QString symbol(ThumbnailAction action)
{
    switch (action) {
    case ThumbnailAction::edit:
        return QStringLiteral("pencil.tip.crop.circle");
    case ThumbnailAction::copy:
        return QStringLiteral("doc.on.doc");
    case ThumbnailAction::save:
        return QStringLiteral("square.and.arrow.down");
    case ThumbnailAction::revealFolder:
        return QStringLiteral("folder");
    case ThumbnailAction::saveAs:
        return QStringLiteral("square.and.arrow.down.on.square");
    case ThumbnailAction::ocr:
        return QStringLiteral("text.viewfinder");
    case ThumbnailAction::pin:
        return QStringLiteral("pin");
    case ThumbnailAction::discard:
        return QStringLiteral("trash");
    }
    return {};
}

// Show Folder alone has no key; tooltip then gives its title by itself.
std::optional<QString> shortcut(ThumbnailAction action)
{
    switch (action) {
    case ThumbnailAction::edit:
        return QStringLiteral("Return");
    case ThumbnailAction::copy:
        return QStringLiteral("Ctrl+C");
    case ThumbnailAction::save:
        return QStringLiteral("Ctrl+S");
    case ThumbnailAction::revealFolder:
        return std::nullopt;
    case ThumbnailAction::saveAs:
        return QStringLiteral("Ctrl+Shift+S");
    case ThumbnailAction::ocr:
        return QStringLiteral("Ctrl+T");
    case ThumbnailAction::pin:
        return QStringLiteral("Ctrl+P");
    case ThumbnailAction::discard:
        return QStringLiteral("Backspace");
    }
    return std::nullopt;
}

QString tooltip(ThumbnailAction action)
{
    const auto key = shortcut(action);
    // Pin gives "Pin to Screen (Ctrl+P)": the title may be translated, while the key text always
    // stays as written here.
    return key ? title(action) + QStringLiteral(" (") + *key + QLatin1Char(')') : title(action);
}

} // namespace vintrel::thumbnailActions
