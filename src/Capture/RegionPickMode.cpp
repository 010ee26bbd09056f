/*
 * Maps each of the three pick modes to the overlay's idle hint text and a starting width for that
 * hint, each chosen by a switch on the mode.
 */
#include "Capture/RegionPickMode.h"

namespace vintrel::regionPickMode {

QString hint(RegionPickMode mode)
{
    // Separators: a middle dot with three spaces on each side.
    switch (mode) {
    case RegionPickMode::capture:
        return QStringLiteral("Drag to capture   \u00b7   Shift square   \u00b7   Alt from centre"
                              "   \u00b7   Esc cancels");
    case RegionPickMode::ocr:
        return QStringLiteral("Drag to copy text   \u00b7   Esc cancels");
    case RegionPickMode::translate:
        return QStringLiteral("Drag to translate   \u00b7   Esc cancels");
    }
    // Reached only for a value outside the three cases; the empty hint then pairs with a width of
    // 0.
    return {};
}

double hintWidth(RegionPickMode mode)
{
    switch (mode) {
    case RegionPickMode::capture:
        return 470;
    case RegionPickMode::ocr:
        return 260;
    case RegionPickMode::translate:
        return 280;
    }
    return 0;
}

} // namespace vintrel::regionPickMode
