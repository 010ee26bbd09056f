#pragma once

#include "App/CommandFeedback.h"
#include "Capture/ScreenLayout.h"
#include "Foundation/Geometry.h"
#include "Foundation/Image.h"
#include "Foundation/Scheduler.h"
#include "Markup/LastRegion.h"
#include "Platform/GlobalPressMonitor.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUuid>

#include <memory>
#include <optional>
#include <span>

namespace vintrel {

class AppModel;
class FailureNoticePanel;
class ThumbnailPanel;

// Shows the floating thumbnail popover after a capture, beside the captured area: at most one
// at a time. It closes after the thumbnail timeout, on a press of the left or right button
// outside it (on a window of another program), when an action or key of the popover asks, or
// at the next show. With "until used" on, only the popover itself or the next show closes it.
// While the AI names the capture the countdown is held (see CapturePopoverView), and while it
// shows a failure the countdown is failureNotice::seconds at least.
//
// States: closed; counting down (panel, monitor, timer); waiting (panel, monitor, no timer:
// held for naming, or timeout 0); until used (panel only). Delays run on the shared Scheduler
// with the panel as context. GUI thread only.
class CapturePopoverController : public QObject {
    Q_OBJECT
public:
    // The largest preview, the smallest popover width and the height of the action row under
    // the preview, in points.
    static constexpr Size imageMax{280, 220};
    static constexpr double toolbarMinWidth = 268;
    static constexpr double toolbarHeight = 44;
    // Space between the popover and the captured area or the screen's edges, in points.
    static constexpr double margin = 12;

    CapturePopoverController();
    ~CapturePopoverController() override;

    static CapturePopoverController &shared();
    static void setSharedForTesting(std::shared_ptr<CapturePopoverController> controller);

    // Closes any open popover and shows a new one for the model's current capture.
    void show(const Image &previewImage, const Image &baseImage, AppModel &model);
    // Closes the open popover; nothing when none is open.
    void dismiss();
    // Shows `text`, a failure the user should read, where the thumbnail shows: as the open
    // popover's failure note, else on a FailureNoticePanel in the popover's place, which stays
    // until it is clicked, a popover replaces it, or failureNotice::seconds pass since its
    // newest failure. A failure that comes while the notice is up joins it, under the ones
    // already there, so that none goes unread.
    void showNotice(const QString &text);
    // The failure of something done for the capture `shot` without a window asking (its
    // automatic copy or save, an action a URL asked for): its own popover says it as its
    // buttons would, so this tells it on a FailureNoticePanel only when no popover of that
    // capture is open, as after a capture sent to the editor; always for a null `shot`. A
    // notice that would meet an open popover stands clear of it.
    void showFailureOfShotWithoutPopover(const QUuid &shot, const QString &text);
    // Tells every failure `model` reports through AppModel::exportFailed as
    // showFailureOfShotWithoutPopover does, for as long as both exist.
    void tellExportFailuresOf(AppModel &model);
    // `text` on the FailureNoticePanel alone, beside an open popover: added to the notice that
    // is open, else on a new one. A `neutral` text tells an outcome that is no failure.
    void showNoticePanel(const QString &text,
                         commandFeedback::Tone tone = commandFeedback::Tone::failure);
    void dismissNotice();
    // The open notice panel; null while none is open.
    FailureNoticePanel *noticePanel() const;
    // Stops the countdown; the outside-click monitor stays.
    void holdForNaming();
    // The open popover shows a failure: from now on it leaves by itself only after
    // failureNotice::seconds (or the user's longer timeout), never sooner, counted afresh.
    void holdForFailure();
    bool isHeldForFailure() const { return m_heldForFailure; }
    // Starts the countdown afresh when a popover is open, not kept until used, and none runs.
    void resumeAutoDismissIfNeeded();

    // A window of ours that popovers and notices stand clear of while it is on screen: the
    // panel window where there is no tray, whose rows they would otherwise cover.
    void keepClearOf(QWidget *window);

    // The open popover; null while closed.
    ThumbnailPanel *panel() const;
    bool isWatchingClicks() const { return m_monitor != nullptr; }
    bool isCountingDown() const { return m_autoDismiss.isPending(); }

    // The preview's size for an image of `imageSize` points: fitted into imageMax, never
    // enlarged, rounded to whole points; 200 × 120 for an image without a usable size.
    static Size fitted(Size imageSize);
    // The popover's bottom-left corner, in the y-up global space of `layout`: 12 points right
    // of the region (left of it when the right side has no room), level with its bottom, kept
    // 12 points inside the visible frame of the region's screen (the main screen when that
    // screen is gone). None, to centre the popover, without a region or a screen.
    static std::optional<Point> placement(Size panelSize, const std::optional<LastRegion> &region,
                                          const ScreenLayout &layout);
    // Where a panel that wants `wanted` stands clear of each of `others`, all in Qt's global
    // space: `wanted` when it comes no nearer than `margin` to any of them, else the nearest
    // place inside `area` that does, among those `margin` above, below, left or right of one of
    // them, or of one on each axis (among places as near, the first of that order); `wanted`
    // when there is no room for such a place.
    static QRect clearOf(const QRect &wanted, std::span<const QRect> others, const QRect &area);

private:
    void dismissPanel(ThumbnailPanel *panel);
    // Beside the last region, else centred; clear of the window kept clear of and of the open
    // popover when `panel` is not that popover.
    void place(QWidget &panel) const;
    void installDismissMonitor();
    void scheduleAutoDismiss();
    void outsidePress(const PointerPress &press);

    QPointer<ThumbnailPanel> m_panel;
    std::unique_ptr<GlobalPressMonitor::Subscription> m_monitor;
    ScopedTask m_autoDismiss;
    bool m_heldForFailure = false;
    QPointer<FailureNoticePanel> m_notice;
    QPointer<QWidget> m_keptClear;
    ScopedTask m_noticeTimeout;
};

} // namespace vintrel
