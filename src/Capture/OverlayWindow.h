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

    // Gives a panel of the same screen, dismissed after an earlier pick, this pick's content.
    void setContent(const DisplaySnapshot &snapshot, RegionPickMode mode);

    std::function<void(const Rect &cocoaGlobal)> onSelect;
    std::function<void()> onCancel;
    std::function<void()> onHoverBegan;

    // Null between picks.
    OverlayView *overlayView() const { return m_view; }

protected:
    void releaseContent() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    OverlayView *m_view = nullptr;
};

} // namespace vintrel
