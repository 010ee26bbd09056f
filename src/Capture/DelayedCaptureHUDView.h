#pragma once

#include <QWidget>

#include <functional>

namespace vintrel {

// The countdown badge: the seconds left in white on a dark circle, with the tooltip "Click to
// cancel" below the badge, where the badge cannot cover it. A click on the circle runs the
// cancel action; the badge never takes the focus.
class DelayedCaptureHUDView : public QWidget {
public:
    static constexpr int panelSide = 88; // points
    static constexpr int badgeSide = 72; // points, centred in the panel

    // `translucent`: the corners around the circle stay see-through (a compositor runs), and
    // the circle casts a soft shadow there.
    DelayedCaptureHUDView(bool translucent, QWidget *parent = nullptr);

    void setSeconds(int seconds);
    int seconds() const { return m_seconds; }
    std::function<void()> onCancel;

    // The circle, in the view's coordinates.
    QRectF badgeRect() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static constexpr int numberPoints = 36;
    // The least room between the digits and the circle's edge, in points.
    static constexpr int digitMargin = 6;

    bool onBadge(QPointF p) const;
    // The badge's font for `number`, smaller than its own size only as far as the number needs.
    QFont numberFont(const QString &number) const;

    int m_seconds = 0;
    bool m_translucent;
    bool m_pressed = false;
};

} // namespace vintrel
