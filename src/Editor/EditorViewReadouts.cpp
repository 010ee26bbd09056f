// The toolbar's readouts: the colour under the pointer and its copy, the image size, the zoom.

#include "Editor/EditorView.h"

#include "App/CapturePreferences.h"
#include "App/ColorText.h"
#include "Foundation/Scheduler.h"
#include "Platform/Clipboard.h"

#include <QCoreApplication>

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
    return m_ink;
}

QString EditorView::displayedColorText() const
{
    if (m_copiedHex)
        return *m_copiedHex;
    return ColorText::formatted(m_hoverColor ? *m_hoverColor : m_ink);
}

void EditorView::copyColor(const QColor &color)
{
    const QString text = ColorText::formatted(color);
    if (!Clipboard::shared().setText(text)) {
        flash(QStringLiteral("Copy failed — ") +
              QCoreApplication::translate("EditorView", "The clipboard did not take it."));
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
    copyColor(m_hoverColor ? *m_hoverColor : m_ink);
}

void EditorView::copyHoverColor()
{
    if (m_hoverColor)
        copyColor(*m_hoverColor);
}

} // namespace vintrel
