/*
 * Sets up the floating panel window and keeps its shape and position in step with the screen. The
 * constructor makes it a frameless, always-on-top tool window with a translucent background, sized
 * to the content. qtFrame and cocoaFrame convert between the layout's y-up frames and Qt's
 * top-left pixel geometry. Each show and each resize refits the window mask to the rounded outline
 * when an opaque backing is needed, and each show also asks for the window on every desktop.
 * Escape with no modifiers goes to onCancel, and an accepted close goes to onClose.
 */
#include "Intelligence/Translation/TranslateHUDPanel.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Surfaces/OpaqueBacking.h"
#include "Design/Tokens/DesignContext.h"
#include "Intelligence/Translation/WindowSlide.h"
#include "Platform/WindowHints.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

#include <cmath>

namespace vintrel {

TranslateHUDPanel::TranslateHUDPanel(const QSize &contentSize, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_slide(new WindowSlide(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing only hides the widget instead of deleting it, so the same panel can be shown again
    // after the window manager closes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    // The text boxes and fields take their colours from the palette: the scheme's.
    designContext::followSchemePalette(this);
    resize(contentSize);
}

TranslateHUDPanel::~TranslateHUDPanel() = default;

QRect TranslateHUDPanel::qtFrame(const Rect &cocoaFrame, const ScreenLayout &layout)
{
    // Qt's top-left corner is the frame's min x and max y, because max y is the top edge in y-up
    // space; the layout maps that point to global y-down coordinates.
    const Point topLeft = layout.quartzGlobalPoint(Point(cocoaFrame.minX(), cocoaFrame.maxY()));
    // Each value is rounded to the nearest whole pixel, so a width of 391.6 becomes 392.
    return QRect(int(std::lround(topLeft.x)), int(std::lround(topLeft.y)),
                 int(std::lround(cocoaFrame.width())), int(std::lround(cocoaFrame.height())));
}

Rect TranslateHUDPanel::cocoaFrame(const ScreenLayout &layout) const
{
    const QRect frame = geometry();
    // Goes the other way: Qt's y-down pixel geometry becomes a y-up frame through the same layout.
    return layout.cocoaGlobalRect(Rect(frame.x(), frame.y(), frame.width(), frame.height()));
}

void TranslateHUDPanel::setCocoaFrame(const Rect &frame, const ScreenLayout &layout)
{
    setGeometry(qtFrame(frame, layout));
}

void TranslateHUDPanel::orderFrontAndFocus()
{
    // show runs only when the panel is hidden, but raise and activate run on every call, so a
    // panel that is visible but covered comes to the front and takes the focus.
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void TranslateHUDPanel::orderOut()
{
    hide();
}

void TranslateHUDPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done here because the native window handle exists once the widget is shown.
    windowHints::showOnEveryDesktop(windowHandle());
    fitShape();
}

void TranslateHUDPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitShape();
}

void TranslateHUDPanel::fitShape()
{
    // Without a compositor the corners outside the rounded surface would show black: the window
    // takes the surface's shape instead.
    if (opaqueBacking::needed(this)) {
        const QPainterPath outline =
            continuousCorners::roundedRect(QRectF(rect()), panelCornerRadius);
        // The path is flattened to a polygon for the region, so the masked edge is whole pixels
        // with no anti-aliasing.
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
    } else {
        // With a compositor, the translucent background already shows through outside the corners.
        clearMask();
    }
}

void TranslateHUDPanel::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape cancels; Shift+Escape and other combinations go on to QWidget's handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (onCancel)
            onCancel();
        // The key is accepted even when onCancel is unset, so a bare Escape never goes on to a
        // parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TranslateHUDPanel::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // onClose runs only for a close that stays accepted after QWidget's handler.
    if (event->isAccepted() && onClose)
        onClose();
}

} // namespace vintrel
