/*
 * Builds the full-screen overlay windows of a pick. A panel is placed on its Qt screen and frame
 * at construction and again in `rearm`; `showEvent` records its X window id and watches its
 * QWindow for expose events. An exposure that ends, or a close, while the panel is not dismissed
 * goes through `reportLost`, which fires `onLost` once. `dismiss` and `rearm` bracket reuse: the
 * first hides the panel, drops its content and clears its backing store; the second resets every
 * flag and callback.
 */
#include "Capture/PickerPanel.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace vintrel {

namespace {
// Qt's screen for a monitor: the same name, else the same top-left corner.
QScreen *qtScreen(const ScreenInfo &screen)
{
    const QPoint corner = screen.nativeFrame.origin.toQt().toPoint();
    QScreen *byPlace = nullptr;
    for (QScreen *qt : QGuiApplication::screens()) {
        // A name match returns at once; a corner match is kept only as a fallback, the first one
        // found.
        if (qt->name() == screen.name)
            return qt;
        if (!byPlace && qt->geometry().topLeft() == corner)
            byPlace = qt;
    }
    return byPlace;
}
} // namespace

PickerPanel::PickerPanel(const ScreenInfo &screen, bool translucent)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
      m_screen(screen), m_translucent(translucent)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    // Opaque panels paint every pixel themselves, so Qt skips clearing the background before each
    // paint.
    setAttribute(Qt::WA_NoSystemBackground, !translucent);
    setAttribute(Qt::WA_OpaquePaintEvent, !translucent);
    if (QScreen *qt = qtScreen(screen))
        setScreen(qt);
    setGeometry(screen.frame().toQt().toRect());
}

PickerPanel::~PickerPanel()
{
    // Set first, so expose events during teardown are not reported as a loss.
    m_dismissed = true;
    if (QWindow *window = windowHandle())
        window->removeEventFilter(this);
}

void PickerPanel::dismiss()
{
    m_dismissed = true;
    // `m_dismissed` is set before `hide`, so the resulting loss of exposure does not reach
    // `reportLost`.
    hide();
    releaseContent();
    wipe();
}

void PickerPanel::rearm()
{
    m_dismissed = false;
    m_exposed = false;
    m_painted = false;
    m_lost = false;
    // The previous pick's callbacks are cleared; the new owner sets its own.
    onLost = nullptr;
    onFirstPaint = nullptr;
    // The same placement as the constructor, so the reused panel covers its screen again.
    if (QScreen *qt = qtScreen(m_screen))
        setScreen(qt);
    setGeometry(m_screen.frame().toQt().toRect());
}

bool PickerPanel::fits(const ScreenInfo &screen, bool translucent) const
{
    // Every field that decides placement and window format must match; a screen with the same id
    // but moved or rescaled gets a new panel.
    return translucent == m_translucent && screen.id == m_screen.id &&
           screen.name == m_screen.name && screen.nativeFrame == m_screen.nativeFrame &&
           screen.scale == m_screen.scale;
}

void PickerPanel::wipe()
{
    // The hidden window keeps its backing store for the next pick, but not the pixels of this
    // one. Nothing is flushed: the window is not on screen.
    QBackingStore *store = backingStore();
    // With nothing painted there is nothing to clear, and an empty store has no pixels.
    if (!m_painted || !store || store->size().isEmpty())
        return;
    const QRegion all(QRect(QPoint(), store->size()));
    store->beginPaint(all);
    if (QPaintDevice *device = store->paintDevice()) {
        QPainter painter(device);
        // Source mode overwrites the old pixels with transparent instead of blending over them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(all.boundingRect(), Qt::transparent);
    }
    store->endPaint();
}

uint32_t PickerPanel::xWindow() const
{
    return m_xWindow;
}

void PickerPanel::contentPainted()
{
    // Only the first paint after construction or `rearm` fires `onFirstPaint`.
    if (m_painted)
        return;
    m_painted = true;
    if (onFirstPaint)
        onFirstPaint();
}

void PickerPanel::drawFrozen(QPainter &painter, const DisplaySnapshot &snapshot,
                             const QRegion &region)
{
    const QImage &frozen = snapshot.image().bitmap();
    const double scale = snapshot.scale();
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Each region rectangle in logical pixels reads a source rectangle scaled by the snapshot's
    // scale: at scale 2, a 10x10 area at (5,5) reads 20x20 from (10,10).
    for (const QRect &r : region) {
        const QRectF source(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
        painter.drawImage(QRectF(r), frozen, source);
    }
    // The caller's composition mode is restored for whatever it paints next.
    painter.setCompositionMode(mode);
}

void PickerPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWindow *window = windowHandle()) {
        // Reattached on each show, and the X id is read afresh from the current window handle.
        window->removeEventFilter(this);
        window->installEventFilter(this);
        m_xWindow = uint32_t(window->winId());
    }
}

bool PickerPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        // X unmapped the panel when it is exposed no more, though nobody here hid it.
        const bool exposed = windowHandle()->isExposed();
        // Only a change from exposed to not exposed counts; a panel not yet exposed is still
        // coming up.
        if (m_exposed && !exposed && !m_dismissed)
            reportLost();
        // Latches true after the first exposure, until `rearm`.
        m_exposed = m_exposed || exposed;
    }
    return QWidget::eventFilter(watched, event);
}

void PickerPanel::closeEvent(QCloseEvent *event)
{
    // The close is accepted; the owner hears of it through `reportLost` unless it had already
    // dismissed the panel.
    event->accept();
    if (!m_dismissed)
        reportLost();
}

void PickerPanel::reportLost()
{
    // Guards the single `onLost`; setting `m_dismissed` keeps the `hide` below and later events
    // from reporting again.
    if (m_lost)
        return;
    m_lost = true;
    m_dismissed = true;
    hide();
    if (onLost)
        onLost();
}

} // namespace vintrel
