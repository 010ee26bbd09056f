/*
 * Casts a blurred shadow under a widget through a sibling Surface, 32 pixels larger on every side,
 * stacked just below the caster in its parent. An event filter on the caster reruns follow on
 * moves, resizes, visibility, parent and stacking changes. The surface asks the provider for
 * parameters at each paint and renders the blur again only when shape, colour, blur radius or
 * pixel ratio change.
 */
#include "Design/SoftShadow.h"

#include "Foundation/ImageEffects.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vintrel {

class SoftShadow::Surface : public QWidget {
public:
    Surface(QWidget *parent, SoftShadow *owner) : QWidget(parent), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    QPoint casterOffset; // where the caster's origin lies in this widget

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Params params = m_owner->m_provider();
        // A fully transparent colour or an empty shape paints nothing and leaves the cache
        // untouched.
        if (params.color.alpha() == 0 || params.shape.isEmpty())
            return;
        const qreal dpr = devicePixelRatioF();
        // The offset is not compared, so moving the shadow only shifts where the cached image is
        // drawn.
        if (m_cache.isNull() || !(params.shape == m_cachedParams.shape) ||
            params.color != m_cachedParams.color ||
            params.blurRadius != m_cachedParams.blurRadius || dpr != m_cachedRatio) {
            m_cache = SoftShadow::render(params, dpr, &m_cacheOrigin);
            m_cachedParams = params;
            m_cachedRatio = dpr;
        }
        QPainter painter(this);
        // casterOffset turns caster coordinates into surface ones; m_cacheOrigin lies up and left
        // of the shape by the blur margin.
        painter.drawImage(QPointF(casterOffset) + m_cacheOrigin + params.offset, m_cache);
    }

private:
    SoftShadow *m_owner;
    QImage m_cache;
    QPointF m_cacheOrigin;
    Params m_cachedParams;
    qreal m_cachedRatio = 0;
};

SoftShadow::SoftShadow(QWidget *caster, Provider provider)
    : QObject(caster), m_caster(caster), m_provider(std::move(provider))
{
    caster->installEventFilter(this);
    follow();
}

SoftShadow::~SoftShadow()
{
    // The surface is a child of the caster's parent, not of this object, so it is deleted
    // explicitly.
    delete m_surface.data();
}

void SoftShadow::update()
{
    if (m_surface)
        m_surface->update();
}

QImage SoftShadow::render(const Params &params, qreal devicePixelRatio, QPointF *origin)
{
    const QRectF bounds = params.shape.boundingRect();
    const QSize pixels(int(std::ceil(bounds.width() * devicePixelRatio)),
                       int(std::ceil(bounds.height() * devicePixelRatio)));
    if (pixels.isEmpty())
        return {};
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        painter.translate(-bounds.topLeft());
        painter.fillPath(params.shape, Qt::black);
    }
    // A blur radius is read as twice the deviation of the Gaussian.
    const double sigma = params.blurRadius / 2 * devicePixelRatio;
    QImage shadow = effects::shadowOf(shape, sigma, params.color);
    if (shadow.isNull())
        return {};
    shadow.setDevicePixelRatio(devicePixelRatio);
    if (origin) {
        // The margin comes from the device-pixel sigma and is divided by the ratio so the origin
        // is in logical coordinates.
        const qreal margin = effects::shadowMargin(sigma) / devicePixelRatio;
        *origin = bounds.topLeft() - QPointF(margin, margin);
    }
    return shadow;
}

bool SoftShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_caster) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SoftShadow::follow()
{
    QWidget *parent = m_caster->parentWidget();
    // After a reparent the old surface would stay in the old parent, so it is deleted and a new
    // one made.
    if (m_surface && m_surface->parentWidget() != parent)
        delete m_surface.data();
    if (!parent)
        return;
    if (!m_surface)
        m_surface = new Surface(parent, this);
    auto *surface = static_cast<Surface *>(m_surface.data());
    // Room for the widest shadow the design system casts.
    constexpr int reach = 32;
    surface->setGeometry(m_caster->geometry().adjusted(-reach, -reach, reach, reach));
    surface->casterOffset = QPoint(reach, reach);
    // Follows the caster's own shown or hidden state, which Show and Hide events keep current.
    surface->setVisible(m_caster->isVisibleTo(parent));
    // Just below the caster, the shadow paints behind it yet above siblings stacked lower.
    surface->stackUnder(m_caster);
    surface->update();
}

} // namespace vintrel
