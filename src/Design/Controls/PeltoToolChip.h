#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace vintrel {

class AnimatedValue;

// The look of a 30 x 26 icon chip in each of its states, on the editor's bars.
struct PeltoToolChipStyle {
    bool selected = false;

    struct Look {
        QColor fill;
        QColor label;
        QColor stroke; // transparent: no stroke
        qreal scale = 1;
    };
    static constexpr QSize size{30, 26};
    static constexpr qreal cornerRadius = 7;

    Look look(bool hovered, bool pressed, ColorScheme scheme, const QColor &accent) const;
};

// A tool chip: an icon button of the editor's bars that lights up under the pointer, shrinks
// slightly while pressed and can be marked as the selected one.
class PeltoToolChip : public QAbstractButton {
    Q_OBJECT
public:
    // `symbol` names the symbol shown; a chip without one shows its text.
    explicit PeltoToolChip(const QString &symbol, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_style.selected; }
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    // A colour of its own for the symbol while not selected (a red Delete); none: the style's.
    void setTint(std::optional<QColor> tint);
    std::optional<QColor> tint() const { return m_tint; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    QString m_symbol;
    std::optional<QColor> m_tint;
    PeltoToolChipStyle m_style;
    bool m_hovered = false;
    AnimatedValue *m_hover;
    AnimatedValue *m_press;
};

} // namespace vintrel
