// The toolbar's readouts: the colour under the pointer and its copy, the image size, the zoom.

#include "Editor/EditorView.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "App/ColorText.h"
#include "App/CommandFeedback.h"
#include "Editor/EditorCanvasArea.h"
#include "Foundation/Scheduler.h"
#include "Markup/ImageGeometry.h"
#include "Platform/Clipboard.h"
#include "Rendering/PixelTools.h"

#include <cmath>

namespace vintrel {

QString EditorView::dimensionLabel(const Image &image)
{
    static const QString times = QStringLiteral(" × ");
    if (CapturePreferences::showLogicalPixels()) {
        const Size size = image.size();
        return QString::number(std::int64_t(std::trunc(size.width))) + times +
               QString::number(std::int64_t(std::trunc(size.height))) + QStringLiteral(" pt");
    }
    return QString::number(image.pixelWidth()) + times + QString::number(image.pixelHeight()) +
           QStringLiteral(" px");
}

QString EditorView::zoomLabel() const
{
    if (m_fitZoom)
        return QStringLiteral("Fit");
    // Halves round away from zero.
    return QString::number(std::llround(m_zoom * 100)) + QLatin1Char('%');
}

QColor EditorView::displayedColor() const
{
    if (m_copiedColor)
        return *m_copiedColor;
    if (m_hoverColor)
        return *m_hoverColor;
    return m_style.ink;
}

QString EditorView::displayedColorText() const
{
    if (m_copiedHex)
        return *m_copiedHex;
    return colorText::formatted(m_hoverColor ? *m_hoverColor : m_style.ink);
}

void EditorView::copyColor(const QColor &color)
{
    const QString text = colorText::formatted(color);
    if (!Clipboard::shared().setText(text)) {
        flash(commandFeedback::failed("Copy", commandFeedback::clipboardRefused()));
        return;
    }
    Batch batch(*this);
    m_copiedColor = color;
    m_copiedHex = text;
    markDirty(dirtyToolbar);
    flash(QStringLiteral("Copied ") + text);
    // A newer copy of another text keeps its mark: the older timer finds the text changed.
    Scheduler::shared().after(copiedColorSeconds, this, [this, text] {
        if (m_copiedHex == text) {
            m_copiedColor.reset();
            m_copiedHex.reset();
            markDirty(dirtyToolbar);
        }
    });
}

void EditorView::copyDisplayedColor()
{
    copyColor(m_hoverColor ? *m_hoverColor : m_style.ink);
}

void EditorView::copyHoverColor()
{
    if (m_hoverColor)
        copyColor(*m_hoverColor);
}

void EditorView::copyTextColor()
{
    const std::optional<Image> &image = m_model.capturedImage();
    if (!image || !m_hoverPoint)
        return;
    // The pointer was read in the canvas's view points; the layout it was read with is the
    // canvas's current one, as the canvas reads the hover colour with it too.
    const Point at = ImageGeometry::viewToImage(Point(m_hoverPoint->x(), m_hoverPoint->y()),
                                                m_canvasArea->layout());
    if (const std::optional<QColor> darkest = PixelTools::darkest(*image, at))
        copyColor(*darkest);
}

} // namespace vintrel
