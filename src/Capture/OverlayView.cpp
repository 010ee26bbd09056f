/*
 * Shows one screen's frozen picture as a Qt widget and feeds its pointer and key events, flipped
 * from y-down widget pixels to y-up view points, to an OverlaySelection. After each input, apply
 * builds a Look of what should show, diffs it against the last one and asks for a repaint of only
 * the changed strips. It then hands the selection's Effect to the callbacks. Confirmed rectangles
 * are shifted by the screen frame's origin into global points. paintEvent draws the picture, the
 * dimming with the selection cut out, the crosshair, the outline, the badge and the hint, then
 * reports onPainted.
 */
#include "Capture/OverlayView.h"

#include "Capture/PickerPanel.h"
#include "Design/Tokens/DesignFont.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace vintrel {

namespace {

// These are the alpha values of the dimming, the crosshair and the label backgrounds, the labels'
// corner radius and the white outline's width.
constexpr qreal dimAlpha = 0.42;
constexpr qreal crosshairAlpha = 0.35;
constexpr qreal labelAlpha = 0.68;
constexpr qreal labelRadius = 6;
constexpr qreal borderWidth = 1.5;
// Room around a line or outline that its antialiasing and shadow may touch.
constexpr int lineMargin = 3;
// Padding either side of the hint text when the text is wider than the hint's own width.
constexpr double hintPadding = 14;

OverlayModifiers modifiersOf(Qt::KeyboardModifiers modifiers)
{
    // The values follow OverlayModifiers' field order: shift, alt, control.
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier),
            modifiers.testFlag(Qt::ControlModifier)};
}

OverlayKey keyOf(int key)
{
    // Return and the keypad Enter both confirm. Any key not listed maps to other and is passed on.
    switch (key) {
    case Qt::Key_Escape:
        return OverlayKey::escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return OverlayKey::enter;
    case Qt::Key_Left:
        return OverlayKey::left;
    case Qt::Key_Right:
        return OverlayKey::right;
    case Qt::Key_Down:
        return OverlayKey::down;
    case Qt::Key_Up:
        return OverlayKey::up;
    case Qt::Key_A:
        return OverlayKey::a;
    default:
        return OverlayKey::other;
    }
}

QRect around(const QRectF &rect, int margin)
{
    // The rectangle is rounded outward to whole pixels, then grown by margin on every side.
    return rect.toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

// The ring an outline repaints: its band, not the inside.
QRegion outline(const QRectF &rect)
{
    const QRect outer = around(rect, lineMargin);
    // The inner rectangle is shrunk by 3 pixels per side. For an outline under about 6 pixels
    // across it is invalid, and the whole grown rectangle is repainted.
    const QRect inner =
        rect.toAlignedRect().adjusted(lineMargin, lineMargin, -lineMargin, -lineMargin);
    return inner.isValid() ? QRegion(outer).subtracted(QRegion(inner)) : QRegion(outer);
}

void drawLabel(QPainter &painter, const QRectF &frame, const QString &text, const QFont &font)
{
    // This draws a translucent black rounded box with white, centred, single-line text on it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, labelAlpha));
    painter.drawRoundedRect(frame, labelRadius, labelRadius);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, text);
}

} // namespace

OverlayView::OverlayView(DisplaySnapshot snapshot, RegionPickMode mode, QWidget *parent)
    : QWidget(parent), m_snapshot(std::move(snapshot)), m_mode(mode),
      m_selection(m_snapshot.screen().frame.size)
{
    // paintEvent covers every pixel of its region itself, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // With tracking on, moves without a pressed button still arrive; the crosshair follows them.
    setMouseTracking(true);
    // Strong focus lets the view receive the key events that OverlaySelection handles.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    // The view is one screen in points, the same as OverlaySelection's bounds.
    resize(m_snapshot.screen().frame.size.toQt().toSize());
    // This records the starting look, so the first input's diff is taken against what the first
    // paint shows.
    m_shown = look();
}

Rect OverlayView::hintFrame() const
{
    const QFontMetricsF metrics(designFont::system(12, QFont::Medium));
    // The hint is as wide as its text plus 14 points each side, or the mode's own width if that is
    // larger.
    const double needed = metrics.horizontalAdvance(regionPickMode::hint(m_mode)) + 2 * hintPadding;
    return OverlaySelection::hintFrame(std::max(regionPickMode::hintWidth(m_mode), needed),
                                       m_selection.bounds());
}

Point OverlayView::viewPoint(QPointF local) const
{
    // The y axis is flipped: on a 900-point-high screen, widget y 100 becomes view y 800.
    return Point(local.x(), m_selection.bounds().height - local.y());
}

