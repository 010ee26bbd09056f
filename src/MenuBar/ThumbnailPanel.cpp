/*
 * A frameless, always-on-top tool window holding one CapturePopoverView. orderFrontAndFocus
 * records where the focus was before showing; retire restores or drops that record, hides the
 * window, then hands the cleanup to the view, or deletes the panel itself when no view was set.
 */
#include "MenuBar/ThumbnailPanel.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "MenuBar/CapturePopoverView.h"
#include "Platform/WindowHints.h"

#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>

namespace vintrel {

ThumbnailPanel::ThumbnailPanel(const QSize &size, bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_translucent(translucent)
{
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    // Closing never deletes the panel; only retire leads to freeing it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Capture"));
    setFixedSize(size);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

ThumbnailPanel::~ThumbnailPanel() = default;

void ThumbnailPanel::setView(CapturePopoverView *view)
{
    m_view = view;
    layout()->addWidget(view);
    setFocusProxy(view);
}

void ThumbnailPanel::orderFrontAndFocus()
{
    m_focusReturn.remember();
    // Creates the native window so that windowHandle() exists for the taskbar hint before show().
    winId();
    windowHints::keepOutOfTaskbar(windowHandle());
    show();
    raise();
    activateWindow();
}

void ThumbnailPanel::retire()
{
    // The focus is handed back only while the panel holds it, so a window the user has since moved
    // to keeps it.
    if (isActiveWindow())
        m_focusReturn.restore();
    else
        m_focusReturn.forget();
    hide();
    if (m_view)
        m_view->retire();
    else
        deleteLater();
}

void ThumbnailPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    windowHints::showOnEveryDesktop(windowHandle());
}

void ThumbnailPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A translucent panel draws its own corners; only an opaque one is cut to the outline by a
    // mask.
    if (m_translucent)
        return;
    const QPainterPath outline = continuousCorners::roundedRect(QRectF(rect()), cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

} // namespace vintrel
