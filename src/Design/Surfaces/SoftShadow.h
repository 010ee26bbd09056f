#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPointer>

#include <functional>

class QWidget;

namespace vintrel {

// A blurred shadow cast by a widget onto what lies behind it. A widget cannot paint outside
// its own bounds, so the shadow is painted by a sibling placed just beneath the widget that
// follows its geometry, visibility and stacking.
class SoftShadow : public QObject {
    Q_OBJECT
public:
    struct Params {
        QPainterPath shape; // in the caster's coordinates
        QColor color;       // a transparent colour casts nothing
        qreal blurRadius = 0;
        QPointF offset;
    };
    using Provider = std::function<Params()>;

    // Owned by `caster`; asks `provider` for the shadow each time it paints.
    SoftShadow(QWidget *caster, Provider provider);
    ~SoftShadow() override;

    // Call when the shadow's parameters changed.
    void update();

    // The blurred alpha mask of `shape` in `color`, with room for the blur around it;
    // `origin` receives where the image's top-left corner lies in the shape's coordinates.
    static QImage render(const Params &params, qreal devicePixelRatio, QPointF *origin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Surface;
    void follow();

    QWidget *m_caster;
    Provider m_provider;
    QPointer<QWidget> m_surface;
};

} // namespace vintrel
