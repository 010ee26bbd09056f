#include "Design/Surfaces/SoftShadow.h"

#include "Foundation/ImageEffects.h"

#include <QCache>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

// Blurring is most of what a first paint of a card or a button costs, and a window holds many
// casters of one shape and size, so the shadows are shared by what they look like. The shape
// counts relative to its bounds, so two casters at different places share one shadow.
struct CachedShadow {
    QImage image;
    QPointF originFromBounds;
};

QByteArray shadowKey(const SoftShadow::Params &params, qreal devicePixelRatio)
{
    const QPointF corner = params.shape.boundingRect().topLeft();
    QByteArray key;
    key.reserve(32 + params.shape.elementCount() * 20);
    const auto add = [&key](const auto value) {
        key.append(reinterpret_cast<const char *>(&value), sizeof value);
    };
    add(params.color.rgba64());
    add(params.blurRadius);
    add(devicePixelRatio);
    add(int(params.shape.fillRule()));
    for (int i = 0; i < params.shape.elementCount(); ++i) {
        const QPainterPath::Element element = params.shape.elementAt(i);
        add(int(element.type));
        add(element.x - corner.x());
        add(element.y - corner.y());
    }
    return key;
}

// GUI thread only: shadows are painted there.
QCache<QByteArray, CachedShadow> &sharedShadows()
{
    // Counted in kibibytes: a few dozen window-sized shadows at most.
    static QCache<QByteArray, CachedShadow> cache(16 * 1024);
    return cache;
}

QImage sharedShadow(const SoftShadow::Params &params, qreal devicePixelRatio, QPointF *origin)
{
    const QByteArray key = shadowKey(params, devicePixelRatio);
    const QPointF corner = params.shape.boundingRect().topLeft();
    if (const CachedShadow *found = sharedShadows().object(key)) {
        *origin = corner + found->originFromBounds;
        return found->image;
    }
    QPointF rendered;
    QImage image = SoftShadow::render(params, devicePixelRatio, &rendered);
    const auto cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    sharedShadows().insert(key, new CachedShadow{image, rendered - corner}, cost);
    *origin = rendered;
    return image;
}

} // namespace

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
        if (params.color.alpha() == 0 || params.shape.isEmpty())
            return;
        const qreal dpr = devicePixelRatioF();
        if (m_cache.isNull() || !(params.shape == m_cachedParams.shape) ||
            params.color != m_cachedParams.color ||
            params.blurRadius != m_cachedParams.blurRadius || dpr != m_cachedRatio) {
            m_cache = sharedShadow(params, dpr, &m_cacheOrigin);
            m_cachedParams = params;
            m_cachedRatio = dpr;
        }
        QPainter painter(this);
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
        // A caster shown or hidden while its window is not on screen gets only these.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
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
    surface->setVisible(m_caster->isVisibleTo(parent));
    surface->stackUnder(m_caster);
    surface->update();
}

} // namespace vintrel
