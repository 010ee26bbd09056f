/*
 * Builds a pin's content widget. It takes the image view as a child that fills the whole area and
 * lays a small round close button over the top-right corner. It turns pointer, wheel and key input
 * into moves, resizes, fades and closes of the owning PinPanel. The panel is held through a
 * QPointer, so each handler checks that the panel still exists before touching it. A left press
 * first asks the window system to run the move, and tracks the pointer itself only when that
 * request fails; the press, move and release handlers share m_manualMove for that case.
 */
#include "MenuBar/PinChromeView.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "MenuBar/PinImageView.h"
#include "MenuBar/PinPanel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

namespace vintrel {

namespace {

// The round close button: a filled cross in the secondary label colour.
class PinCloseButton final : public QAbstractButton {
public:
    explicit PinCloseButton(QWidget *parent) : QAbstractButton(parent)
    {
        setToolTip(QCoreApplication::translate("PinChromeView", "Close"));
        setAccessibleName(QCoreApplication::translate("PinChromeView", "Close pin"));
        setCursor(Qt::ArrowCursor);
        // Without focus the button leaves the keyboard focus on the chrome view, so Escape and the
        // digit keys still reach it after the button is clicked.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A light disc behind the symbol keeps the cross readable on any image.
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignColors::white(0.85));
        // The disc is inset 2 points on each side, so on the 22-point button placed in resizeEvent
        // it is 18 points across, under a symbol drawn over the full rect.
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        // A pressed button draws the symbol at full alpha, an idle one at 0.9.
        peltoSymbols::paint(painter, QStringLiteral("xmark.circle.fill"), rect(),
                            isDown() ? DesignColors::secondary(ColorScheme::light, 1)
                                     : DesignColors::secondary(ColorScheme::light, 0.9));
    }
};

} // namespace

PinChromeView::PinChromeView(PinImageView *imageView, PinPanel *panel)
    : QWidget(panel), m_panel(panel), m_imageView(imageView), m_close(new PinCloseButton(this))
{
    // The image view becomes the last child added, so it would be stacked above the button created
    // earlier; the next line puts the button back on top.
    m_imageView->setParent(this);
    m_close->raise();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    connect(m_close, &QAbstractButton::clicked, this, &PinChromeView::closePin);
}

QColor PinChromeView::opaqueBackground()
{
    return QColor(0x2b, 0x2b, 0x2e);
}

void PinChromeView::closePin()
{
    if (m_panel)
        m_panel->close();
}

void PinChromeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The image covers the whole view. The button sits 6 points below the top and 6 in from the
    // right: in a 300-wide view its x is 272 and it ends at 294.
    m_imageView->setGeometry(rect());
    m_close->setGeometry(width() - 28, 6, 22, 22);
}

void PinChromeView::paintEvent(QPaintEvent *)
{
    // A translucent panel lets the desktop show through the image's rounded corners, so only an
    // opaque panel gets the dark fill, rounded with the image's radius.
    if (!m_panel || m_panel->isTranslucent())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousCorners::roundedRect(rect(), PinImageView::cornerRadius),
                     opaqueBackground());
}

void PinChromeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_panel)
        return;
    setCursor(Qt::ClosedHandCursor);
    QWindow *window = m_panel->windowHandle();
    // When the window system accepts the move, it runs the drag itself, so the cursor goes back to
    // the open hand straight away.
    if (window && window->startSystemMove()) {
        setCursor(Qt::OpenHandCursor);
        return;
    }
    // No window manager to run the move: follow the pointer ourselves.
    m_manualMove = event->globalPosition().toPoint() - m_panel->pos();
}

void PinChromeView::mouseMoveEvent(QMouseEvent *event)
{
    // This acts only during a manual move; a move run by the window system leaves m_manualMove
    // empty.
    if (m_manualMove && m_panel)
        m_panel->move(event->globalPosition().toPoint() - *m_manualMove);
}

void PinChromeView::mouseReleaseEvent(QMouseEvent *)
{
    m_manualMove.reset();
    setCursor(Qt::OpenHandCursor);
}

void PinChromeView::wheelEvent(QWheelEvent *event)
{
    // The event is accepted even when the panel is gone, so the wheel never propagates to a
    // parent.
    event->accept();
    if (!m_panel)
        return;
    // Points of scrolling: a touchpad's own distance, else 5 points per wheel notch.
    const double dy = !event->pixelDelta().isNull() ? event->pixelDelta().y()
                                                    : event->angleDelta().y() / 120.0 * 5;
    // Horizontal-only scrolling gives 0 here and changes nothing. One wheel notch (angle delta
    // 120) gives 5 points, which PinPanel::resized turns into 10 more points of width.
    if (dy == 0)
        return;
    const Size now = m_panel->frameSize();
    const Size next = PinPanel::resized(now, dy, m_panel->devicePixelRatioF());
    // resized() returns the size unchanged when growth would pass the side limit, so no geometry
    // change is made then.
    if (next != now)
        m_panel->resizeKeepingBottomLeft(next);
}

void PinChromeView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closePin();
        return;
    }
    const int key = event->key();
    // Qt's digit key codes are consecutive, so key minus Key_0 is the digit: 3 gives 0.3, 1 gives
    // 0.1, and 0 gives 1.0.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        if (m_panel)
            m_panel->setOpacity(key == Qt::Key_0 ? 1.0 : (key - Qt::Key_0) / 10.0);
        return;
    }
    QWidget::keyPressEvent(event);
}

void PinChromeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The view takes the focus on every show, so Escape and the digits work without a click first.
    setFocus(Qt::OtherFocusReason);
}

} // namespace vintrel
