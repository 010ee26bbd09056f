/*
 * Builds the "Recent" strip: a header label over a scroll area whose scroll bars are hidden,
 * holding a left-aligned row of one Thumbnail widget per shot. setShots replaces the stored list,
 * and rebuild deletes every old thumbnail before adding new ones in the list's order, each with
 * its own copy of the select callback and the image source. A Thumbnail remembers a left press;
 * moving past the platform's drag distance starts a copy drag of the full image, while a release
 * inside the widget with the press still remembered counts as a click. The static helpers give the
 * text for tooltips and accessible names.
 */
#include "MenuBar/RecentCaptures.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vintrel {

namespace {

// Shared by the clip and the outline stroke, so the border follows the clipped image's corners
// exactly.
constexpr qreal thumbnailCornerRadius = 5;

// One thumbnail: a click selects, a drag carries the image out.
class Thumbnail final : public QWidget {
public:
    Thumbnail(CaptureShot shot, std::function<void(const CaptureShot &)> onSelect,
              RecentCaptures::ImageSource imageOf)
        : m_shot(std::move(shot)), m_onSelect(std::move(onSelect)), m_imageOf(std::move(imageOf))
    {
        setFixedSize(RecentCaptures::thumbnailWidth, RecentCaptures::thumbnailHeight);
        setCursor(Qt::PointingHandCursor);
        // Titles come from outside: shown as plain text, never as markup.
        setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>")
                       .arg(RecentCaptures::tooltip(m_shot, QLocale()).toHtmlEscaped()));
        setAccessibleName(RecentCaptures::accessibilityLabel(m_shot));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // Inset by half a pixel so that the 1-pixel outline stroked along this same path falls on
        // whole pixels inside the widget.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        clip.addRoundedRect(bounds, thumbnailCornerRadius, thumbnailCornerRadius);
        painter.setClipPath(clip);
        // The full image is preferred; cropFor picks the source rectangle so it is cropped, not
        // stretched, into the thumbnail's shape.
        if (!m_shot.image.isNull()) {
            const QImage &bitmap = m_shot.image.bitmap();
            painter.drawImage(QRectF(rect()), bitmap,
                              RecentCaptures::cropFor(QSizeF(bitmap.size())));
        } else if (!m_shot.thumbnail.isNull()) {
            // Drawn already as the lines above would draw the whole image.
            painter.drawImage(QRectF(rect()), m_shot.thumbnail.bitmap());
        }
        // Clipping is off for the outline: stroked with the clip still on, the outer half of the
        // pen would be cut away.
        painter.setClipping(false);
        painter.setPen(QPen(DesignColors::primary(designContext::scheme(this), 0.15), 1));
        painter.drawPath(clip);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only a left press is remembered; presses of other buttons leave m_pressAt unchanged.
        if (event->button() == Qt::LeftButton)
            m_pressAt = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Waits until a left press is held and the pointer has gone the drag distance; with a
        // distance of 10, a move of (4, 5) has a Manhattan length of 9 and is still a possible
        // click.
        if (!m_pressAt || !(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - *m_pressAt).manhattanLength() <
                QApplication::startDragDistance())
            return;
        // Cleared before the drag runs, so the release that follows is not taken for a click; with
        // no image to drag, the gesture likewise ends as neither click nor drag.
        m_pressAt.reset();
        std::optional<Image> image;
        if (!m_shot.image.isNull())
            image = m_shot.image;
        else if (m_imageOf)
            image = m_imageOf(m_shot);
        if (!image || image->isNull())
            return;
        // The drag takes ownership of the mime data; exec runs until the drop or cancel, offering
        // only a copy, with a picture of this thumbnail under the pointer.
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setImageData(image->bitmap());
        drag->setMimeData(mime);
        drag->setPixmap(grab());
        drag->exec(Qt::CopyAction);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A click needs the press still remembered and the release inside the widget; releasing
        // outside cancels it.
        const bool click = m_pressAt && rect().contains(event->position().toPoint());
        m_pressAt.reset();
        if (click && event->button() == Qt::LeftButton && m_onSelect)
            m_onSelect(m_shot);
    }

private:
    CaptureShot m_shot;
    std::function<void(const CaptureShot &)> m_onSelect;
    RecentCaptures::ImageSource m_imageOf;
    // Where a left press landed; empty when no press is pending or it has already turned into a
    // drag.
    std::optional<QPoint> m_pressAt;
};

} // namespace

RecentCaptures::RecentCaptures(std::vector<CaptureShot> shots,
                               std::function<void(const CaptureShot &)> onSelect,
                               ImageSource imageOf, QWidget *parent)
    : QWidget(parent), m_onSelect(std::move(onSelect)), m_imageOf(std::move(imageOf))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *header = new QLabel(QStringLiteral("Recent"));
    header->setFont(designFont::system(11, QFont::DemiBold));
    header->setContentsMargins(10, 0, 10, 0);
    column->addWidget(header);
    designContext::followTextColour(
        header, [](ColorScheme scheme) { return DesignColors::secondary(scheme); });

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // Two more than a thumbnail's height, matching the strip's bottom margin of 2, so the row fits
    // without vertical scrolling.
    scroll->setFixedHeight(thumbnailHeight + 2);
    // The panel's width holds, whatever the strip would like.
    scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_strip = new QHBoxLayout(content);
    m_strip->setContentsMargins(10, 0, 10, 2);
    m_strip->setSpacing(6);
    // Left alignment packs a short list at the start instead of spreading the thumbnails across
    // the width.
    m_strip->setAlignment(Qt::AlignLeft);
    scroll->setWidget(content);
    // The scroll area turns on its widget's fill; the surface behind shows through instead.
    content->setAutoFillBackground(false);
    column->addWidget(scroll);
    // Called last, once m_strip exists, because rebuild fills it.
    setShots(std::move(shots));
}

void RecentCaptures::setShots(std::vector<CaptureShot> shots)
{
    m_shots = std::move(shots);
    rebuild();
}

void RecentCaptures::rebuild()
{
    // Empties the layout item by item; deleting each widget removes it from the strip.
    while (QLayoutItem *item = m_strip->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Adding to the layout makes each thumbnail a child of the content widget, which then owns it.
    for (const CaptureShot &shot : m_shots)
        m_strip->addWidget(new Thumbnail(shot, m_onSelect, m_imageOf));
}

QString RecentCaptures::tooltip(const CaptureShot &shot, const QLocale &locale)
{
    // Converted to local time first, so the tooltip shows the clock time where the user is, e.g.
    // "14:05".
    const QString time = locale.toString(shot.createdAt.toLocalTime().time(), QLocale::ShortFormat);
    if (shot.title.isEmpty())
        return time;
    // Joined by a middle dot: a shot titled "Invoice" gives "Invoice · 14:05".
    return shot.title + QStringLiteral(" \u00B7 ") + time;
}

QString RecentCaptures::accessibilityLabel(const CaptureShot &shot)
{
    return shot.title.isEmpty() ? QStringLiteral("Recent capture") : shot.title;
}

QRectF RecentCaptures::cropFor(const QSizeF &imageSize)
{
    return shotThumbnail::cropFor(imageSize);
}

} // namespace vintrel
