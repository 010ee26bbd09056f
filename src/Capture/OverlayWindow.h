#pragma once

#include "Capture/DisplaySnapshot.h"
#include "Capture/OverlayView.h"
#include "Capture/PickerPanel.h"
#include "Capture/RegionPickMode.h"

namespace vintrel {

// The region picker's panel over one screen, holding its OverlayView. The controller sets the
// callbacks, shows the panel and closes it.
class OverlayWindow : public PickerPanel {
public:
    OverlayWindow(const DisplaySnapshot &snapshot, RegionPickMode mode);

    std::function<void(const Rect &cocoaGlobal)> onSelect;
    std::function<void()> onCancel;
    std::function<void()> onHoverBegan;

    OverlayView *overlayView() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    OverlayView *m_view;
};

} // namespace vintrel
