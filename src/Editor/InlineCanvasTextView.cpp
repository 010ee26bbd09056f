/*
 * Positions and runs the editor laid over a text note on the canvas. placement() turns a note and
 * the layout into view-space box, frame, font size, colours and an optional bubble path. apply()
 * pushes those values onto the widget, touching geometry, font, alignment and text only where they
 * differ, so repeated calls while the user types leave the caret alone. Typed text reaches the
 * owner through onText. Ctrl+Return, Ctrl+Enter and Escape go to onCommit instead of the editor.
 */
#include "Editor/InlineCanvasTextView.h"

#include "Markup/AnnotationHitTest.h"
#include "Markup/InkStyle.h"
#include "Markup/TextCallout.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace vintrel {

InlineCanvasTextView::Placement InlineCanvasTextView::placement(const Annotation &note,
                                                                const ImageGeometry::Layout &layout)
{
    Placement p;
    p.box = ImageGeometry::imageRectToView(AnnotationHitTest::textRect(note), layout);
    // The font size is scaled to view points. For example, a note of size 20 at scale 1.5 is drawn
    // at 30.
    p.fontSize = note.fontSize * layout.scale;
    p.goofy = note.textStyle == MarkupTextStyle::goofy;
    p.centered = note.textBubble;
    // Without a bubble the pads are 2 on each side.
    double horizontal = 2;
    double vertical = 2;
    if (note.textBubble) {
        p.textColor = TextCallout::contrastingFill(note.color);
        horizontal = TextCallout::horizontalPad(p.fontSize);
        vertical = TextCallout::verticalPad(p.fontSize);
        // The tail is converted to view points, so the bubble path shares the box's space.
        const Point tail = ImageGeometry::imageToView(TextCallout::resolvedTail(note), layout);
        p.bubble = TextCallout::shapePath(p.box, tail, p.fontSize);
        p.bubbleColor = note.color;
    } else {
        p.textColor = note.color;
    }
    // The frame is at least 20 wide and at least one line (1.2 × font size) high. For example, a
    // 100 × 30 box with font 30 and pads of 2 gives a frame of 96 × 36, centred on the box.
    const double width = std::max(p.box.width() - 2 * horizontal, 20.0);
    const double height = std::max(p.box.height() - 2 * vertical, 1.2 * p.fontSize);
    p.frame = QRectF(p.box.midX() - width / 2, p.box.midY() - height / 2, width, height);
    return p;
}

InlineCanvasTextView::InlineCanvasTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setBackgroundVisible(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    // Every edit, typed or undone, goes to onText. apply() blocks signals when it sets the text,
    // so the owner's own text is not echoed back.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (onText)
            onText(toPlainText());
    });
}

void InlineCanvasTextView::apply(const Placement &placement, const QString &text)
{
    // The box is fitted to the text exactly; Qt's layout wraps a line that only just fits,
    // so the view gets a caret's width to spare on each side.
    const QRect frame = placement.frame.adjusted(-2, 0, 2, 0).toAlignedRect();
    if (geometry() != frame)
        setGeometry(frame);
    QFont font = InkStyle::annotationFont(placement.fontSize, placement.goofy);
    if (this->font() != font)
        setFont(font);
    QPalette colors = palette();
    colors.setColor(QPalette::Text, placement.textColor);
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    QTextOption option = document()->defaultTextOption();
    const Qt::Alignment alignment = placement.centered ? Qt::AlignHCenter : Qt::AlignLeft;
    if (option.alignment() != alignment) {
        option.setAlignment(alignment);
        document()->setDefaultTextOption(option);
    }
    // The caret goes to the end because its old position may not exist in the new text.
    if (toPlainText() != text) {
        const QSignalBlocker quiet(this);
        setPlainText(text);
        moveCursor(QTextCursor::End);
    }
    // The box is refit as it grows; nothing ever scrolls out of sight.
    verticalScrollBar()->setValue(0);
}

void InlineCanvasTextView::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Escape commits like Ctrl+Return does; there is no cancel key here.
    if ((enter && (event->modifiers() & Qt::ControlModifier)) || event->key() == Qt::Key_Escape) {
        event->accept();
        if (onCommit)
            onCommit();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void InlineCanvasTextView::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    // Focus is asked for only on the first show; later shows leave the focus where it is.
    if (m_focusAsked)
        return;
    m_focusAsked = true;
    // A turn later, once the window has placed it.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace vintrel