QRectF OverlayView::widgetRect(const Rect &r) const
{
    // A view rectangle's top edge is its maxY, so it lands at widget y height - maxY.
    return QRectF(r.minX(), m_selection.bounds().height - r.maxY(), r.width(), r.height());
}

Rect OverlayView::cocoaRect(const Rect &r) const
{
    const Rect &screen = m_snapshot.screen().frame;
    // With the screen's frame at (1440, 0), the view rectangle (10, 20, …) becomes (1450, 20, …)
    // globally.
    return r.offsetBy(screen.minX(), screen.minY());
}

OverlayView::Look OverlayView::look() const
{
    Look look;
    // The cut, badge and badge text exist only for a selection with area. The badge shows the size
    // in the snapshot's pixels, not in points.
    if (m_selection.hasArea()) {
        const Rect &s = *m_selection.selection();
        look.cut = widgetRect(s);
        look.badge = widgetRect(OverlaySelection::badgeFrame(s, m_selection.bounds()));
        look.badgeText = OverlaySelection::badgeText(m_snapshot.pixelRect(cocoaRect(s)));
    }
    if (m_selection.crosshairShown()) {
        const Point c = m_selection.cursor();
        // The crosshair is kept in widget coordinates, like every Look field.
        look.crosshair = QPointF(c.x, m_selection.bounds().height - c.y);
    }
    if (m_selection.hintShown())
        look.hint = widgetRect(hintFrame());
    return look;
}

template <typename Input> void OverlayView::apply(Input input)
{
    // The input changes the selection first, so the new look reflects it.
    const OverlaySelection::Effect effect = input(m_selection);
    const Look now = look();
    QRegion dirty;
    const Look &was = m_shown;
    if (was.cut != now.cut) {
        // The dimming changes only where one selection covers and the other does not.
        const QRegion before = was.cut ? QRegion(was.cut->toAlignedRect()) : QRegion();
        const QRegion after = now.cut ? QRegion(now.cut->toAlignedRect()) : QRegion();
        // Growing (0, 0, 10, 10) to (0, 0, 20, 10) marks only the new 10 x 10 strip, plus both
        // outline rings, for repainting.
        dirty += before.xored(after);
        if (was.cut)
            dirty += outline(*was.cut);
        if (now.cut)
            dirty += outline(*now.cut);
    }
    if (was.crosshair != now.crosshair) {
        // The old and the new crosshair each dirty a 7-pixel band across the full width and a
        // 7-pixel band down the full height.
        for (const auto &point : {was.crosshair, now.crosshair}) {
            if (!point)
                continue;
            const int x = int(std::floor(point->x()));
            const int y = int(std::floor(point->y()));
            dirty += QRect(0, y - lineMargin, width(), 2 * lineMargin + 1);
            dirty += QRect(x - lineMargin, 0, 2 * lineMargin + 1, height());
        }
    }
    if (was.badge != now.badge || was.badgeText != now.badgeText) {
        // The badge is repainted when its text changes even if its frame does not, such as a
        // 1-pixel drag that moves it by less than the rounding.
        if (was.badge)
            dirty += around(*was.badge, 1);
        if (now.badge)
            dirty += around(*now.badge, 1);
    }
    if (was.hint != now.hint) {
        if (was.hint)
            dirty += around(*was.hint, 1);
        if (now.hint)
            dirty += around(*now.hint, 1);
    }
    // m_shown is updated before update(), because paintEvent draws from m_shown, not from the
    // selection.
    m_shown = now;
    if (!dirty.isEmpty())
        update(dirty);
    // The effect runs last: its callbacks may close this panel, and by then the view's state is
    // consistent.
    act(effect);
}

void OverlayView::act(const OverlaySelection::Effect &effect)
{
    // After teardown, inputs still update and repaint the view but reach no callback.
    if (m_tornDown)
        return;
    if (effect.hoverBegan && onHoverBegan)
        onHoverBegan();
    if (effect.warpTo)
        warpPointer(*effect.warpTo);
    // Confirm and cancel are exclusive, and confirm wins. A hover or warp from the same input runs
    // first.
    if (effect.confirm && onSelect)
        onSelect(cocoaRect(*effect.confirm));
    else if (effect.cancel && onCancel)
        onCancel();
}

void OverlayView::warpPointer(Point p)
{
    // The view point is flipped to widget pixels, mapped to global and set as the pointer on this
    // view's screen.
    const QPoint global = mapToGlobal(QPointF(p.x, m_selection.bounds().height - p.y)).toPoint();
    QCursor::setPos(screen(), global);
}

