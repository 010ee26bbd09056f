#pragma once

#include "Foundation/Image.h"

#include <QWidget>

namespace vintrel {

// The pinned image, scaled to fit its bounds with the aspect kept and centred, at the pin's
// opacity, with rounded corners. It takes no pointer input: every press reaches the chrome
// view behind it. GUI thread only.
class PinImageView : public QWidget {
    Q_OBJECT
public:
    explicit PinImageView(Image image, QWidget *parent = nullptr);

    static constexpr double cornerRadius = 10;

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    // Where the image is drawn, in the view's coordinates.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Image m_image;
    double m_alpha = 1.0;
};

} // namespace vintrel
