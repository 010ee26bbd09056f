/*
 * Paints one display-picker panel and turns pointer and key input into pick or cancel callbacks.
 * Each paint lays down a tint first, then a border, then a centred dark card holding the title and
 * the detail. With a snapshot, the tint goes over the frozen picture; without one, it replaces the
 * window's transparent pixels. Enter and leave flip the hover state, which drives the tint's
 * opacity and the border's pen. A left press arms m_pressed, and only the matching left release
 * fires onPick; a right press or Escape fires onCancel. onPainted runs after every paint.
 */
#include "Capture/DisplayHighlightView.h"

#include "Capture/PickerPanel.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vintrel {

namespace {
constexpr qreal borderInset = 8;
constexpr qreal borderRadius = 10;
constexpr qreal cardRadius = 16;
constexpr qreal cardAlpha = 0.68;
// Added to the wider text's width and to the two texts' summed height, so the card has 28 points
// of room on each side.
constexpr qreal cardPadWidth = 56;
constexpr qreal cardPadHeight = 44;
constexpr qreal titleLift = 12;
constexpr qreal detailDrop = 4;
} // namespace

DisplayHighlightView::DisplayHighlightView(QString title, QString detail,
                                           std::optional<DisplaySnapshot> snapshot, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_detail(std::move(detail)),
      m_snapshot(std::move(snapshot))
{
    setMouseTracking(true);
    // StrongFocus lets the window's setFocus hand this view the key events that keyPressEvent
    // turns into a cancel.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // With a snapshot, the frozen picture and the tint cover every pixel, so Qt need not clear the
    // background before painting.
    if (m_snapshot) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
}

void DisplayHighlightView::setHovering(bool hovering)
{
    // Skips the repaint when the state is unchanged.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    update();
}

void DisplayHighlightView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_snapshot) {
        PickerPanel::drawFrozen(painter, *m_snapshot, event->region());
        // Blended over the picture, so a hovered screen (0.12) looks clearer than the others
        // (0.42).
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, tintOpacity()));
    } else {
        // Over the live screen: the tint replaces the window's transparent pixels.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, tintOpacity()));
        // Back to blending, so the border, card and text draw over the tint rather than replacing
        // it.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.setRenderHint(QPainter::Antialiasing);

    // Inset 8 points on every side: on a 1920 × 1080 view, the border spans 1904 × 1064.
    const QRectF border =
        QRectF(rect()).adjusted(borderInset, borderInset, -borderInset, -borderInset);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(m_hovering ? QPen(designContext::accent(this), 5)
                              : QPen(QColor::fromRgbF(1, 1, 1, 0.6), 3));
    painter.drawRoundedRect(border, borderRadius, borderRadius);

    const QFont titleFont = designFont::system(28, QFont::DemiBold);
    QFont detailFont = designFont::system(15, QFont::Normal);
    detailFont.setStyleHint(QFont::Monospace); // digits of one width
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF detailMetrics(detailFont);
    const QSizeF titleSize(titleMetrics.horizontalAdvance(m_title), titleMetrics.height());
    const QSizeF detailSize(detailMetrics.horizontalAdvance(m_detail), detailMetrics.height());
    const QPointF centre = QRectF(rect()).center();
    // Example: a 200 × 34 title and a 100 × 18 detail give a 256 × 96 card, centred on the view.
    const QSizeF card(std::max(titleSize.width(), detailSize.width()) + cardPadWidth,
                      titleSize.height() + detailSize.height() + cardPadHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, cardAlpha));
    painter.drawRoundedRect(QRectF(centre - QPointF(card.width() / 2, card.height() / 2), card),
                            cardRadius, cardRadius);
    // The title's box sits 12 points above the card's centre, the detail's 8 points below it.
    const QRectF titleBox(centre.x() - titleSize.width() / 2,
                          centre.y() - titleSize.height() / 2 - titleLift, titleSize.width(),
                          titleSize.height());
    // The detail's top lies half the title height minus 4 below the centre, which is 8 points
    // under the title box's bottom; with a 34-point title, it starts 13 points below the centre.
    const QRectF detailBox(centre.x() - detailSize.width() / 2,
                           centre.y() + titleSize.height() / 2 - detailDrop, detailSize.width(),
                           detailSize.height());
    painter.setPen(Qt::white);
    painter.setFont(titleFont);
    painter.drawText(titleBox, Qt::AlignCenter | Qt::TextSingleLine, m_title);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.75));
    painter.setFont(detailFont);
    painter.drawText(detailBox, Qt::AlignCenter | Qt::TextSingleLine, m_detail);
    // The painter is ended before the callback, so onPainted runs with this paint's drawing
    // finished.
    painter.end();
    if (onPainted)
        onPainted();
}

void DisplayHighlightView::enterEvent(QEnterEvent *)
{
    setHovering(true);
}

void DisplayHighlightView::leaveEvent(QEvent *)
{
    setHovering(false);
}

void DisplayHighlightView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Clearing m_pressed means a left press made before this right press picks nothing on its
        // release.
        m_pressed = false;
        if (onCancel)
            onCancel();
    } else if (event->button() == Qt::LeftButton) {
        m_pressed = true;
    }
}

void DisplayHighlightView::mouseReleaseEvent(QMouseEvent *event)
{
    // std::exchange reads and clears the flag in one step, so a release without an earlier left
    // press here does nothing, and each press picks at most once.
    if (event->button() != Qt::LeftButton || !std::exchange(m_pressed, false))
        return;
    if (onPick)
        onPick();
}

void DisplayHighlightView::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed here; every other key goes on to QWidget.
    if (event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vintrel