void OverlayView::clearSelection()
{
    // The effect is empty, so clearing repaints but triggers no callback.
    apply([](OverlaySelection &s) {
        s.clearSelection();
        return OverlaySelection::Effect{};
    });
}

void OverlayView::teardown()
{
    // The callbacks stay: one of them may be running right now, closing this view.
    m_tornDown = true;
    // With tracking off, plain moves stop arriving while the panel closes.
    setMouseTracking(false);
}

void OverlayView::enterEvent(QEnterEvent *event)
{
    const Point p = viewPoint(event->position());
    apply([p](OverlaySelection &s) { return s.pointerEntered(p); });
}

void OverlayView::leaveEvent(QEvent *)
{
    apply([](OverlaySelection &s) {
        s.pointerLeft();
        return OverlaySelection::Effect{};
    });
}

void OverlayView::mouseMoveEvent(QMouseEvent *event)
{
    const Point p = viewPoint(event->position());
    const OverlayModifiers modifiers = modifiersOf(event->modifiers());
    // A move with the left button held is a drag. Otherwise it only moves the cursor and
    // crosshair.
    if (event->buttons().testFlag(Qt::LeftButton))
        apply([&](OverlaySelection &s) { return s.dragged(p, modifiers); });
    else
        apply([&](OverlaySelection &s) { return s.pointerMoved(p); });
}

void OverlayView::mousePressEvent(QMouseEvent *event)
{
    const Point p = viewPoint(event->position());
    // Middle and other buttons are ignored.
    if (event->button() == Qt::LeftButton)
        apply([p](OverlaySelection &s) { return s.leftPressed(p); });
    else if (event->button() == Qt::RightButton)
        apply([](OverlaySelection &s) { return s.rightPressed(); });
}

void OverlayView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button ends a gesture; right-button releases are ignored.
    if (event->button() != Qt::LeftButton)
        return;
    const Point p = viewPoint(event->position());
    const OverlayModifiers modifiers = modifiersOf(event->modifiers());
    apply([&](OverlaySelection &s) { return s.leftReleased(p, modifiers); });
}

void OverlayView::keyPressEvent(QKeyEvent *event)
{
    const OverlayKey key = keyOf(event->key());
    const OverlayModifiers modifiers = modifiersOf(event->modifiers());
    // The flag is set inside apply. Unhandled keys go to QWidget's handler afterwards, so the
    // repaint bookkeeping still runs for them.
    bool passedOn = false;
    apply([&](OverlaySelection &s) {
        auto effect = s.keyPressed(key, modifiers);
        passedOn = effect.passedOn;
        return effect;
    });
    if (passedOn)
        QWidget::keyPressEvent(event);
}

void OverlayView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the dirty region of the frozen picture is redrawn. The clip keeps the overlays below
    // inside that region too.
    PickerPanel::drawFrozen(painter, m_snapshot, event->region());
    painter.setClipRegion(event->region());

    QPainterPath dim;
    // With odd-even filling, the cut rectangle inside the full rectangle becomes a hole, so the
    // selection shows undimmed.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(rect());
    if (m_shown.cut)
        dim.addRect(*m_shown.cut);
    painter.fillPath(dim, QColor::fromRgbF(0, 0, 0, dimAlpha));

    if (m_shown.crosshair) {
        const QPointF c = *m_shown.crosshair;
        const QColor line = QColor::fromRgbF(1, 1, 1, crosshairAlpha);
        // The crosshair lines are 1 pixel wide at the floored coordinates, inside the 7-pixel band
        // that apply dirties.
        painter.fillRect(QRectF(0, std::floor(c.y()), width(), 1), line);
        painter.fillRect(QRectF(std::floor(c.x()), 0, 1, height()), line);
    }
    // Antialiasing is turned on only after the crosshair, so its 1-pixel lines stay sharp.
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_shown.cut) {
        // A soft dark edge under the white outline keeps it visible on light pictures.
        painter.setBrush(Qt::NoBrush);
        // The dark pen is 2 pixels wider than the white one, so 1 pixel of shadow shows on each
        // side.
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.25), borderWidth + 2));
        painter.drawRect(*m_shown.cut);
        painter.setPen(QPen(Qt::white, borderWidth));
        painter.drawRect(*m_shown.cut);
    }
    if (m_shown.badge)
        drawLabel(painter, *m_shown.badge, m_shown.badgeText,
                  designFont::system(12, QFont::DemiBold));
    if (m_shown.hint)
        drawLabel(painter, *m_shown.hint, regionPickMode::hint(m_mode),
                  designFont::system(12, QFont::Medium));
    painter.end();
    // The controller counts these callbacks to know when every panel has shown its picture.
    if (onPainted)
        onPainted();
}

} // namespace vintrel
