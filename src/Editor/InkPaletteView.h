#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QColorDialog;

namespace vintrel {

class InkSwatchButton;

// Read and write access to a colour that its owner keeps.
struct InkBinding {
    std::function<QColor()> get;
    std::function<void(const QColor &)> set;
};

// The ink palette: eight preset swatches in two rows of four, a line reading out a colour's
// hex text, and a "Custom" colour picker. It owns no colour. A preset click only reports the
// preset through `onChange`; the picker writes the bound colour itself. While the palette is
// shown, every change of the bound colour (whoever made it) is reported through `onChange`
// once inkChanged() tells the palette about it, so a preset that differs from the ink reaches
// the handler twice: directly and after the handler stored it.
class InkPaletteView : public QWidget {
    Q_OBJECT
public:
    InkPaletteView(InkBinding ink, std::function<void(const QColor &)> onChange,
                   QWidget *parent = nullptr);
    ~InkPaletteView() override;

    // "#FE0000", "#AF52DE", "#FFD60A", "#FF375F", "#30D158", "#64D2FF", "#1C1C1E", "#F2EDE4".
    static const std::vector<QColor> &defaults();

    // The bound colour may have changed: redraws, and reports a change while shown.
    void inkChanged();
    // The text of the readout line: the swatch under the pointer, else the bound colour.
    QString readout() const;
    // The preset swatches, in grid order.
    const std::vector<InkSwatchButton *> &swatches() const { return m_swatches; }
    // Opens the custom colour picker over the palette.
    void openCustomPicker();
    QColorDialog *customPicker() const { return m_picker; }

    static constexpr int paletteWidth = 188;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovered(std::optional<QColor> color);

    InkBinding m_ink;
    std::function<void(const QColor &)> m_onChange;
    std::optional<QColor> m_hovered;
    // The bound colour as last seen, so only a change is reported.
    QColor m_seen;
    std::vector<InkSwatchButton *> m_swatches;
    QColorDialog *m_picker = nullptr;
};

// The outline that keeps the edge of a patch of ink `color` (a swatch, the well's chip, the
// colour readout's dot) in sight on each of the opaque `surfaces` it is seen against (all light
// or all dark), made from the `edge` the design strokes it with and stroked inside the patch:
// nothing when the ink itself stands out from each by 3:1.
std::optional<QColor> inkOutlineOn(const QColor &color, std::initializer_list<QColor> surfaces,
                                   const QColor &edge);

// One preset of the palette: a rounded square of its colour, ringed while it is the ink,
// growing a little under the pointer. Its tooltip and accessible name are its hex text.
class InkSwatchButton : public QWidget {
    Q_OBJECT
public:
    InkSwatchButton(const QColor &color, std::function<void()> onSelect,
                    std::function<void(bool)> onHoverChange, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovered() const { return m_hovered; }
    // The swatch's shadow opacity: none for the near-black preset, which it would muddy.
    qreal shadowOpacity() const;
    void click() { m_onSelect(); }

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_color;
    std::function<void()> m_onSelect;
    std::function<void(bool)> m_onHoverChange;
    bool m_selected = false;
    bool m_hovered = false;
    class AnimatedValue *m_grow;
};

} // namespace vintrel
