#pragma once

#include "Editor/InkPaletteView.h"

#include <QAbstractButton>

namespace vintrel {

class AnimatedValue;
class EditorPopover;

// The colour well of the properties strip: a chip of the current ink on a small frosted
// plate. A click opens the ink palette in a popover below it, or closes it again; no pick
// closes it. The palette's reports are handed on to `onChange` unchanged.
class InkWellButton : public QAbstractButton {
    Q_OBJECT
public:
    InkWellButton(InkBinding ink, std::function<void(const QColor &)> onChange,
                  QWidget *parent = nullptr);
    ~InkWellButton() override;

    // The bound colour may have changed: redraws the chip and tells the palette.
    void inkChanged();
    bool isOpen() const;
    InkPaletteView *palette() const { return m_palette; }
    EditorPopover *popover() const { return m_popover; }

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void toggle();
    void updateTexts();

    InkBinding m_ink;
    std::function<void(const QColor &)> m_onChange;
    InkPaletteView *m_palette;
    EditorPopover *m_popover;
    AnimatedValue *m_hover;
};

} // namespace vintrel
