/*
 * One screen's confetti widget. It is transparent to paint and to the mouse, and it starts its
 * field's two emitters on the first resize or show that gives it room. With a live clock a roughly
 * 60 fps timer advances the field by the real elapsed time; a manual clock waits for advance().
 * Painting hands the painter to the field.
 */
#include "Design/Confetti/ConfettiEmitterView.h"

#include <QPainter>

namespace vintrel {

namespace {

constexpr int minimumSide = 8;
constexpr qreal topEmitterInset = 24;

} // namespace

ConfettiEmitterView::ConfettiEmitterView(Clock clock, quint32 seed, QWidget *parent)
    : QWidget(parent), m_clock(clock),
      m_field(seed != 0 ? seed : QRandomGenerator::global()->generate())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frames.setTimerType(Qt::PreciseTimer);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, [this] { tick(); });
}

void ConfettiEmitterView::advance(double seconds)
{
    m_field.advance(seconds);
    update();
}

void ConfettiEmitterView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPass();
}

void ConfettiEmitterView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutPass();
}

void ConfettiEmitterView::layoutPass()
{
    // Both the resize and the show event call this, and m_didBurst keeps the burst to one; a view
    // of 8 pixels or less on a side waits for a later layout.
    if (m_didBurst || width() <= minimumSide || height() <= minimumSide)
        return;
    m_didBurst = true;
    startBurst();
}

void ConfettiEmitterView::startBurst()
{
    const QRectF bounds(rect());
    m_field.addEmitter(bounds.center(), 1.15);
    m_field.addEmitter(QPointF(bounds.center().x(), bounds.top() + topEmitterInset), 0.7);
    // A manual view starts no timer; its time moves only through advance().
    if (m_clock == Clock::live) {
        m_elapsed.start();
        m_frames.start();
    }
}

void ConfettiEmitterView::tick()
{
    // The step is the real time since the last tick, so a late frame moves the confetti further
    // rather than slowing it.
    const double seconds = m_elapsed.nsecsElapsed() / 1e9;
    m_elapsed.restart();
    m_field.advance(seconds);
    update();
    // Frames stop once nothing emits and every piece has gone.
    if (m_field.isFinished())
        m_frames.stop();
}

void ConfettiEmitterView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_field.paint(painter);
}

} // namespace vintrel
