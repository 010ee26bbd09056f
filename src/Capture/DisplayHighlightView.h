#pragma once

#include "Capture/DisplaySnapshot.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace vintrel {

// The content of one display-picker panel: a dark tint over the screen, lighter while the
// pointer is on it, a border (the accent colour while hovered) and a card with the display's
// number and size. A left press anywhere picks the screen, reported when that button comes up;
// a right press or Escape cancels.
//
// With a compositor the tint lies over the live screen. Without one a translucent window shows
// black, so the view then draws the screen's frozen picture under the tint. GUI thread only.
class DisplayHighlightView : public QWidget {
public:
    DisplayHighlightView(QString title, QString detail, std::optional<DisplaySnapshot> snapshot,
                         QWidget *parent = nullptr);

    std::function<void()> onPick;
    std::function<void()> onCancel;
    std::function<void()> onPainted;

    const QString &title() const { return m_title; }
    const QString &detail() const { return m_detail; }
    bool isHovering() const { return m_hovering; }
    // The tint's opacity: clearer on the screen under the pointer.
    qreal tintOpacity() const { return m_hovering ? 0.12 : 0.42; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setHovering(bool hovering);

    QString m_title;
    QString m_detail;
    std::optional<DisplaySnapshot> m_snapshot;
    bool m_hovering = false;
    bool m_pressed = false;
};

} // namespace vintrel
