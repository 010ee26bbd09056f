#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRandomGenerator>
#include <QSizeF>

#include <vector>

class QPainter;

namespace vintrel {

// The particles of a confetti burst: emitters that give birth to spinning, falling, fading
// pieces for a short while. Coordinates grow downwards; time advances only through advance().
class ConfettiField {
public:
    struct Cell {
        QColor color;
        QSizeF size;
        bool rounded = false;
        double birthRate = 0; // per second, birth scale included
        double lifetime = 0;
        double lifetimeRange = 0;
        double velocity = 0;
        double velocityRange = 0;
        double yAcceleration = 0; // positive pulls down
        double spin = 0;
        double spinRange = 0;
        double scale = 1;
        double scaleRange = 0;
        double alphaSpeed = 0;
    };
    struct Particle {
        QPointF position;
        QPointF velocity;
        double age = 0;
        double lifetime = 0;
        double angle = 0;
        double spin = 0;
        double scale = 1;
        double yAcceleration = 0;
        double alphaSpeed = 0;
        int cell = 0;
        double alpha() const { return 1 + alphaSpeed * age; }
    };

    static constexpr double emissionSeconds = 0.55;

    explicit ConfettiField(quint32 seed = QRandomGenerator::global()->generate());

    // The twelve cells of one emitter: a rectangle and a square per colour.
    static std::vector<Cell> cells(double birthScale);
    // Starts an emitter at `position` now; it gives birth for emissionSeconds.
    void addEmitter(QPointF position, double birthScale);
    void advance(double seconds);

    double time() const { return m_time; }
    bool isEmitting() const;
    bool isFinished() const { return !isEmitting() && m_particles.empty(); }
    const std::vector<Particle> &particles() const { return m_particles; }
    void paint(QPainter &painter) const;

private:
    struct Emitter {
        QPointF position;
        double start = 0;
        std::vector<Cell> cells;
        std::vector<double> pending; // births owed but not yet made, per cell
    };
    void step(double dt);
    void spawn(const Emitter &emitter, int cellIndex, int globalCell);

    QRandomGenerator m_random;
    double m_time = 0;
    std::vector<Emitter> m_emitters;
    std::vector<Cell> m_allCells;
    std::vector<QImage> m_pieces;
    std::vector<Particle> m_particles;
};

} // namespace vintrel
