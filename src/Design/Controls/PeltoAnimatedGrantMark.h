#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace vintrel {

// A granted permission's mark: a green ring pops in and a checkmark draws itself, each time
// the mark appears. It always animates, whatever the reduce-motion setting.
class PeltoAnimatedGrantMark : public QWidget {
public:
    enum class Size { compact, large };
    struct Dimensions {
        qreal diameter;
        qreal checkmark;
        qreal ringStroke;
        qreal checkStroke;
    };
    static Dimensions dimensions(Size size);

    // The mark's animated values at a moment of its appearance.
    struct State {
        qreal ringScale = 0.35;
        qreal ringOpacity = 0;
        qreal checkTrim = 0;
    };
    // Where the appearance stands `seconds` after it began.
    static State stateAt(double seconds);
    // When the last of the values has settled.
    static double settleSeconds();

    explicit PeltoAnimatedGrantMark(Size size = Size::compact, QWidget *parent = nullptr);

    Size markSize() const { return m_size; }
    State state() const { return m_state; }
    // Puts the starting values back and plays the appearance.
    void runAnimation();
    // Places the running appearance at `seconds`; for rendering still images.
    void seek(double seconds);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Size m_size;
    State m_state;
    QVariantAnimation m_clock;
};

} // namespace vintrel
