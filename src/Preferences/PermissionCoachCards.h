#pragma once

#include "Platform/Permissions.h"

#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;

namespace vintrel {

class PeltoAnimatedGrantMark;

// The coach's guide card, 360 × 118: what is missing, a close button ("Dismiss") and the drag
// row with the program's icon. GUI thread.
class PermissionCoachContentView : public QWidget {
    Q_OBJECT
public:
    PermissionCoachContentView(PermissionKind kind, std::function<void()> onClose,
                               std::function<void()> onDropSucceeded, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The coach's success card, 360 × 124: the large grant mark, "Access granted" and, when a
// reopen is needed, the line asking for it; the words fade in while the mark animates.
class PermissionCoachSuccessView : public QWidget {
    Q_OBJECT
public:
    PermissionCoachSuccessView(bool needsRelaunch, std::function<void()> onClose,
                               QWidget *parent = nullptr);

    PeltoAnimatedGrantMark *grantMark() const { return m_mark; }
    // Puts the fade and the mark at `seconds` after the card appeared; for still images.
    void seek(double seconds);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    PeltoAnimatedGrantMark *m_mark;
    QGraphicsOpacityEffect *m_labelOpacity;
};

namespace coachCards {
// The corner radius of both cards, which the panel's window follows.
constexpr qreal cornerRadius = 14;
// The close button both cards carry: an "xmark" in the secondary colour, 20 × 20.
QWidget *makeCloseButton(std::function<void()> onClose, QWidget *parent);
} // namespace coachCards

} // namespace vintrel
