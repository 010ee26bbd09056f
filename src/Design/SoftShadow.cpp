#include "Design/SoftShadow.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vintrel {

namespace {

// Three box blurs of the alpha channel approach a Gaussian of the given deviation.
void boxBlurAlpha(QImage &image, qreal sigma)
{
    if (sigma < 0.5)
        return;
    // Three passes of a box of radius r have a deviation close to r.
    const int boxRadius = std::max(1, int(std::lround(sigma)));
    const int width = image.width();
    const int height = image.height();
    std::vector<int> line(std::max(width, height));
    std::vector<int> out(line.size());
    auto pass = [&](int count, int length, auto get, auto set) {
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < length; ++k)
                line[k] = get(i, k);
            int sum = 0;
            const int window = 2 * boxRadius + 1;
            for (int k = -boxRadius; k <= boxRadius; ++k)
                sum += line[std::clamp(k, 0, length - 1)];
            for (int k = 0; k < length; ++k) {
                out[k] = sum / window;
                sum += line[std::min(k + boxRadius + 1, length - 1)];
                sum -= line[std::max(k - boxRadius, 0)];
            }
            for (int k = 0; k < length; ++k)
                set(i, k, out[k]);
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(
            height, width, [&](int y, int x) { return int(image.constScanLine(y)[x]); },
            [&](int y, int x, int v) { image.scanLine(y)[x] = uchar(v); });
        pass(
            width, height, [&](int x, int y) { return int(image.constScanLine(y)[x]); },
            [&](int x, int y, int v) { image.scanLine(y)[x] = uchar(v); });
    }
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
        const Spec spec = m_owner->m_provider();
        if (spec.color.alpha() == 0 || spec.shape.isEmpty())
            return;
        const qreal dpr = devicePixelRatioF();
        if (m_cache.isNull() || !(spec.shape == m_cachedSpec.shape) ||
            spec.color != m_cachedSpec.color || spec.blurRadius != m_cachedSpec.blurRadius ||
            dpr != m_cachedRatio) {
            m_cache = SoftShadow::render(spec, dpr, &m_cacheOrigin);
            m_cachedSpec = spec;
            m_cachedRatio = dpr;
        }
        QPainter painter(this);
        painter.drawImage(QPointF(casterOffset) + m_cacheOrigin + spec.offset, m_cache);
    }

private:
    SoftShadow *m_owner;
    QImage m_cache;
    QPointF m_cacheOrigin;
    Spec m_cachedSpec;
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

QImage SoftShadow::render(const Spec &spec, qreal devicePixelRatio, QPointF *origin)
{
    const qreal margin = std::ceil(spec.blurRadius * 1.5) + 2;
    const QRectF bounds = spec.shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    const QSize pixels = (bounds.size() * devicePixelRatio).toSize();
    if (pixels.isEmpty())
        return {};
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        painter.translate(-bounds.topLeft());
        painter.fillPath(spec.shape, Qt::black);
    }
    // A blur radius is read as twice the deviation of the Gaussian.
    boxBlurAlpha(alpha, spec.blurRadius / 2 * devicePixelRatio);
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.drawImage(0, 0, alpha);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(shadow.rect(), spec.color);
    }
    shadow.setDevicePixelRatio(devicePixelRatio);
    if (origin)
        *origin = bounds.topLeft();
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
