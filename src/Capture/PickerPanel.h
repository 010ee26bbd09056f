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
// `onLost`, once. A dismissed panel keeps nothing of its pick (its content and its pixels are
// dropped) and can serve the next pick on the same screen, which spares the new window's
// backing store, the bulk of the time a pick takes to come up. GUI thread only.
class PickerPanel : public QWidget {
public:
    // Covers `screen`'s frame in Qt's global space. `translucent` asks for an alpha channel,
    // which only shows as such while a compositor runs.
    PickerPanel(const ScreenInfo &screen, bool translucent);
    ~PickerPanel() override;

    std::function<void()> onLost;       // closed or unmapped by someone else
    std::function<void()> onFirstPaint; // its content reached the screen for the first time

    // Hides the panel on behalf of its owner: no `onLost` follows. Its content goes and its
    // backing store is wiped, so no frozen picture outlives the pick.
    void dismiss();
    // Readies a dismissed panel for another pick.
    void rearm();
    // Whether the panel was made for this screen, with this translucency.
    bool fits(const ScreenInfo &screen, bool translucent) const;
    // The X window of the panel; 0 before it was shown.
    uint32_t xWindow() const;

    // The content view calls this at the end of each paint.
    void contentPainted();

    // Paints the frozen picture of a screen into the parts of a view that need it, one
    // picture pixel to one device pixel, replacing what was there.
    static void drawFrozen(QPainter &painter, const DisplaySnapshot &snapshot,
                           const QRegion &region);

protected:
    // Drops the content of the pick (the view that holds the frozen picture).
    virtual void releaseContent() {}
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void reportLost();
    void wipe();

    ScreenInfo m_screen;
    bool m_translucent;
    bool m_dismissed = false;
    bool m_exposed = false;
    bool m_painted = false;
    bool m_lost = false;
    uint32_t m_xWindow = 0;
};

} // namespace vintrel
