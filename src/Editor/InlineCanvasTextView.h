#pragma once

#include "Foundation/Geometry.h"
#include "Markup/Annotation.h"
#include "Markup/ImageGeometry.h"

#include <QColor>
#include <QPainterPath>
#include <QPlainTextEdit>

#include <functional>
#include <optional>

namespace vintrel {

// The text box typed straight onto the capture: plain text only, transparent, frameless, with
// no scroll bars, wrapping at its width, in the note's font. Ctrl+Return, Ctrl+Enter and Escape
// end the editing; Return alone breaks the line. It takes the keyboard one turn of the event
// loop after it is first shown. GUI thread only.
class InlineCanvasTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    // Where and how the editor of a text note sits on the canvas, in view points.
    struct Placement {
        Rect box;         // the note's text box
        QRectF frame;     // the text view: the box less the pads, never tiny
        double fontSize;  // view points
        QColor textColor; // the ink, or black or white on a bubble
        bool goofy = false;
        bool centered = false;
        // The bubble behind the text, filled with the note's colour; none without a bubble.
        std::optional<QPainterPath> bubble;
        QColor bubbleColor;
    };
    static Placement placement(const Annotation &note, const ImageGeometry::Layout &layout);

    explicit InlineCanvasTextView(QWidget *parent = nullptr);

    // The note it edits; a new note gets a new view.
    std::optional<QUuid> noteID;
    // Called with the text after each change, and to end the editing.
    std::function<void(const QString &)> onText;
    std::function<void()> onCommit;

    // Takes the current values: the text only when it differs, so the caret stays put.
    void apply(const Placement &placement, const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_focusAsked = false;
};

} // namespace vintrel
