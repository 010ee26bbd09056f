#pragma once

#include "Design/Tokens/PeltoAnimation.h"

#include <QAbstractButton>

namespace vintrel {

class AnimatedValue;

// A header button that opens and closes what follows it: an optional title at the leading edge
// and an upward chevron at the trailing edge, turned half a turn while closed (pointing down).
// The whole button takes clicks; each click flips isOpen() and emits openChanged(). The turn
// runs along `motion`, or at once with reduce motion on. GUI thread only.
class DisclosureButton : public QAbstractButton {
    Q_OBJECT
public:
    // `title` may be empty: the button is then the chevron alone.
    DisclosureButton(const QString &title, int titlePoints, int chevronPoints,
                     PeltoAnimation motion, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    // From code; emits nothing.
    void setOpen(bool open);
    // Degrees the chevron is turned now: 0 open, 180 closed.
    qreal chevronAngle() const;

    QSize sizeHint() const override;

signals:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    const int m_titlePoints;
    const int m_chevronPoints;
    const PeltoAnimation m_motion;
    bool m_open = true;
    AnimatedValue *m_angle;
};

} // namespace vintrel
