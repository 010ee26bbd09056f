#pragma once

#include <QToolBar>

namespace vintrel {

class ColorReadout;
class EditorView;
class SizeReadout;
class ToolbarButton;
class ZoomReadout;

// The editor window's toolbar: the commands Undo, Redo, Copy, Save, Show Folder and Pin on
// the leading side, the colour, size and zoom readouts on the trailing side. Fixed in place;
// none of its controls takes the keyboard focus, so keys stay with the editor. The buttons are
// named "undo", "redo", "copy", "save", "showFolder" and "pin".
class EditorToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit EditorToolbar(EditorView &view);

    // Re-reads what the buttons and readouts show from the editor and its model.
    void refresh();

    ColorReadout *colorReadout() const { return m_color; }
    SizeReadout *sizeReadout() const { return m_size; }
    ZoomReadout *zoomReadout() const { return m_zoom; }

    static constexpr int height = 44;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EditorView &m_view;
    ToolbarButton *m_undo = nullptr;
    ToolbarButton *m_redo = nullptr;
    ToolbarButton *m_save = nullptr;
    ColorReadout *m_color;
    SizeReadout *m_size;
    ZoomReadout *m_zoom;
};

} // namespace vintrel
