#pragma once

#include "Editor/ConcealDraftOverlay.h"
#include "Editor/FramePreview.h"
#include "Editor/InlineCanvasTextView.h"
#include "Editor/LoupeSource.h"
#include "Markup/ImageGeometry.h"

#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QWidget>

namespace vintrel {

class CanvasMouseCatcher;
struct CanvasOverlays;
class EditorCanvasArea;
class EditorView;

// The shot area: the capture in its own coordinate space (view points, origin top-left, y
// down), sized to the layout. It paints, bottom to top, the backdrop fill, the capture with
// the frame's corners, shadow and border, and the overlays; over them lies the pointer
// catcher, sized to it, whose presses, drags and releases go to the editor with the layout of
// the moment; over that, while a text note is being typed, the inline text editor.
//
// It follows the pointer to report the colour of the capture's pixel under it, except during a
// drag or a drawing, and offers "Copy Text" on a right click. A drag step repaints only the
// union of the overlays' old and new bounds. GUI thread only.
class CanvasShot : public QWidget {
    Q_OBJECT
public:
    CanvasShot(EditorView &view, EditorCanvasArea &area);
    ~CanvasShot() override;

    // Follows the editor's state: size, inline editor, what to repaint.
    void refresh();

    CanvasMouseCatcher *catcher() const { return m_catcher; }
    // The inline text editor while a note is being typed.
    InlineCanvasTextView *textEditor() const { return m_textEditor; }
    // The overlays as they would be drawn now.
    CanvasOverlays overlays();
    // The whole pixels, in this widget's coordinates, that the capture hides completely, so
    // that what lies below need not be painted there; empty when it has transparent pixels.
    QRegion coveredRegion();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct BaseKey {
        const void *shown = nullptr;
        ImageGeometry::Layout layout;
        bool previewing = false;
        FrameStyle style;
        bool operator==(const BaseKey &other) const;
    };
    void wireCatcher();
    void syncTextEditor(const ImageGeometry::Layout &layout);
    void dropTextEditor();
    void hoverAt(std::optional<QPointF> point);
    BaseKey baseKey(const ImageGeometry::Layout &layout) const;
    // Whether the picture drawn for the capture has no transparent pixel.
    bool shownIsOpaque();

    EditorView &m_view;
    EditorCanvasArea &m_area;
    CanvasMouseCatcher *m_catcher;
    QPointer<InlineCanvasTextView> m_textEditor;
    FramePreview m_frame;
    LoupeSource m_loupe;
    DebouncedConcealDraft m_concealTrail;
    QRectF m_lastOverlayBounds;
    std::optional<BaseKey> m_lastBase;
};

} // namespace vintrel
