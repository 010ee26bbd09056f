#pragma once

#include <QWidget>

#include <functional>

namespace vintrel {

class AnimatedValue;
class DesignText;
class PeltoAnimatedGrantMark;
class PeltoButton;

// A compact grant mark, "Access granted" and, when a guide action is given, a "Show guide…"
// button; the texts fade in once, shortly after the row first appears.
class PeltoAnimatedGrantRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double labelDelay = 0.22;
    static constexpr double labelFade = 0.28;

    explicit PeltoAnimatedGrantRow(std::function<void()> showGuide = {}, QWidget *parent = nullptr);

    qreal labelOpacity() const;
    PeltoAnimatedGrantMark *mark() const { return m_mark; }
    // The guide button, or null for a row without a guide action.
    PeltoButton *guideButton() const { return m_guide; }
    // Shows the texts at once; for rendering still images.
    void finishEntrance();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyOpacity();

    PeltoAnimatedGrantMark *m_mark;
    DesignText *m_label;
    PeltoButton *m_guide = nullptr;
    AnimatedValue *m_labelOpacity;
    bool m_appeared = false;
};

} // namespace vintrel
