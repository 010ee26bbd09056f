#pragma once

#include "App/CaptureShot.h"
#include "App/ShotThumbnail.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace vintrel {

// The "Recent" strip of the tray panel: a small thumbnail per capture, in the order given,
// drawn from the shot's image or, for a shot that holds none, from its thumbnail. A click hands
// the capture to `onSelect`; dragging a thumbnail out carries its image, which `imageOf` reads
// for a shot that does not hold it (none: nothing is dragged). GUI thread.
class RecentCaptures : public QWidget {
    Q_OBJECT

public:
    using ImageSource = std::function<std::optional<Image>(const CaptureShot &)>;

    // Five thumbnails, their gaps and the strip's side margins fit the panel's 288 points
    // inside its padding.
    static constexpr int thumbnailWidth = shotThumbnail::width;
    static constexpr int thumbnailHeight = shotThumbnail::height;

    RecentCaptures(std::vector<CaptureShot> shots,
                   std::function<void(const CaptureShot &)> onSelect, ImageSource imageOf = {},
                   QWidget *parent = nullptr);

    void setShots(std::vector<CaptureShot> shots);
    const std::vector<CaptureShot> &shots() const { return m_shots; }

    // The capture time alone when the title is empty, else "title · time"; the time in the
    // locale's short form. Plain text.
    static QString tooltip(const CaptureShot &shot, const QLocale &locale);
    // The title, or "Recent capture" without one.
    static QString accessibilityLabel(const CaptureShot &shot);
    // The part of an image of `imageSize` that fills a thumbnail with its aspect kept.
    static QRectF cropFor(const QSizeF &imageSize);

private:
    void rebuild();

    std::vector<CaptureShot> m_shots;
    std::function<void(const CaptureShot &)> m_onSelect;
    ImageSource m_imageOf;
    QHBoxLayout *m_strip = nullptr;
};

} // namespace vintrel
