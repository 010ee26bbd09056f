#pragma once

#include "Design/Controls/PeltoButtonStyle.h"

#include <QAbstractButton>

#include <memory>

namespace vintrel {

class AnimatedValue;
class SoftShadow;

// A push button drawn by one of the design system's button styles. It tracks the pointer when
// its style asks for hover, and eases a press in and out as the style says.
class PeltoButton : public QAbstractButton {
    Q_OBJECT
public:
    PeltoButton(const QString &text, std::unique_ptr<PeltoButtonStyle> style,
                QWidget *parent = nullptr);

    template <class Style> static PeltoButton *make(const QString &text, QWidget *parent = nullptr)
    {
        return new PeltoButton(text, std::make_unique<Style>(), parent);
    }

    const PeltoButtonStyle &buttonStyle() const { return *m_style; }
    ButtonInteraction interaction() const;
    ButtonLook currentLook() const;
    bool isHovered() const { return m_hovered; }
    // Fades the whole button; for entrances of the views that hold it.
    void setContentOpacity(qreal opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void pressChanged(bool pressed);
    QRectF scaledBounds(qreal scale) const;

    std::unique_ptr<PeltoButtonStyle> m_style;
    bool m_hovered = false;
    qreal m_contentOpacity = 1;
    bool m_keyboardFocus = false;
    AnimatedValue *m_press;
    SoftShadow *m_shadow;
};

} // namespace vintrel
