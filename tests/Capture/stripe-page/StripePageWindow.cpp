// A page of numbered stripes in a scroll area, shown by a program of its own so that the
// scrolling capture's X11 test scrolls a window that is not the test's. Each wheel click moves
// the page by a fixed number of rows.
//
//     vintrel-stripe-page WIDTH HEIGHT STRIPES ROWS_PER_CLICK X Y
#include "Capture/StripePage.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

class StripeScrollArea final : public QAbstractScrollArea {
public:
    StripeScrollArea(QImage page, QSize viewport, int rowsPerClick)
        : m_page(std::move(page)), m_rowsPerClick(rowsPerClick)
    {
        setFrameShape(QFrame::NoFrame);
        // The viewport fills the window, so its place is the window's client area.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalScrollBar()->setRange(0, m_page.height() - viewport.height());
        setFixedSize(viewport);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(viewport()).drawImage(0, -verticalScrollBar()->value(), m_page);
    }
    void scrollContentsBy(int, int) override { viewport()->update(); }
    void wheelEvent(QWheelEvent *event) override
    {
        m_angle += event->angleDelta().y();
        const int clicks = m_angle / 120;
        m_angle -= clicks * 120;
        // Turning the wheel down (a negative angle) shows what lies below.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - clicks * m_rowsPerClick);
        event->accept();
    }

private:
    QImage m_page;
    int m_rowsPerClick;
    int m_angle = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7)
        return 2;
    const int width = args[1].toInt();
    const int height = args[2].toInt();
    StripeScrollArea area(vintrel::testing::StripePage::draw(width, args[3].toInt()),
                          QSize(width, height), args[4].toInt());
    area.setWindowTitle(QStringLiteral("Stripe page"));
    area.move(args[5].toInt(), args[6].toInt());
    area.show();
    return app.exec();
}
