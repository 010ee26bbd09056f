#pragma once

#include <QWidget>

#include <functional>

namespace vintrel {

// Paints over a widget's children: rims and hairlines that lie in front of the content. It lets
// every click through and keeps itself on top of its parent's children.
class ForegroundLayer : public QWidget {
public:
    using Painter = std::function<void(QPainter &, const QRectF &bounds)>;
    ForegroundLayer(QWidget *parent, Painter painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Painter m_painter;
};

} // namespace vintrel
