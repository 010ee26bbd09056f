#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QObject>
#include <QPalette>

#include <optional>

namespace vintrel {

// The palette of the desktop's scheme (DesignColors::palette) for what the toolkit draws with
// no window of ours around it to give it one: menus, drop-downs, tooltips, file and colour
// dialogs. It is applied at once and whenever the scheme changes. While it lives the
// application palette is no longer the desktop's own; desktopPalette() still tells that one.
// One lives at a time; when it goes, the desktop's palette comes back. GUI thread only.
class ApplicationPalette : public QObject {
public:
    ApplicationPalette();
    ~ApplicationPalette() override;
    ApplicationPalette(const ApplicationPalette &) = delete;
    ApplicationPalette &operator=(const ApplicationPalette &) = delete;

    // The palette the desktop gave the application.
    static QPalette desktopPalette();
    // Brings the application palette to the present scheme now, when one lives. A window
    // recolouring for a new scheme calls it first: a drop-down takes its pop-up's colours
    // from the application's menus when its own change, so those must be new by then.
    static void bringUpToDate();

private:
    void apply();

    QPalette m_desktop;
    QPalette m_toolTips;
    std::optional<ColorScheme> m_applied;
};

} // namespace vintrel
