#pragma once

#include <QPainterPath>
#include <QWidget>

namespace vintrel {

// The tray panel's surface: an opaque card in the colours of the current scheme, since a tray
// popup cannot rely on a compositor to blur what lies behind it. As a popup it is a rounded
// card on a transparent window, which without a compositor takes the card's shape, so its
// corners show what lies behind rather than black; as a normal window it fills the window.
class MenuPanelSurface final : public QWidget {
public:
    explicit MenuPanelSurface(Qt::WindowFlags flags, QWidget *parent = nullptr);

    qreal cornerRadius() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPainterPath card() const;
    void fitShape();
};

} // namespace vintrel
