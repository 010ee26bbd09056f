#pragma once

#include "Capture/DisplaySnapshot.h"
#include "Capture/OverlaySelection.h"
#include "Capture/RegionPickMode.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace vintrel {

// The content of one region overlay: the screen's frozen picture, dimmed outside the
// selection, with the selection's border and pixel-size badge, a crosshair through the pointer
// while nothing is selected, and the mode's hint. It turns pointer and keys into a selection
// (OverlaySelection keeps the rules) and reports a confirmed one in Cocoa global points.
//
// The frozen picture reaches the screen once; each input repaints only the parts whose look
// changed. GUI thread only.
class OverlayView : public QWidget {
public:
    OverlayView(DisplaySnapshot snapshot, RegionPickMode mode, QWidget *parent = nullptr);

    std::function<void(const Rect &cocoaGlobal)> onSelect;
    std::function<void()> onCancel;
    std::function<void()> onHoverBegan;
    std::function<void()> onPainted;

    // Drops the selection and any drag; used when the pointer takes another screen.
    void clearSelection();
    // Stops following the pointer; the panel is about to close.
    void teardown();

    const OverlaySelection &selection() const { return m_selection; }
    const DisplaySnapshot &snapshot() const { return m_snapshot; }
    // The frame of the hint in view points (y up), wide enough for its text.
    Rect hintFrame() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What one repaint shows, in widget coordinates (y down), to find what changed.
    struct Look {
        std::optional<QRectF> cut; // the selection, when it has area
        std::optional<QPointF> crosshair;
        std::optional<QRectF> badge;
        QString badgeText;
        std::optional<QRectF> hint;
    };

    Look look() const;
    // Runs an input against the selection, repaints what changed and passes on its effect.
    template <typename Input> void apply(Input input);
    void act(const OverlaySelection::Effect &effect);
    Point viewPoint(QPointF local) const;
    QRectF widgetRect(const Rect &viewRect) const;
    Rect cocoaRect(const Rect &viewRect) const;
    void warpPointer(Point viewPoint);

    DisplaySnapshot m_snapshot;
    RegionPickMode m_mode;
    OverlaySelection m_selection;
    Look m_shown;
    bool m_tornDown = false;
};

} // namespace vintrel
