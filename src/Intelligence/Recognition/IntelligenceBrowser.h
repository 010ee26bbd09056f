#pragma once

#include "Foundation/EnumTable.h"

#include <QColor>
#include <QIcon>
#include <QString>

class QWidget;

namespace vintrel {

// The browsers whose open page could one day improve the names and summaries of captures.
// Reading them is not built yet: every browser reports `notSetUp` and managing does nothing.
enum class IntelligenceBrowser { safari, chrome };

template <> struct EnumTable<IntelligenceBrowser> {
    static constexpr std::array cases{
        EnumCase<IntelligenceBrowser>{IntelligenceBrowser::safari, "safari", "Safari"},
        EnumCase<IntelligenceBrowser>{IntelligenceBrowser::chrome, "chrome", "Google Chrome"},
    };
};

enum class IntelligenceBrowserStatus { notSetUp, verify, hasAccess };

namespace IntelligenceBrowserInfo {

// "Safari", "Google Chrome".
QString name(IntelligenceBrowser browser);
// The installed browser's theme icon, else a globe glyph; never null.
QIcon icon(IntelligenceBrowser browser);

// "NOT SET UP", "VERIFY BROWSER", "HAS ACCESS".
QString title(IntelligenceBrowserStatus status);
// The symbol name of the status badge.
QString systemImage(IntelligenceBrowserStatus status);
// Secondary text, orange, success green; resolved for `widget`'s colour scheme.
QColor tint(IntelligenceBrowserStatus status, const QWidget *widget);

} // namespace IntelligenceBrowserInfo

namespace IntelligenceBrowserAccess {

// Always false: browser page access is not built.
bool isReady();
// Always `notSetUp`.
IntelligenceBrowserStatus status(IntelligenceBrowser browser);
// Does nothing.
void manage();

} // namespace IntelligenceBrowserAccess

} // namespace vintrel
