#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QRectF>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace vintrel {

class CapturePopoverView;

// The upper part of the popover: the preview image (fitted into the preview size, centred
// across the popover's width), the metadata strip along its bottom edge, and above that the
// toast, or the hovered action's name. A click runs Edit; a drag hands the preview image to
// another program (image/png, and a PNG file in the private temporary folder for file
// managers). GUI thread only.
class PopoverPreview : public QWidget {
    Q_OBJECT
public:
    explicit PopoverPreview(CapturePopoverView &view);

    // The preview image's rectangle within this widget.
    QRectF imageRect() const;
    // Whether the metadata strip shows, and whether it shows the naming row.
    bool showsMetadata() const;
    bool showsNaming() const;
    // The lines of the title and of the summary as drawn: at most two each, the last elided.
    QStringList titleLines() const;
    QStringList summaryLines() const;
    // The capsule's text: the toast, else the failure note, else the hovered action's name;
    // none without any.
    std::optional<QString> capsuleText() const;
    // The capsule as drawn: its text, lines, place and kind.
    struct Capsule {
        QString text;
        QStringList lines; // one, or up to two for a failure
        QRectF rect;
        bool saved = false;  // a toast of a save: the check mark, in green
        bool failed = false; // the failure note: the cross, in red
        bool elided = false; // the lines do not hold the whole text, which shows on hover
    };
    std::optional<Capsule> capsule() const;

    // Brings the strip up to date with the view's state.
    void refresh();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintMetadata(QPainter &painter);
    void paintCapsule(QPainter &painter, const Capsule &shown);
    void startDrag();

    CapturePopoverView &m_view;
    std::optional<QPoint> m_pressAt;
    QTimer m_spin;
    QElapsedTimer m_spinClock;
};

} // namespace vintrel
