#pragma once

#include "Capture/DisplaySnapshot.h"
#include "Foundation/Geometry.h"
#include "Platform/DisplayServer.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace vintrel {

// The window a picker lays over one whole screen: frameless, above everything, bypassing the
// window manager (so it never takes part in its focus or stacking) and showing itself without
// taking the focus. Keys reach it through the pick's keyboard grab.
//
// A panel closed or unmapped by anyone but its owner ends the pick: it reports that through
// `onLost`, once. GUI thread only.
class PickerPanel : public QWidget {
public:
    // Covers `screen`'s frame in Qt's global space. `translucent` asks for an alpha channel,
    // which only shows as such while a compositor runs.
    PickerPanel(const ScreenInfo &screen, bool translucent);
    ~PickerPanel() override;

    std::function<void()> onLost;       // closed or unmapped by someone else
    std::function<void()> onFirstPaint; // its content reached the screen for the first time

    // Hides the panel on behalf of its owner: no `onLost` follows.
    void dismiss();
    // The X window of the panel; 0 before it was shown.
    uint32_t xWindow() const;

    // The content view calls this at the end of each paint.
    void contentPainted();

    // Paints the frozen picture of a screen into the parts of a view that need it, one
    // picture pixel to one device pixel, replacing what was there.
    static void drawFrozen(QPainter &painter, const DisplaySnapshot &snapshot,
                           const QRegion &region);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void reportLost();

    bool m_dismissed = false;
    bool m_exposed = false;
    bool m_painted = false;
    bool m_lost = false;
    uint32_t m_xWindow = 0;
};

} // namespace vintrel
