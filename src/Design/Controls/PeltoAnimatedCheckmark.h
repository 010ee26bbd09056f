#pragma once

#include <QWidget>

namespace vintrel {

// The checkmark trimmed to a fraction of its length, stroked in the success green.
class PeltoAnimatedCheckmark : public QWidget {
public:
    explicit PeltoAnimatedCheckmark(qreal trim = 0, qreal lineWidth = 3, QWidget *parent = nullptr);

    qreal trim() const { return m_trim; }
    void setTrim(qreal trim);
    qreal lineWidth() const { return m_lineWidth; }

    static void paint(QPainter &painter, const QRectF &rect, qreal trim, qreal lineWidth,
                      const QColor &green);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_trim;
    qreal m_lineWidth;
};

} // namespace vintrel
