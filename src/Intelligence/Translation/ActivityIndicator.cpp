/*
 * Draws a ring of spokes around the widget's centre and moves it on with a timer that runs only
 * while the widget is shown, so a hidden spinner never repaints. Each tick advances the newest
 * spoke by one place and asks for a repaint. Painting then gives every spoke an opacity from how
 * far it sits behind that step.
 */
#include "Intelligence/Translation/ActivityIndicator.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"

#include <QPainter>

namespace vintrel {

namespace {
constexpr int spokes = 12;
constexpr int stepMs = 80;
} // namespace

ActivityIndicator::ActivityIndicator(int side, QWidget *parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(stepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Wraps after the last spoke, so step 11 becomes 0; twelve 80 ms ticks make one full turn
        // every 960 ms.
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void ActivityIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ActivityIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = DesignColors::secondary(designContext::scheme(this));
    const qreal radius = m_side / 2.0;
    painter.translate(radius, radius);
    for (int i = 0; i < spokes; ++i) {
        // The newest spoke is the darkest; the others fade behind it.
        const int age = (m_step - i + spokes) % spokes;
        QColor colour = base;
        // Opacity falls linearly with age, from the base alpha down to a quarter of it: age 0
        // keeps the full alpha and age 11 keeps 1 − 0.75 = 0.25 of it.
        colour.setAlphaF(base.alphaF() * (1.0 - 0.75 * age / double(spokes - 1)));
        QPen pen(colour, std::max(1.5, m_side / 9.0), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / spokes);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.restore();
    }
}

} // namespace vintrel
