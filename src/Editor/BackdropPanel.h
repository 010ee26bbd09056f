#pragma once

#include <QWidget>

namespace vintrel {

class AppModel;
class EditorView;

// The Backdrop panel of the editor, shown in the Backdrop popover at the width the editor
// gives it. It edits the model's frame style and may switch the editor's frame preview on.
// The frame controls are not here yet: the panel holds its title only.
class BackdropPanel : public QWidget {
    Q_OBJECT
public:
    BackdropPanel(AppModel &model, EditorView &editor, QWidget *parent = nullptr);

    // The width the editor gives the panel, in points.
    static constexpr int editorWidth = 320;

private:
    AppModel &m_model;
    EditorView &m_editor;
};

} // namespace vintrel
