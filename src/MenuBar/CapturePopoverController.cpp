#include "MenuBar/CapturePopoverController.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Capture/OverlayController.h"
#include "Design/Tokens/FailureNotice.h"
#include "Foundation/SharedInstance.h"
#include "Intelligence/Recognition/CaptureIntelligence.h"
#include "MenuBar/CapturePopoverView.h"
#include "MenuBar/FailureNoticePanel.h"
#include "MenuBar/ThumbnailPanel.h"
#include "Platform/DisplayServer.h"
#include "Platform/QtScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vintrel {

namespace {

SharedInstance<CapturePopoverController> &capturePopoverControllerSlot()
{
    static SharedInstance<CapturePopoverController> instance(
        [] { return std::make_shared<CapturePopoverController>(); });
    return instance;
}

} // namespace

CapturePopoverController::CapturePopoverController() = default;

CapturePopoverController::~CapturePopoverController()
{
    dismiss();
    dismissNotice();
}

CapturePopoverController &CapturePopoverController::shared()
{
    return capturePopoverControllerSlot().get();
}

void CapturePopoverController::setSharedForTesting(
    std::shared_ptr<CapturePopoverController> controller)
{
    capturePopoverControllerSlot().replace(std::move(controller));
}

ThumbnailPanel *CapturePopoverController::panel() const
{
    return m_panel.data();
}

Size CapturePopoverController::fitted(Size imageSize)
{
    const double w = imageSize.width;
    const double h = imageSize.height;
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return Size(200, 120);
    const double scale = std::min({1.0, imageMax.width / w, imageMax.height / h});
    return Size(std::round(w * scale), std::round(h * scale));
}

std::optional<Point> CapturePopoverController::placement(Size panelSize,
                                                         const std::optional<LastRegion> &region,
                                                         const ScreenLayout &layout)
{
    if (!region)
        return std::nullopt;
    const CaptureScreen *screen = nullptr;
    for (const CaptureScreen &candidate : layout.screens()) {
        if (candidate.frame == region->screenFrame) {
            screen = &candidate;
            break;
        }
    }
    if (!screen)
        screen = layout.main();
    if (!screen)
        return std::nullopt;
    const Rect &vf = screen->visibleFrame;
    const Rect &r = region->cocoaRect;
    const double w = panelSize.width;
    const double h = panelSize.height;
    double x = r.maxX() + margin;
    double y = r.minY();
    if (vf.maxX() < x + w)
        x = r.minX() - w - margin;
    // The lower bound first, so a panel that cannot fit between the margins keeps to the top
    // and left of the upper bound.
    x = std::min(std::max(x, vf.minX() + margin), vf.maxX() - w - margin);
    y = std::min(std::max(y, vf.minY() + margin), vf.maxY() - h - margin);
    return Point(x, y);
}

QRect CapturePopoverController::clearOf(const QRect &wanted, std::span<const QRect> others,
                                        const QRect &area)
{
    const int gap = int(margin);
    const auto clear = [&](const QRect &place) {
        return std::none_of(others.begin(), others.end(), [&](const QRect &other) {
            return place.intersects(other.adjusted(-gap, -gap, gap, gap));
        });
    };
    if (clear(wanted))
        return wanted;
    // Beside each of them on each axis; the wanted place's own first, so that a move along one
    // axis comes before one along both.
    std::vector<int> tops{wanted.top()};
    std::vector<int> lefts{wanted.left()};
    for (const QRect &other : others) {
        tops.push_back(other.top() - gap - wanted.height());
        tops.push_back(other.bottom() + 1 + gap);
        lefts.push_back(other.left() - gap - wanted.width());
        lefts.push_back(other.right() + 1 + gap);
    }
    std::optional<QRect> nearest;
    const auto consider = [&](int left, int top) {
        const QRect place(QPoint(left, top), wanted.size());
        if (area.contains(place) && clear(place) &&
            (!nearest || (place.topLeft() - wanted.topLeft()).manhattanLength() <
                             (nearest->topLeft() - wanted.topLeft()).manhattanLength()))
            nearest = place;
    };
    for (const int top : tops)
        consider(wanted.left(), top);
    for (const int left : lefts)
        consider(left, wanted.top());
    for (const int top : tops)
        for (const int left : lefts)
            consider(left, top);
    return nearest.value_or(wanted);
}

void CapturePopoverController::show(const Image &previewImage, const Image &baseImage,
                                    AppModel &model)
{
    dismiss();
    // The popover takes the place: a newer capture is what the user looks at now.
    dismissNotice();
    const Size previewSize = fitted(previewImage.size());
    const double chromeWidth = std::max(previewSize.width, toolbarMinWidth);
    const double height = previewSize.height + toolbarHeight;
    const bool translucent = DisplayServer::shared().providesWindowPixmaps();

    auto *panel = new ThumbnailPanel(QSize(int(std::lround(chromeWidth)), int(std::lround(height))),
                                     translucent);
    QPointer<CapturePopoverController> self(this);
    QPointer<ThumbnailPanel> weakPanel(panel);
    // Closes this popover only: a popover closed already (say while its dialog was open) must
    // not close the one that replaced it.
    auto onDismiss = [self, weakPanel] {
        if (self && weakPanel)
            self->dismissPanel(weakPanel);
    };
    panel->setView(new CapturePopoverView(previewImage, baseImage, previewSize, chromeWidth, model,
                                          *this, std::move(onDismiss)));
    place(*panel);
    panel->orderFrontAndFocus();
    m_panel = panel;

    if (!CapturePreferences::thumbnailUntilUsed()) {
        installDismissMonitor();
        if (!CaptureIntelligence::shared().isRunning())
            scheduleAutoDismiss();
    }
    // The first naming check runs now that the panel is stored, so a popover shown while
    // another capture is being named still counts down.
    panel->view()->syncNamingHold();
}

