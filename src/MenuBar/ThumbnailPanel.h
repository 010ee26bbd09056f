#pragma once

#include "Capture/FocusReturn.h"

#include <QWidget>

namespace vintrel {

class CapturePopoverView;

// The capture popover's window: frameless, above other windows, on every desktop and out of
// the taskbar, exactly the size it is given. It takes the keyboard focus when shown (the only
// way its keys reach it on X11), and gives it back to the window that had it when it closes
// while focused. Without a compositor it is cut to its rounded outline. GUI thread only.
class ThumbnailPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 14;

    ThumbnailPanel(const QSize &size, bool translucent);
    ~ThumbnailPanel() override;

    // Takes the view as the panel's whole content.
    void setView(CapturePopoverView *view);
    CapturePopoverView *view() const { return m_view; }

    // Shows the panel in front with the keyboard focus.
    void orderFrontAndFocus();
    // Hides the panel for good (giving the focus back when it had it) and frees it as soon as
    // no dialog or drag of its view runs any more.
    void retire();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const bool m_translucent;
    CapturePopoverView *m_view = nullptr;
    FocusReturn m_focusReturn;
};

} // namespace vintrel
