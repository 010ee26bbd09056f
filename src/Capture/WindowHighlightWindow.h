#pragma once

#include "Capture/PickerPanel.h"
#include "Capture/WindowHighlightView.h"

namespace vintrel {

// The window picker's panel over one screen, holding its WindowHighlightView with the
// candidates that touch that screen (a window across two screens is offered on both).
class WindowHighlightWindow : public PickerPanel {
public:
    // `candidates`: the whole list of the pick, front to back.
    WindowHighlightWindow(const DisplaySnapshot &snapshot,
                          const std::vector<WindowCandidate> &candidates);

    // Gives a panel of the same screen, dismissed after an earlier pick, this pick's content.
    void setContent(const DisplaySnapshot &snapshot,
                    const std::vector<WindowCandidate> &candidates);

    std::function<void(const WindowCandidate &)> onPick;
    std::function<void()> onCancel;
    // The pointer entered or moved over this panel, so the keys should follow it here.
    std::function<void()> onBecameActive;

    // Null between picks.
    WindowHighlightView *highlightView() const { return m_view; }

protected:
    void releaseContent() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    WindowHighlightView *m_view = nullptr;
};

} // namespace vintrel
