#include "Editor/EditorWindowSizing.h"

#include <algorithm>
#include <cmath>

namespace vintrel::editorWindowSizing {

QSize contentSize(std::optional<Size> imageSize, const FrameStyle &style, bool previewing)
{
    const Size image = imageSize.value_or(fallbackImageSize);
    const double gutter = style.editorGutter(previewing);
    const double shadow = previewing ? std::max(style.shadowBlur, 8.0) : 0.0;
    const double width = image.width + chromeWidth + 2 * gutter + shadow;
    const double height = image.height + chromeHeight + 2 * gutter + shadow;
    return QSize(std::max(int(std::ceil(width)), minimumContent.width()),
                 std::max(int(std::ceil(height)), minimumContent.height()));
}

QRect frame(const Placement &placement)
{
    const QRect area = placement.visibleArea;
    const QMargins margins = placement.frameMargins;
    const int maxWidth = std::max(minimumLimits.width(), area.width() - screenAllowance);
    const int maxHeight = std::max(minimumLimits.height(), area.height() - screenAllowance);
    auto framed = [&](QSize content) { return content.grownBy(margins); };

    QSize size = framed(placement.content);
    if (size.width() > maxWidth || size.height() > maxHeight) {
        // The content shrinks, not the frame: the decorations keep their size.
        const double k =
            std::min({double(maxWidth) / size.width(), double(maxHeight) / size.height(), 1.0});
        // A hair of slack, so a product that lands on a whole number stays on it.
        auto scaled = [k](int length) { return int(std::floor(length * k + 1e-6)); };
        size = framed(QSize(scaled(placement.content.width()), scaled(placement.content.height())));
    }

    QRect placed;
    if (placement.policy == SizePolicy::exact) {
        placed = QRect(QPoint(area.x() + (area.width() - size.width()) / 2,
                              area.y() + (area.height() - size.height()) / 2),
                       size);
    } else {
        // Only real growth moves the window. The scaled content keeps its decorations, so the
        // frame can still run over the limits by a few points; measured against a window
        // already at the limits, that overrun would move it by half of it on every call and
        // walk it to the edge of the screen, while the cap below keeps its size.
        const QSize grown = size.boundedTo(QSize(maxWidth, maxHeight));
        const QRect current = placement.currentFrame;
        const int dx = std::max(0, grown.width() - current.width());
        const int dy = std::max(0, grown.height() - current.height());
        placed = QRect(current.x() - dx / 2, current.y() - dy / 2, current.width() + dx,
                       current.height() + dy);
    }

    // Inside the visible area; when too large, the left and top edges stay on screen, so the
    // title bar can always be reached.
    if (placed.x() + placed.width() > area.x() + area.width())
        placed.moveLeft(area.x() + area.width() - placed.width());
    if (placed.x() < area.x())
        placed.moveLeft(area.x());
    if (placed.y() + placed.height() > area.y() + area.height())
        placed.moveTop(area.y() + area.height() - placed.height());
    if (placed.y() < area.y())
        placed.moveTop(area.y());

    placed.setWidth(std::min(placed.width(), maxWidth));
    placed.setHeight(std::min(placed.height(), maxHeight));
    return placed;
}

} // namespace vintrel::editorWindowSizing
