#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

namespace vintrel {

class DelayedCaptureHUDView;

// The badge of a delayed capture: a small circle near the top-right corner of the screen under
// the pointer that shows the seconds left; a click on it runs the cancel action. The countdown
// itself belongs to the caller, which shows each second and hides the badge before it
// captures or when it is cancelled.
//
// The badge is a window of this program, so captures leave it out; it bypasses the window
// manager, stays above everything on every desktop and never takes the focus. Without a
// compositor it is cut to its circle by a window shape. GUI thread only.
class DelayedCaptureHUD {
public:
    DelayedCaptureHUD();
    ~DelayedCaptureHUD();

    static DelayedCaptureHUD &shared();
    static void setSharedForTesting(std::shared_ptr<DelayedCaptureHUD> hud);

    // Shows the badge, or updates the one on screen in place, and places it again on the
    // screen under the pointer.
    void show(int seconds, std::function<void()> onCancel);
    // Takes the badge off the screen; the next show builds a new one.
    void hide();

    bool isShown() const;
    // The badge's window while shown.
    QWidget *panel() const;

    // The badge's frame in Qt's global space on a screen with the given area free of panels:
    // its top-right corner 20 points in from the right edge and 28 below the top.
    static QRect frame(const QRect &availableGeometry);

private:
    void position();

    std::unique_ptr<QWidget> m_window;
    QPointer<DelayedCaptureHUDView> m_view;
};

} // namespace vintrel
