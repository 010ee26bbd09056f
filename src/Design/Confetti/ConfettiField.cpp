/*
 * Simulates and paints confetti particles. Emitters give birth to particles at a fractional
 * per-cell rate for emissionSeconds. advance() cuts time into steps of at most 1/120 s that move,
 * age and remove particles before making new ones. Cell appearance lives in one global list with
 * matching pre-drawn images. Each particle holds an index into that list, so the emitter order
 * must stay the same in every pass.
 */
#include "Design/Confetti/ConfettiField.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vintrel {

namespace {

QImage piece(const QColor &color, const QSizeF &size, bool rounded)
{
    // The image has a device pixel ratio of 2, so it paints at `size` while holding twice the
    // pixels.
    constexpr qreal ratio = 2; // drawn at twice the size, to stay crisp when scaled
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (rounded)
        painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 1.5, 1.5);
    else
        painter.drawRect(QRectF(QPointF(0, 0), size));
    return image;
}

} // namespace

ConfettiField::ConfettiField(quint32 seed) : m_random(seed) {}

// Six colours, each with a rectangle and a square cell. Only the birth rate scales: with a scale
// of 1.15, rectangles are born at 36 x 1.15 = 41.4 per second per colour.
std::vector<ConfettiField::Cell> ConfettiField::cells(double s)
{
    const QColor colors[] = {
        QColor::fromRgbF(0.22f, 0.55f, 0.98f), QColor::fromRgbF(0.95f, 0.32f, 0.45f),
        QColor::fromRgbF(0.98f, 0.78f, 0.18f), QColor::fromRgbF(0.28f, 0.78f, 0.52f),
        QColor::fromRgbF(0.72f, 0.42f, 0.95f), QColor(Qt::white)};
    std::vector<Cell> result;
    for (const QColor &color : colors) {
        // Order: birth rate, lifetime 3.4 ± 0.7 s, speed 620 ± 260, downward acceleration 420,
        // spin 7 ± 12, scale 0.9 ± 0.45, alpha falling 0.22 per second. At the longest life, 4.1
        // s, alpha is still about 0.1, so age ends these pieces.
        result.push_back(Cell{color, QSizeF(11, 6), true, 36 * s, 3.4, 0.7, 620, 260, 420, 7, 12,
                              0.9, 0.45, -0.22});
        QColor square = color;
        square.setAlphaF(0.92f);
        result.push_back(Cell{square, QSizeF(7, 7), false, 22 * s, 3.0, 0.5, 540, 220, 380, 9, 14,
                              0.75, 0.4, -0.28});
    }
    return result;
}

void ConfettiField::addEmitter(QPointF position, double birthScale)
{
    // The pending births start at zero, one per cell.
    Emitter emitter{position, m_time, cells(birthScale), {}};
    emitter.pending.assign(emitter.cells.size(), 0.0);
    // The global cell and image lists grow in emitter order; step() rebuilds the same offsets
    // through firstCell, so particle.cell indexes both lists.
    for (const Cell &cell : emitter.cells) {
        m_allCells.push_back(cell);
        m_pieces.push_back(piece(cell.color, cell.size, cell.rounded));
    }
    m_emitters.push_back(std::move(emitter));
}

bool ConfettiField::isEmitting() const
{
    return std::any_of(m_emitters.cbegin(), m_emitters.cend(), [this](const Emitter &emitter) {
        return m_time - emitter.start < emissionSeconds;
    });
}

void ConfettiField::advance(double seconds)
{
    // Small steps keep the motion the same whatever the frame rate.
    constexpr double maxStep = 1.0 / 120;
    // 0.05 s becomes six steps of 1/120 s; the small threshold keeps a leftover rounding error
    // from adding an extra step.
    while (seconds > 1e-9) {
        const double dt = std::min(seconds, maxStep);
        step(dt);
        seconds -= dt;
    }
}

void ConfettiField::spawn(const Emitter &emitter, int cellIndex, int globalCell)
{
    const Cell &cell = emitter.cells[size_t(cellIndex)];
    // The result is uniform between centre - range and centre + range.
    const auto spread = [this](double centre, double range) {
        return centre + range * (2 * m_random.generateDouble() - 1);
    };
    Particle particle;
    const double direction = 2 * std::numbers::pi * m_random.generateDouble();
    // Speed is clamped at zero and lifetime and scale are floored at 0.05, since a wide range
    // could make them negative.
    const double speed = std::max(0.0, spread(cell.velocity, cell.velocityRange));
    particle.position = emitter.position;
    particle.velocity = QPointF(speed * std::cos(direction), speed * std::sin(direction));
    particle.lifetime = std::max(0.05, spread(cell.lifetime, cell.lifetimeRange));
    particle.angle = 2 * std::numbers::pi * m_random.generateDouble();
    particle.spin = spread(cell.spin, cell.spinRange);
    particle.scale = std::max(0.05, spread(cell.scale, cell.scaleRange));
    particle.yAcceleration = cell.yAcceleration;
    particle.alphaSpeed = cell.alphaSpeed;
    particle.cell = globalCell;
    m_particles.push_back(particle);
}

void ConfettiField::step(double dt)
{
    for (Particle &particle : m_particles) {
        particle.age += dt;
        particle.velocity.ry() += particle.yAcceleration * dt;
        particle.position += particle.velocity * dt;
        particle.angle += particle.spin * dt;
    }
    // Pieces are removed after moving, once their age reaches their lifetime or their alpha
    // reaches zero.
    std::erase_if(m_particles, [](const Particle &particle) {
        return particle.age >= particle.lifetime || particle.alpha() <= 0;
    });
    int firstCell = 0;
    for (Emitter &emitter : m_emitters) {
        // Only the part of dt still inside the emission window counts. An emitter 0.545 s old,
        // stepping by 1/120, emits for about 0.005 s; older ones emit for 0.
        const double active = std::clamp(emissionSeconds - (m_time - emitter.start), 0.0, dt);
        for (size_t i = 0; i < emitter.cells.size(); ++i) {
            emitter.pending[i] += emitter.cells[i].birthRate * active;
            // Fractions carry over between steps: 41.4 per second times 1/120 s is 0.345, so a
            // birth comes about every third step.
            while (emitter.pending[i] >= 1) {
                emitter.pending[i] -= 1;
                spawn(emitter, int(i), firstCell + int(i));
            }
        }
        firstCell += int(emitter.cells.size());
    }
    // The clock moves after the births, so an emitter added now emits during its very first step.
    m_time += dt;
}

void ConfettiField::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter's existing transform is kept and placed after each particle's own, so the
    // widget's mapping still applies.
    const QTransform base = painter.transform();
    for (const Particle &particle : m_particles) {
        const QImage &image = m_pieces[size_t(particle.cell)];
        const QSizeF size = m_allCells[size_t(particle.cell)].size;
        painter.setOpacity(std::clamp(particle.alpha(), 0.0, 1.0));
        const QTransform local = QTransform()
                                     .translate(particle.position.x(), particle.position.y())
                                     .rotateRadians(particle.angle)
                                     .scale(particle.scale, particle.scale);
        painter.setTransform(local * base);
        // Each piece is drawn centred on its position, after its rotation and scale.
        painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), image);
    }
    painter.restore();
}

} // namespace vintrel
