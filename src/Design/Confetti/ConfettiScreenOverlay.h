#pragma once

#include <QWidget>

class QScreen;

namespace vintrel {

class ConfettiEmitterView;

// A transparent, click-through window over a whole screen that never takes focus and stays
// above everything, on every desktop.
class ConfettiScreenOverlay : public QWidget {
public:
    explicit ConfettiScreenOverlay(QScreen *screen);

    ConfettiEmitterView *emitterView() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ConfettiEmitterView *m_view;
};

} // namespace vintrel
