#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace vintrel {

// A transparent layer over the editor's canvas that hands every press, drag and release of the
// left button to the editor, with the click count of the press and the event's modifiers
// (Ctrl where the editor speaks of Command, Alt for Option). Points are the catcher's own
// points: origin at its top-left corner, y down, not clamped, so a drag that leaves the canvas
// reports points outside it, negative ones included.
//
// Qt reports no more than two clicks, so the catcher counts quick presses itself with the
// desktop's double-click interval and distance: the second press of a double click has count
// 2, a third quick press count 3. Each press is followed by its release.
//
// A gesture whose release never comes (the implicit grab lost, a move with the button already
// up, the window deactivated or hidden) is reported once through onCancel instead of onUp.
//
// It paints nothing, takes no keyboard focus and takes the press that activates its window
// as a normal press. Other buttons, the wheel and moves without a button go on to the widget
// below it. Callbacks are read at the moment of each event, so replacing them takes
// effect at once. GUI thread only.
class CanvasMouseCatcher : public QWidget {
    Q_OBJECT
public:
    using Down = std::function<void(QPointF point, int clickCount, Qt::KeyboardModifiers)>;
    using Move = std::function<void(QPointF point, Qt::KeyboardModifiers)>;
    using Cancel = std::function<void()>;

    explicit CanvasMouseCatcher(QWidget *parent = nullptr);

    Down onDown;
    Move onDrag;
    Move onUp;
    Cancel onCancel;

    // Whether a left-button press is in progress.
    bool isPressed() const { return m_pressed; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void press(QMouseEvent *event, bool qtSaysDouble);
    void cancel();
    int countClick(QPointF globalPoint, quint64 timestamp, bool qtSaysDouble);

    bool m_pressed = false;
    struct LastPress {
        QPointF globalPoint;
        quint64 timestamp = 0;
        int count = 0;
    };
    std::optional<LastPress> m_lastPress;
};

} // namespace vintrel
