/*
 * Builds and runs one pin's window. The constructor makes the window translucent when the display
 * server provides window pixmaps, computes the first size with fitted(), and fills the window with
 * a PinChromeView through a margin-free layout. m_frameSize holds the unrounded size that wheel
 * resizes build on, while the window shows it rounded; resizeEvent adopts a size set from outside.
 * A close hands the focus back or forgets it, then runs onClose once, which PinController uses to
 * drop and delete the panel.
 */
#include "MenuBar/PinPanel.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "MenuBar/PinChromeView.h"
#include "MenuBar/PinImageView.h"
#include "Platform/DisplayServer.h"
#include "Platform/WindowHints.h"

#include <QCloseEvent>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

QSize rounded(Size size)
{
    return QSize(int(std::lround(size.width)), int(std::lround(size.height)));
}

} // namespace

PinPanel::PinPanel(const Image &image, const std::optional<Size> &visibleArea)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_image(image), m_translucent(DisplayServer::shared().providesWindowPixmaps()),
      m_frameSize(fitted(image.size(), visibleArea)),
      m_chrome(new PinChromeView(new PinImageView(image), this))
{
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    // Closing does not delete the widget; whoever owns the pin frees it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(int(minimumWidth), int(minimumHeight));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chrome);
    resize(rounded(m_frameSize));
}

PinPanel::~PinPanel() = default;

Size PinPanel::fitted(Size imageSize, const std::optional<Size> &visibleArea)
{
    const double w = std::max(imageSize.width, 0.0);
    const double h = std::max(imageSize.height, 0.0);
    // The image is only ever scaled down, to 420 wide: a 1680 × 1050 image gets s = 0.25 and opens
    // at 420 × 262.5, while a 300-wide image keeps s = 1. The max with 1 avoids dividing by a zero
    // width.
    const double s = std::min(1.0, 420 / std::max(w, 1.0));
    double width = w * s;
    double height = h * s;
    // A tall scrolling capture must still open with its close button on screen.
    if (visibleArea && visibleArea->width > 0 && visibleArea->height > 0 &&
        (width > visibleArea->width || height > visibleArea->height)) {
        // Example: a 420 × 3000 scrolling capture on a 1920 × 1040 area scales by 1040/3000 ≈
        // 0.347 to about 146 × 1040, and the floor below then lifts the width to 160.
        const double fit = std::min(visibleArea->width / std::max(width, 1.0),
                                    visibleArea->height / std::max(height, 1.0));
        width *= fit;
        height *= fit;
    }
    return Size(std::max(width, 160.0), std::max(height, 100.0));
}

Size PinPanel::resized(Size size, double dy, double scale)
{
    // The aspect comes from the current size: a 400 × 300 pin with dy 5 becomes 410 × 307.5.
    const double aspect = size.height / std::max(size.width, 1.0);
    const double width = std::max(minimumWidth, size.width + 2 * dy);
    const double height = std::max(minimumHeight, width * aspect);
    // At scale 2 the limit is 16383.5 points; scales below 1 count as 1.
    const double limit = largestSide / std::max(scale, 1.0);
    const bool grows = width > size.width || height > size.height;
    // Only growth is refused, so a pin already past the limit can still be shrunk.
    if (grows && (std::ceil(width) > limit || std::ceil(height) > limit))
        return size;
    return Size(width, height);
}

void PinPanel::resizeKeepingBottomLeft(Size size)
{
    const QRect old = geometry();
    // m_frameSize is set before setGeometry, so resizeEvent finds the window at the rounded size
    // and keeps the unrounded value.
    m_frameSize = size;
    const QSize whole = rounded(size);
    // Qt's y grows downwards: the bottom edge stays, the top moves.
    setGeometry(QRect(QPoint(old.x(), old.y() + old.height() - whole.height()), whole));
    repaint();
}

void PinPanel::setOpacity(double value)
{
    m_opacity = std::clamp(value, 0.1, 1.0);
    // Only the image view fades; the window opacity stays at 1, so the close button and the opaque
    // background stay solid.
    m_chrome->imageView().setAlpha(m_opacity);
    setWindowOpacity(1.0);
}

void PinPanel::orderFrontAndFocus()
{
    // The window that has the focus is remembered before the pin takes it.
    m_focusReturn.remember();
    // winId() creates the native window, so windowHandle() exists for the taskbar hint, which is
    // set before the first show.
    winId();
    windowHints::keepOutOfTaskbar(windowHandle());
    show();
    raise();
    activateWindow();
}

void PinPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    windowHints::showOnEveryDesktop(windowHandle());
}

void PinPanel::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A refused close, or any close after the first, stops here, so onClose runs once.
    if (!event->isAccepted() || m_closed)
        return;
    m_closed = true;
    // The focus is handed back only when the pin held it; otherwise the remembered window is
    // dropped.
    if (isActiveWindow())
        m_focusReturn.restore();
    else
        m_focusReturn.forget();
    if (onClose)
        onClose();
}

void PinPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize by other hands (the window manager) becomes the pin's size.
    if (size() != rounded(m_frameSize))
        m_frameSize = Size(width(), height());
    updateMask();
}

void PinPanel::updateMask()
{
    // A translucent pin's corners are already see-through. An opaque one is cut to the rounded
    // outline, rebuilt on each resize.
    if (m_translucent)
        return;
    const QPainterPath outline =
        continuousCorners::roundedRect(QRectF(rect()), PinImageView::cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

} // namespace vintrel
