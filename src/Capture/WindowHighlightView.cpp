/*
 * Paints one screen's frozen picture, dims all of it except a rounded hole around the hovered
 * candidate, rings that hole in the accent colour and draws the candidate's title in a dark pill.
 * Mouse entry and moves feed updateHover, which finds the frontmost candidate under the pointer
 * and repaints only the union of the old and new highlight areas. A left press records a candidate
 * and its release reports it through onPick; a right press or Escape calls onCancel. Each callback
 * may be left empty.
 */
#include "Capture/WindowHighlightView.h"

#include "Capture/PickerPanel.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vintrel {

namespace {
constexpr qreal windowDimAlpha = 0.42;
constexpr qreal ringRadius = 6;
constexpr qreal ringWidth = 2.5;
constexpr qreal pillAlpha = 0.72;
constexpr double pillPadX = 8;
constexpr double pillPadY = 4;
constexpr double pillGap = 8;
constexpr double sideMargin = 6;

QFont titleFont()
{
    return designFont::system(12, QFont::Medium);
}
} // namespace

WindowHighlightView::WindowHighlightView(DisplaySnapshot snapshot,
                                         std::vector<Candidate> candidates, QWidget *parent)
    : QWidget(parent), m_snapshot(std::move(snapshot)), m_candidates(std::move(candidates))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The widget takes the screen frame's size, so view and widget share width and height and only
    // y has to be flipped.
    resize(m_snapshot.screen().frame.size.toQt().toSize());
}

Rect WindowHighlightView::viewRect(const Candidate &candidate) const
{
    const Rect &screen = m_snapshot.screen().frame;
    // Example: a screen at (1920, 0) and a window at (2000, 100) give the view rect (80, 100).
    return candidate.cocoaFrame.offsetBy(-screen.minX(), -screen.minY());
}

QRectF WindowHighlightView::widgetRect(const Rect &r) const
{
    // The widget's top is the screen height less the rect's maxY: on a 1080-point screen a rect at
    // y 100, 200 high, has maxY 300 and lands at widget y 780.
    return QRectF(r.minX(), m_snapshot.screen().frame.height() - r.maxY(), r.width(), r.height());
}

Point WindowHighlightView::viewPoint(QPointF local) const
{
    return Point(local.x(), m_snapshot.screen().frame.height() - local.y());
}

std::optional<WindowHighlightView::Candidate> WindowHighlightView::candidateAt(Point p) const
{
    // The candidates are front to back, so the first hit is the frontmost window under the point.
    for (const Candidate &candidate : m_candidates) {
        if (viewRect(candidate).contains(p))
            return candidate;
    }
    return std::nullopt;
}

bool WindowHighlightView::updateHover(Point p)
{
    const std::optional<Candidate> under = candidateAt(p);
    // Unchanged when both are empty or both name the same id; then nothing is repainted.
    const bool same = (!under && !m_hover) || (under && m_hover && under->id == m_hover->id);
    if (same)
        return false;
    // Both the old and the new highlight are marked dirty, so the old ring and pill are erased
    // where the new ones are drawn.
    QRegion dirty;
    if (m_hover)
        dirty += highlightArea(*m_hover);
    m_hover = under;
    if (m_hover)
        dirty += highlightArea(*m_hover);
    update(dirty);
    return true;
}

QString WindowHighlightView::shownTitle(const Candidate &candidate) const
{
    // Window titles come from other programs: one plain line, no wider than the screen.
    QString line = candidate.title;
    // Control characters and line or paragraph separators become spaces, so the title draws as a
    // single line.
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    // Room for the text is the screen width less both side margins and both pill paddings, clamped
    // at 0: a 1920-point screen leaves 1920 − 12 − 16 = 1892.
    const double room = m_snapshot.screen().frame.width() - 2 * sideMargin - 2 * pillPadX;
    return QFontMetricsF(titleFont()).elidedText(line, Qt::ElideRight, std::max(0.0, room));
}

