#pragma once

#include <QAbstractButton>

namespace vintrel {

class AnimatedValue;

// A small on/off switch. clicked(bool) reports the user's changes; setChecked() from code
// moves the knob without reporting anything.
class PeltoSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize size{32, 18};

    explicit PeltoSwitch(QWidget *parent = nullptr);
    // Where the knob stands, 0 (off) to 1 (on).
    qreal knobPosition() const;
    QSize sizeHint() const override { return size; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    AnimatedValue *m_knob;
};

} // namespace vintrel
