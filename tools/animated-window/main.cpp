// Shows a window whose picture changes every frame: a gradient that drifts and a square that
// sweeps across, so a recording of it has real motion to encode.
//
//   vintrel-animated-window [x y width height]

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
    AnimatedWindow()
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
    QElapsedTimer m_clock;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AnimatedWindow window;
    QRect place(0, 0, 640, 480);
    if (argc == 5)
        place = QRect(atoi(argv[1]), atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    window.setGeometry(place);
    window.show();
    return app.exec();
}