Rect WindowHighlightView::titleFrame(Size text, const Rect &r, Size bounds)
{
    const double pillWidth = text.width + 2 * pillPadX;
    const double pillHeight = text.height + 2 * pillPadY;
    double x = r.midX() - pillWidth / 2;
    x = std::max(x, sideMargin);
    // The right-hand bound is applied last, so it wins when the pill is too wide for both margins.
    x = std::min(x, bounds.width - pillWidth - sideMargin);
    // With y up, the pill sits above the window when that fits, else inside its top edge: for text
    // 16 high on a 1080-point screen, maxY 1000 gives 1032 ≤ 1080 and y 1008; maxY 1060 gives 1092
    // and y 1028, the pill's top 8 below the window's top.
    const double y = r.maxY() + pillGap + text.height + pillGap <= bounds.height
                         ? r.maxY() + pillGap
                         : r.maxY() - text.height - 2 * pillGap;
    return Rect(x, y, pillWidth, pillHeight);
}

Rect WindowHighlightView::titleRect(const Candidate &candidate) const
{
    const QFontMetricsF metrics(titleFont());
    const QString text = shownTitle(candidate);
    const Size textSize(metrics.horizontalAdvance(text), metrics.height());
    return titleFrame(textSize, viewRect(candidate), m_snapshot.screen().frame.size);
}

QRegion WindowHighlightView::highlightArea(const Candidate &candidate) const
{
    // The margin of 3 reaches past the half of the 2.5-point ring pen that lies outside the frame,
    // and toAlignedRect rounds outward.
    const int margin = 3;
    QRegion area(
        widgetRect(viewRect(candidate)).toAlignedRect().adjusted(-margin, -margin, margin, margin));
    // One extra point takes in the pill's antialiased edge.
    area += widgetRect(titleRect(candidate)).toAlignedRect().adjusted(-1, -1, 1, 1);
    return area;
}

void WindowHighlightView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    PickerPanel::drawFrozen(painter, m_snapshot, event->region());
    // The clip is set after the frozen picture, so the dimming and the highlight touch only the
    // region being repainted.
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath dim;
    // With odd-even filling, the rounded rect inside the full rect becomes a hole, leaving the
    // hovered window undimmed.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(rect());
    std::optional<QRectF> ring;
    if (m_hover) {
        ring = widgetRect(viewRect(*m_hover));
        dim.addRoundedRect(*ring, ringRadius, ringRadius);
    }
    painter.fillPath(dim, QColor::fromRgbF(0, 0, 0, windowDimAlpha));
    if (ring) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(designContext::accent(this), ringWidth));
        painter.drawRoundedRect(*ring, ringRadius, ringRadius);

        const QRectF pill = widgetRect(titleRect(*m_hover));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, pillAlpha));
        painter.drawRoundedRect(pill, ringRadius, ringRadius);
        painter.setFont(titleFont());
        painter.setPen(Qt::white);
        // The text is inset by the same padding titleFrame added around it.
        painter.drawText(pill.adjusted(pillPadX, pillPadY, -pillPadX, -pillPadY),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         shownTitle(*m_hover));
    }
    painter.end();
    // onPainted runs after painter.end(), once this paint is complete.
    if (onPainted)
        onPainted();
}

void WindowHighlightView::enterEvent(QEnterEvent *event)
{
    if (onBecameActive)
        onBecameActive();
    updateHover(viewPoint(event->position()));
}

void WindowHighlightView::mouseMoveEvent(QMouseEvent *event)
{
    // Only moves with no button held count as the view becoming active.
    if (!event->buttons() && onBecameActive)
        onBecameActive();
    updateHover(viewPoint(event->position()));
}

void WindowHighlightView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // A right press also drops a pending left press, so its release picks nothing.
        m_pressed.reset();
        if (onCancel)
            onCancel();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const Point p = viewPoint(event->position());
    // Falls back to a lookup when no hover was recorded, such as a press before any move.
    m_pressed = m_hover ? m_hover : candidateAt(p);
}

void WindowHighlightView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // m_pressed is cleared and copied before onPick runs, so the pick is reported once and the
    // callback gets its own copy.
    const Candidate picked = *std::exchange(m_pressed, std::nullopt);
    if (onPick)
        onPick(picked);
}

void WindowHighlightView::keyPressEvent(QKeyEvent *event)
{
    // Escape cancels; other keys go on to QWidget.
    if (event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vintrel
