#pragma once

#include <QWidget>

namespace vintrel {

// The tray panel's surface: an opaque card in the colours of the current scheme, since a tray
// popup cannot rely on a compositor to blur what lies behind it. As a popup it is a rounded
// card on a transparent window; as a normal window it fills the window.
class MenuPanelSurface final : public QWidget {
public:
    explicit MenuPanelSurface(Qt::WindowFlags flags, QWidget *parent = nullptr);

    qreal cornerRadius() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vintrel
