#pragma once

#include "MenuBar/ThumbnailAction.h"

#include <QAbstractButton>

namespace vintrel {

class CapturePopoverView;

// One icon button of the popover's action row: the action's symbol (a check mark while a save
// is being confirmed), a soft highlight while the pointer is over it, and a tooltip with the
// action's key. It never takes the keyboard focus, which stays with the popover. GUI thread
// only.
class PopoverActionButton : public QAbstractButton {
    Q_OBJECT
public:
    PopoverActionButton(ThumbnailAction action, CapturePopoverView &view);

    ThumbnailAction action() const { return m_action; }
    // Showing the save check mark.
    bool isConfirmed() const;
    // The symbol drawn now.
    QString currentSymbol() const;
    QColor foreground() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const ThumbnailAction m_action;
    CapturePopoverView &m_view;
};

} // namespace vintrel
