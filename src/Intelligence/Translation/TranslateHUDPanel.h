#pragma once

#include "Capture/ScreenLayout.h"
#include "Foundation/Geometry.h"

#include <QWidget>

#include <functional>

namespace vintrel {

class WindowSlide;

// The floating window of the translate panel and of the translation bubble: frameless, above
// other windows, on every desktop, with a clear background for the content's own rounded
// surface. It takes the keyboard focus when shown; Escape while it has the focus runs
// `onCancel`, and closing it by other means (the window manager's close) runs `onClose`.
// Frames are given in the y-up global space of the screen layout and converted here, at the
// window. GUI thread only.
class TranslateHUDPanel : public QWidget {
    Q_OBJECT
public:
    explicit TranslateHUDPanel(const QSize &contentSize, QWidget *parent = nullptr);
    ~TranslateHUDPanel() override;

    std::function<void()> onCancel;
    std::function<void()> onClose;

    // The window's frame in the y-up global space of `layout`, and back.
    Rect cocoaFrame(const ScreenLayout &layout) const;
    void setCocoaFrame(const Rect &frame, const ScreenLayout &layout);
    static QRect qtFrame(const Rect &cocoaFrame, const ScreenLayout &layout);

    // Shows the window in front and gives it the keyboard focus.
    void orderFrontAndFocus();
    // Hides the window, leaving it as it is otherwise.
    void orderOut();

    WindowSlide &slide() { return *m_slide; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitShape();

    // The larger corner of the two contents' surfaces, so the shape leaves no corner pixel
    // uncovered.
    static constexpr qreal panelCornerRadius = 16;

    WindowSlide *m_slide;
};

} // namespace vintrel