void CapturePopoverController::dismiss()
{
    m_autoDismiss.cancel();
    m_heldForFailure = false;
    m_monitor.reset();
    if (ThumbnailPanel *panel = m_panel.data()) {
        m_panel.clear();
        panel->retire();
    }
}

void CapturePopoverController::showNotice(const QString &text)
{
    if (m_panel && m_panel->view()) {
        m_panel->view()->showFailure(text);
        return;
    }
    showNoticePanel(text);
}

void CapturePopoverController::showFailureOfShotWithoutPopover(const QUuid &shot,
                                                               const QString &text)
{
    if (m_panel && m_panel->view() && m_panel->view()->shotID() == shot)
        return;
    showNoticePanel(text);
}

void CapturePopoverController::tellExportFailuresOf(AppModel &model)
{
    connect(&model, &AppModel::exportFailed, this,
            &CapturePopoverController::showFailureOfShotWithoutPopover);
}

void CapturePopoverController::showNoticePanel(const QString &text, commandFeedback::Tone tone)
{
    QPointer<CapturePopoverController> self(this);
    FailureNoticePanel *notice = m_notice.data();
    // Failures of one request come together (a URL's save and copy): replacing the notice
    // would take the first away before anyone could read it.
    if (notice) {
        notice->add(text, tone);
    } else {
        notice = new FailureNoticePanel(text, tone);
        notice->onDismiss = [self] {
            if (self)
                self->dismissNotice();
        };
    }
    // Two notices up at once, this one and a popover that holds its own failure, are read one
    // beside the other, never one over the other; a notice that has grown is placed anew.
    place(*notice);
    notice->show();
    notice->raise();
    m_notice = notice;
    m_noticeTimeout = Scheduler::shared().after(failureNotice::seconds, notice, [self] {
        if (self)
            self->dismissNotice();
    });
}

void CapturePopoverController::dismissNotice()
{
    m_noticeTimeout.cancel();
    if (FailureNoticePanel *notice = m_notice.data()) {
        m_notice.clear();
        notice->hide();
        notice->deleteLater();
    }
}

FailureNoticePanel *CapturePopoverController::noticePanel() const
{
    return m_notice.data();
}

void CapturePopoverController::dismissPanel(ThumbnailPanel *panel)
{
    if (panel == m_panel)
        dismiss();
    else if (panel)
        panel->retire();
}

void CapturePopoverController::holdForNaming()
{
    m_autoDismiss.cancel();
}

void CapturePopoverController::holdForFailure()
{
    if (!m_panel)
        return;
    m_heldForFailure = true;
    // Counted afresh, unless the naming holds it or nothing counts ("until used", no timeout).
    if (m_autoDismiss.isPending()) {
        m_autoDismiss.cancel();
        scheduleAutoDismiss();
    }
}

void CapturePopoverController::resumeAutoDismissIfNeeded()
{
    if (m_panel && !CapturePreferences::thumbnailUntilUsed() && !m_autoDismiss.isPending())
        scheduleAutoDismiss();
}

void CapturePopoverController::keepClearOf(QWidget *window)
{
    m_keptClear = window;
}

void CapturePopoverController::place(QWidget &panel) const
{
    const ScreenLayout layout = ScreenLayout::current();
    const QSize size = panel.size();
    const auto origin = placement(Size(size.width(), size.height()),
                                  OverlayController::shared().lastRegion(), layout);
    if (origin) {
        const Point topLeft = layout.quartzGlobalPoint(Point(origin->x, origin->y + size.height()));
        panel.move(int(std::lround(topLeft.x)), int(std::lround(topLeft.y)));
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        panel.move(area.x() + (area.width() - size.width()) / 2,
                   area.y() + (area.height() - size.height()) / 2);
    }
    // The rows of the window kept clear of, and an open popover, come first: the panel moves
    // beside them.
    std::vector<QRect> others;
    if (const QWidget *kept = m_keptClear.data(); kept && kept->isVisible() && !kept->isMinimized())
        others.push_back(kept->frameGeometry());
    if (m_panel && m_panel != &panel && m_panel->isVisible())
        others.push_back(m_panel->frameGeometry());
    const QRect wanted(panel.pos(), size);
    const QScreen *screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen && !others.empty())
        panel.move(clearOf(wanted, others, screen->availableGeometry()).topLeft());
}

void CapturePopoverController::installDismissMonitor()
{
    QPointer<CapturePopoverController> self(this);
    m_monitor = GlobalPressMonitor::shared().subscribe([self](const PointerPress &press) {
        if (self)
            self->outsidePress(press);
    });
}

void CapturePopoverController::outsidePress(const PointerPress &press)
{
    if (!m_panel || (press.button != PointerButton::left && press.button != PointerButton::right))
        return;
    // A press on any window of ours (the popover, the editor, a dialog) leaves it open.
    if (press.overOwnWindow)
        return;
    if (m_panel->frameGeometry().contains(qtPointFromNative(press.nativePosition).toPoint()))
        return;
    dismiss();
}

void CapturePopoverController::scheduleAutoDismiss()
{
    double timeout = CapturePreferences::thumbnailTimeout();
    if (!(timeout > 0) || !m_panel)
        return;
    if (m_heldForFailure)
        timeout = std::max(timeout, failureNotice::seconds);
    QPointer<CapturePopoverController> self(this);
    m_autoDismiss = Scheduler::shared().after(timeout, m_panel.data(), [self] {
        if (self)
            self->dismiss();
    });
}

} // namespace vintrel
