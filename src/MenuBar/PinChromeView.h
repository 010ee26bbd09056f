#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace vintrel {

class PinPanel;
class PinImageView;

// The content of a pin: the image, with the close button in its top-right corner (22 × 22,
// 6 points in from the edges). A press anywhere else moves the pin, the wheel resizes it from
// its bottom-left corner, Escape closes it, and the digits fade it: 1 … 9 to a tenth each, 0
// back to opaque. Other keys go on to the usual handling. GUI thread only.
class PinChromeView : public QWidget {
    Q_OBJECT
public:
    PinChromeView(PinImageView *imageView, PinPanel *panel);

    // The background drawn under the image when the pin cannot be see-through.
    static QColor opaqueBackground();

    PinImageView &imageView() const { return *m_imageView; }
    QAbstractButton &closeButton() const { return *m_close; }
    // Closes the pin, when it still exists.
    void closePin();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<PinPanel> m_panel;
    PinImageView *m_imageView;
    QAbstractButton *m_close;
    // Where a move the window manager would not run began: the pointer's offset in the window.
    std::optional<QPoint> m_manualMove;
};

} // namespace vintrel
