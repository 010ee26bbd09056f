#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QPointer>
#include <QWidget>

namespace vintrel {

// A small floating panel that opens below the control that asked for it, with the content it
// is given. Escape, a press anywhere outside it (and outside that control) or its window's
// going off screen dismisses it.
// It is a frameless tool window rather than a grabbing popup, so a dialog it opens (a colour
// picker) can take the pointer and the keys while it stays open. It stands over its own
// window only, not in the layer above ordinary windows, so the floating panels and notices of
// ours stay over it. Owned by `owner`; hidden, not destroyed, when dismissed. GUI thread only.
class EditorPopover : public QWidget {
    Q_OBJECT
public:
    EditorPopover(QWidget *content, QWidget *owner, int padding = 0);
    ~EditorPopover() override;

    // Shows the panel centred under `anchor`, 6 points below it, kept on the anchor's screen.
    void showBelow(QWidget *anchor);
    // Hides it; emits dismissed() when it was shown.
    void dismiss();
    QWidget *content() const { return m_content; }
    QWidget *anchor() const { return m_anchor; }

    static constexpr int gap = 6;
    static constexpr qreal cornerRadius = 12;
    // The panel's background, under its content.
    static QColor fill(ColorScheme scheme);

signals:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isInside(QWidget *widget) const;

    QWidget *m_content;
    QPointer<QWidget> m_anchor;
};

} // namespace vintrel
