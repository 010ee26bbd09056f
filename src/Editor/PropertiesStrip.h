#pragma once

#include "Design/Surfaces/PeltoChromeBar.h"

#include <QHash>
#include <QStringList>

class QHBoxLayout;
class QScrollArea;

namespace vintrel {

class AnimatedValue;
class EditorView;
class InkWellButton;
class PeltoIconSegment;

// The properties strip under the instruments bar: for the current tool or selection, the
// colour well, the stroke-width or counter-size menu, the hand-drawn chip, the buttons that
// act on the selection, the per-kind style controls and a one-line hint. A strip wider than
// the window scrolls sideways without scroll bars; its controls never take the focus.
//
// Each control is named (objectName) after its role: "inkWell", "strokeSizeMenu",
// "handDrawnToggle", "counterSizeMenu", "divider", "uncrop", "duplicate", "delete",
// "arrowType", "startCap", "endCap", "pathMenu", "shapeFill", "corners", "shapeCorrection",
// "reassign", "units", "effect", "blurStrength", "matchBackground", "spotlightShape",
// "uncropChip", "bubble", "textFace", "textSize", "dash", "hint".
class PropertiesStrip : public PeltoChromeBar {
    Q_OBJECT
public:
    explicit PropertiesStrip(EditorView &view);

    // Re-reads the editor. `replaced` (a new tool or selection) brings new contents in with a
    // short fade; otherwise the controls update in place, or are rebuilt at once when the
    // set of controls changed (a new effect swaps the slider for the match chip).
    void refresh(bool replaced);
    // The names of the controls shown, in order, the selection buttons one by one.
    QStringList controlNames() const;
    // The shown control of that name; the first when several share it.
    QWidget *control(const QString &name) const;
    InkWellButton *inkWell() const { return m_well; }
    // The contents' fade, 0 to 1; 1 when settled.
    qreal transition() const;

private:
    // The controls the editor's state asks for, by name, in order.
    QStringList structure() const;
    QStringList contextStructure() const;
    void rebuild(bool animate);
    void addControl(QHBoxLayout &row, const QString &name);
    QWidget *makeControl(const QString &name);
    QWidget *makeContextControl(const QString &name);
    void updateValues();
    void updateContextValue(QWidget *control);
    // Sets the title of a menu's chrome label, when it differs.
    static void setMenuTitle(QWidget *menu, const QString &title);

    EditorView &m_view;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    // Kept across rebuilds, so an open palette stays open.
    InkWellButton *m_well;
    QStringList m_structure;
    // The shown controls by name (the first of a name), in the order built.
    QHash<QString, QWidget *> m_named;
    QList<QWidget *> m_shown;
    AnimatedValue *m_fade;
};

} // namespace vintrel
