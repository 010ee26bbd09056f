#pragma once

#include "Design/Surfaces/PeltoChromeBar.h"
#include "Markup/EditorTool.h"

#include <QAbstractButton>

#include <map>

namespace vintrel {

class AnimatedValue;
class EditorMenuButton;
class EditorView;

// One tool's glyph button: the tool's symbol, filled and in the accent colour while selected;
// the whole 30 x 26 rounded area answers clicks. It paints no highlight of its own except for
// the Backdrop button, whose selected look stands for its open popover.
class InstrumentButton : public QAbstractButton {
    Q_OBJECT
public:
    InstrumentButton(EditorTool tool, QWidget *parent = nullptr);

    EditorTool tool() const { return m_tool; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The Backdrop button draws its own pill while its popover is open.
    void setOwnPill(bool on);

    QSize sizeHint() const override { return {30, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    EditorTool m_tool;
    bool m_selected = false;
    bool m_ownPill = false;
};

// The row of tool buttons across the top of the editor: three groups divided by hairlines,
// then the More menu. A click chooses a tool, and the highlight pill slides to it; the
// Backdrop button opens the backdrop popover instead. Its controls never take the focus.
class InstrumentsBar : public PeltoChromeBar {
    Q_OBJECT
public:
    explicit InstrumentsBar(EditorView &view);

    // Re-reads the selected tool, the backdrop popover and the recognition state.
    void refresh();
    // Starts the pill's slide from where it is now to `tool`'s button; the tool change itself
    // follows. Choosing a tool by key moves the pill without the slide.
    void slidePillTo(EditorTool tool);
    // Where the pill is drawn now, in the bar's coordinates.
    QRectF pillRect() const;
    bool isSliding() const;

    InstrumentButton *button(EditorTool tool) const;
    QWidget *backdropButton() const { return button(EditorTool::backdrop); }
    EditorMenuButton *moreMenu() const { return m_more; }

    static constexpr int buttonSpacing = 2;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF buttonRect(EditorTool tool) const;

    EditorView &m_view;
    std::map<EditorTool, InstrumentButton *> m_buttons;
    EditorMenuButton *m_more = nullptr;
    QRectF m_pillFrom;
    AnimatedValue *m_slide;
};

} // namespace vintrel
