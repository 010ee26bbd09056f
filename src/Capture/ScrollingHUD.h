#pragma once

#include "Capture/ScrollingStopFlags.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>

namespace vintrel {

class EscapeKeyGrab;
class ScrollingHUDView;

// The small floating panel shown while a scrolling capture runs: it asks the user to scroll,
// and its Done button ends the capture keeping what was taken. While it is shown, Escape is
// grabbed for the whole screen and cancels the capture. Lives on the GUI thread; the capture
// reads the flags from its worker.
class ScrollingHUD : public QObject {
    Q_OBJECT
public:
    // Title of the panel's window.
    static QString title();
    // Space between the bottom of the primary screen's free area and the panel, in points.
    static constexpr int bottomMargin = 48;
    // Least space between the panel and the area or the pointer it keeps clear of, in points:
    // more than a title bar, as a window manager may put the frame that much off its place.
    static constexpr int clearance = 24;

    ScrollingHUD();
    ~ScrollingHUD() override;

    static ScrollingHUD &shared();
    static void setSharedForTesting(std::shared_ptr<ScrollingHUD> hud);

    // Closes a panel still shown, clears the flags, and shows a new panel in front of other
    // windows without taking the focus from the page: at the bottom of the primary screen, or
    // where it stands clear of `area` (Qt's global points, the area being scrolled) and of the
    // pointer as it rests now. Escape is grabbed until hide(); the panel leaves out its Escape
    // hint if the grab fails.
    void show(const QRect &area = {});
    // Closes the panel, releases Escape and clears the flags; with no panel it only clears.
    void hide();

    // Done was pressed in the panel shown now.
    bool stopRequested() const;
    // Escape was pressed while the panel is shown.
    bool cancelRequested() const;
    // The flags of the panel shown now, for the capture to read. Each show() and hide() starts
    // new ones, so a Done pressed during one capture never stops the next.
    std::shared_ptr<const ScrollingStopFlags> stopFlags() const { return m_flags; }

    // The panel while shown, else null.
    ScrollingHUDView *panel() const;

    // The top-left corner of the panel's frame, within `available`, the primary screen's free
    // area in Qt's global points: centred across it, its bottom edge `bottomMargin` above its
    // bottom, unless the frame would meet `area` or `pointer` there (within `clearance`). Then
    // the first other place clear of both: at the top, beside the area, in a corner; where none
    // is, the place clear of the pointer that covers least of the area.
    static QPoint panelPosition(const QRect &available, const QSize &frameSize,
                                const QRect &area = {}, std::optional<QPoint> pointer = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closePanel();
    // Puts the panel in its place for its frame as the window manager draws it now.
    void place();

    std::shared_ptr<ScrollingStopFlags> m_flags = std::make_shared<ScrollingStopFlags>();
    QPointer<ScrollingHUDView> m_panel;
    QSize m_placedFrame; // the frame size the panel was last placed for
    QRect m_area;        // what the panel keeps clear of, as show() was told
    std::optional<QPoint> m_pointer;
    std::unique_ptr<EscapeKeyGrab> m_escape;
};

} // namespace vintrel
