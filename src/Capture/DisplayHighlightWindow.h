#pragma once

#include "Capture/CaptureScreen.h"
#include "Capture/DisplayHighlightView.h"
#include "Capture/PickerPanel.h"

namespace vintrel {

// The display picker's panel over one screen, with the card of that display. Translucent over
// the live screen while a compositor runs; opaque over `snapshot` otherwise.
class DisplayHighlightWindow : public PickerPanel {
public:
    DisplayHighlightWindow(const CaptureScreen &screen, const QString &title, const QString &detail,
                           std::optional<DisplaySnapshot> snapshot);

    // Gives a panel of the same screen, dismissed after an earlier pick, this pick's card.
    void setContent(const QString &title, const QString &detail,
                    std::optional<DisplaySnapshot> snapshot);

    std::function<void()> onPick;
    std::function<void()> onCancel;

    // Null between picks.
    DisplayHighlightView *highlightView() const { return m_view; }

protected:
    void releaseContent() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DisplayHighlightView *m_view = nullptr;
};

} // namespace vintrel
