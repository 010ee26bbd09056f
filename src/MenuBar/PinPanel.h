#pragma once

#include "Capture/FocusReturn.h"
#include "Foundation/Geometry.h"
#include "Foundation/Image.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace vintrel {

class PinChromeView;

// One pinned capture: a frameless window above ordinary windows, on every desktop and out of
// the taskbar, that shows an image until the user closes it. It is moved by dragging, resized
// with the wheel and faded with the digit keys (see PinChromeView). Without a compositor it is
// cut to its rounded outline and drawn opaque, so a faded image blends over the pin's own
// background. Sizes are in points (Qt's device-independent pixels). GUI thread only.
class PinPanel : public QWidget {
    Q_OBJECT
public:
    // Sized for the image (fitted()) within `visibleArea`, the free area of the screen it will
    // open on; not shown yet.
    PinPanel(const Image &image, const std::optional<Size> &visibleArea);
    ~PinPanel() override;

    static constexpr double minimumWidth = 120;
    static constexpr double minimumHeight = 80;
    // X cannot make a window side longer than this, in device pixels.
    static constexpr double largestSide = 32767;

    // The first size for an image of `imageSize`: at most 420 wide with the aspect kept, never
    // enlarged, at least 160 × 100, and (when given) scaled down, aspect kept, to fit
    // `visibleArea`, the floors still applying.
    static Size fitted(Size imageSize, const std::optional<Size> &visibleArea);
    // The size after a wheel step of `dy` points on a pin of `size`: the width grows by 2 × dy
    // (at least 120) and the height follows the aspect (at least 80). Growth that would make a
    // side longer than `largestSide` device pixels at `scale` leaves the size as it is.
    static Size resized(Size size, double dy, double scale);

    const Image &image() const { return m_image; }
    // The unrounded size, which the window shows rounded to whole points.
    Size frameSize() const { return m_frameSize; }
    // Resizes keeping the bottom-left corner where it is.
    void resizeKeepingBottomLeft(Size size);

    // The image's opacity, 0.1 … 1.
    double opacity() const { return m_opacity; }
    // Clamps to 0.1 … 1 and fades the image only: the close button stays opaque.
    void setOpacity(double value);
    // True while the image is fully opaque (opacity at least 0.99), as a shadowed pin would be.
    bool hasShadow() const { return m_opacity >= 0.99; }
    // Whether the pin is see-through (a compositor runs) or filled with its own background.
    bool isTranslucent() const { return m_translucent; }

    PinChromeView &chrome() const { return *m_chrome; }

    // Shows the pin in front with the keyboard focus; the window that had the focus gets it
    // back when the pin closes while focused, if that window still exists.
    void orderFrontAndFocus();

    // Runs once when the window closes, by whatever means.
    std::function<void()> onClose;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMask();

    const Image m_image;
    const bool m_translucent;
    Size m_frameSize;
    double m_opacity = 1.0;
    PinChromeView *m_chrome;
    bool m_closed = false;
    FocusReturn m_focusReturn;
};

} // namespace vintrel
