#pragma once

#include "Design/Tokens/ColorScheme.h"
#include "Foundation/EnumTable.h"

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

namespace vintrel {

// The browsers whose pages the AI features could read, in the order the settings list them.
enum class IntelligenceBrowser { safari, chrome };

template <> struct EnumTable<IntelligenceBrowser> {
    static constexpr std::array<EnumCase<IntelligenceBrowser>, 2> cases{{
        {IntelligenceBrowser::safari, "safari", "Safari"},
        {IntelligenceBrowser::chrome, "chrome", "Google Chrome"},
    }};
};

// The badge of a browser row in the Intelligence settings.
enum class IntelligenceBrowserStatus { notSetUp, verify, hasAccess };

template <> struct EnumTable<IntelligenceBrowserStatus> {
    static constexpr std::array<EnumCase<IntelligenceBrowserStatus>, 3> cases{{
        {IntelligenceBrowserStatus::notSetUp, "notSetUp", "NOT SET UP", "circle.dotted"},
        {IntelligenceBrowserStatus::verify, "verify", "VERIFY BROWSER",
         "arrow.triangle.2.circlepath"},
        {IntelligenceBrowserStatus::hasAccess, "hasAccess", "HAS ACCESS", "checkmark"},
    }};
};

// Names, paths and icons of the browsers, and the look of their status badges. Icons and
// colours are for the GUI thread.
namespace intelligenceBrowsers {

QString name(IntelligenceBrowser browser);
// Where the browser's program is installed when it is.
QString appPath(IntelligenceBrowser browser);
// The browser's own icon when its program is installed, else the globe symbol; computed
// afresh on each call, never null.
QIcon icon(IntelligenceBrowser browser);

QString title(IntelligenceBrowserStatus status);
QString systemImage(IntelligenceBrowserStatus status);
QColor tint(IntelligenceBrowserStatus status, ColorScheme scheme);

} // namespace intelligenceBrowsers

// Browser page access, which is not connected: every browser reports `notSetUp`, nothing is
// ever ready, and managing access does nothing.
class IntelligenceBrowserAccess {
public:
    IntelligenceBrowserAccess() = delete;

    // Whether a browser on this system can grant another program its page's address at all.
    // None on X11 can, so the settings list no browser.
    static bool isAvailable() { return false; }

    static bool isReady() { return false; }
    static IntelligenceBrowserStatus status(IntelligenceBrowser)
    {
        return IntelligenceBrowserStatus::notSetUp;
    }
    static void manage() {}
};

} // namespace vintrel
