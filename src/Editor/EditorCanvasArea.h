#pragma once

#include "Markup/ImageGeometry.h"

#include <QWidget>

class QScrollArea;

namespace vintrel {

class EditorView;

// The canvas area of the editor: a transparency checkerboard and, on it, the capture's
// preview (the capture with its markup drawn in) fitted to the area, or at the editor's fixed
// zoom in a scroll view; without a capture, an empty-state card. The pointer over the capture
// reports the capture's pixel colour to the editor; a right click offers "Copy Text".
//
// The drawing gestures, the overlays and the backdrop preview are not here yet: markup shows
// as the model's preview draws it.
class EditorCanvasArea : public QWidget {
    Q_OBJECT
public:
    explicit EditorCanvasArea(EditorView &view);

    // Re-reads the capture, zoom and frame preview.
    void refresh();
    // Where the capture sits in the shot area now; view points, origin top-left.
    ImageGeometry::Layout layout() const;
    QWidget *shot() const { return m_shot; }
    QWidget *emptyState() const { return m_empty; }

    // The checkerboard's tile: 20 points, 10-point squares, darker bottom-left and top-right.
    static QImage checkerTile(bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class CanvasShot;
    QSize viewport() const;

    EditorView &m_view;
    QScrollArea *m_scroll;
    QWidget *m_shot;
    QWidget *m_empty;
};

} // namespace vintrel
