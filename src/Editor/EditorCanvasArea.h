#pragma once

#include "Markup/ImageGeometry.h"

#include <QWidget>

#include <optional>

class QScrollArea;

namespace vintrel {

class CanvasShot;
class EditorView;

// The canvas band of the editor: a transparency checkerboard and, on it, the shot area (the
// capture with its frame preview, the overlays, the pointer catcher and the inline text
// editor) fitted to the band, or at the editor's fixed zoom in a scroll view; without a
// capture, an empty-state card. Scroll bars and the wheel scroll only in fixed zoom. A change
// of scale keeps the image point at the middle of the view where it was.
//
// The layout is worked out afresh from the editor's state whenever it is asked for; the
// pointer handlers get the layout of the moment of each event. GUI thread only.
class EditorCanvasArea : public QWidget {
    Q_OBJECT
public:
    explicit EditorCanvasArea(EditorView &view);
    ~EditorCanvasArea() override;

    // Re-reads the capture, zoom, frame preview, gesture and selection, and repaints what they
    // changed.
    void refresh();
    // Where the capture sits in the shot area now; view points, origin top-left.
    ImageGeometry::Layout layout() const;
    // The size the canvas offers the shot area.
    QSize viewportSize() const;
    CanvasShot *shot() const { return m_shot; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *emptyState() const { return m_empty; }

    // The checkerboard's tile: 20 points, 10-point squares, darker bottom-left and top-right.
    static QImage checkerTile(bool dark);
    // The empty state's second line.
    static QString emptyStateHint();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    EditorView &m_view;
    QScrollArea *m_scroll;
    CanvasShot *m_shot;
    QWidget *m_empty;
    // The scale and image origin the shot was last laid out with.
    std::optional<double> m_shownScale;
    Point m_shotOrigin;
};

} // namespace vintrel
