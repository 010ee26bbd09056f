// Shows a window whose picture changes every frame: a gradient that drifts and a square that
// sweeps across, so a recording of it has real motion to encode. With --clock it shows the
// monotonic clock instead, in milliseconds, as a row of 32 black or white cells (Gray code, low
// bit first), so a recording's frames can be matched with the moments they were grabbed at.
//
//   vintrel-animated-window [--clock] [x y width height]

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace {

class AnimatedWindow final : public QWidget {
public:
    explicit AnimatedWindow(bool clock) : m_showClock(clock)
    {
        setWindowTitle(QStringLiteral("vintrel-animated-window"));
        m_clock.start();
        auto *timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        timer->start(16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_showClock) {
            paintClock();
            return;
        }
        const double t = m_clock.elapsed() / 1000.0;
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        const int hue = int(t * 60) % 360;
        gradient.setColorAt(0, QColor::fromHsv(hue, 160, 230));
        gradient.setColorAt(1, QColor::fromHsv((hue + 180) % 360, 160, 120));
        painter.fillRect(rect(), gradient);
        const int side = std::max(20, height() / 4);
        const int x = int((width() - side) * (0.5 + 0.5 * std::sin(t * 2.0)));
        const int y = int((height() - side) * (0.5 + 0.5 * std::cos(t * 1.3)));
        painter.fillRect(x, y, side, side, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(10, 20, QString::number(t, 'f', 2));
    }

private:
    void paintClock()
    {
        QElapsedTimer now;
        now.start();
        const auto ms = quint32(now.msecsSinceReference());
        const quint32 gray = ms ^ (ms >> 1);
        QPainter painter(this);
        const int cell = width() / 32;
        for (int bit = 0; bit < 32; ++bit)
            painter.fillRect(bit * cell, 0, cell, height(),
                             (gray >> bit) & 1 ? Qt::white : Qt::black);
    }

    QElapsedTimer m_clock;
    const bool m_showClock;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool clock = argc > 1 && QByteArray(argv[1]) == "--clock";
    const int first = clock ? 2 : 1;
    AnimatedWindow window(clock);
    QRect place(0, 0, 640, 480);
    if (argc == first + 4)
        place = QRect(atoi(argv[first]), atoi(argv[first + 1]), atoi(argv[first + 2]),
                      atoi(argv[first + 3]));
    window.setGeometry(place);
    window.show();
    return app.exec();
}
