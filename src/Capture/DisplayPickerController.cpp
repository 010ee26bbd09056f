/*
 * Runs display picks in stages. present reads the display list on a worker thread, and also
 * freezes the screens when there are several displays and no window pixmaps. listed then answers
 * at once or calls begin, which shows one panel per display. m_request numbers each listing, so
 * abort can make a late result be dropped, and m_preparing marks that phase. closePanels tears
 * down the panels, the keyboard grab and the interruption watch together. done hands over the
 * outcome only after PanelSettle sees the panels gone, while interrupted answers at once.
 */
#include "Capture/DisplayPickerController.h"

#include "Capture/PanelSettle.h"
#include "Capture/PickerCapture.h"
#include "Foundation/Background.h"
#include "Foundation/SharedInstance.h"

#include <cmath>

namespace vintrel {

namespace {
SharedInstance<DisplayPickerController> &displayPickerControllerSlot()
{
    static SharedInstance<DisplayPickerController> instance(
        [] { return std::make_shared<DisplayPickerController>(); });
    return instance;
}
} // namespace

struct DisplayPickerController::Listed {
    // Starts as a noDisplay error until the worker fills it in.
    Result<ShareableContent, CaptureError> content{CaptureError::noDisplay()};
    std::vector<DisplaySnapshot> snapshots;
};

DisplayPickerController &DisplayPickerController::shared()
{
    return displayPickerControllerSlot().get();
}

void DisplayPickerController::setSharedForTesting(
    std::shared_ptr<DisplayPickerController> controller)
{
    displayPickerControllerSlot().replace(std::move(controller));
}

DisplayPickerController::DisplayPickerController() = default;

DisplayPickerController::~DisplayPickerController()
{
    m_interruptions.disarm();
    m_keyboard.release();
}

QString DisplayPickerController::title(int index)
{
    // Index 0 gives "Display 1".
    return QStringLiteral("Display %1").arg(index + 1);
}

QString DisplayPickerController::detail(const CaptureScreen &display)
{
    // Rounds the frame's size: a 1919.6 × 1080 frame reads "1920 × 1080".
    return QStringLiteral("%1 \u00d7 %2")
        .arg(std::lround(display.frame.width()))
        .arg(std::lround(display.frame.height()));
}

void DisplayPickerController::present(const CaptureSettings &settings, Completion completion)
{
    // An empty completion is replaced, so later code calls it without checking.
    if (!completion)
        completion = [](PickOutcome<CaptureScreen>) {};
    // A second request during listing fails at once; the earlier request's m_listing is left as it
    // was.
    if (m_preparing) {
        completion(CaptureError::pickerBusy());
        return;
    }
    m_preparing = true;
    m_listing = std::move(completion);
    // listed compares this number with m_request, so a result from an aborted listing is dropped.
    const std::uint64_t request = ++m_request;
    CaptureSettings frozenWith = settings;
    frozenWith.includeCursor = false;
    background::run(
        this,
        [frozenWith] {
            auto result = std::make_shared<Listed>();
            result->content = picker::shareableContent(frozenWith);
            // Without a compositor the tint would lie over black; freeze the screens to
            // show them beneath it instead.
            if (result->content && result->content->displays().size() > 1 &&
                !result->content->windowPixmaps) {
                // A failed freeze leaves snapshots empty, and every panel is then translucent.
                if (auto frozen = picker::freezeScreens(frozenWith))
                    result->snapshots = std::move(frozen).value();
            }
            return result;
        },
        [this, request](std::shared_ptr<Listed> result) { listed(request, std::move(result)); });
}

void DisplayPickerController::listed(std::uint64_t request, std::shared_ptr<Listed> result)
{
    // abort bumped m_request since this listing began.
    if (request != m_request)
        return;
    m_preparing = false;
    Completion completion = std::exchange(m_listing, nullptr);
    if (!completion)
        return;
    if (!result->content) {
        completion(result->content.error());
        return;
    }
    const std::vector<CaptureScreen> &displays = result->content->displays();
    if (displays.empty()) {
        completion(CaptureError::noDisplay());
        return;
    }
    // A single display is answered without panels, so no settle wait is needed.
    if (displays.size() == 1) {
        completion(std::optional<CaptureScreen>(displays.front()));
        return;
    }
    begin(displays, result->snapshots, std::move(completion));
}

void DisplayPickerController::begin(const std::vector<CaptureScreen> &displays,
                                    const std::vector<DisplaySnapshot> &snapshots,
                                    Completion completion)
{
    if (isChoosing()) {
        // Replaced: its panels go, the focus stays until this newer pick ends.
        Completion replaced = std::exchange(m_completion, nullptr);
        closePanels();
        if (replaced)
            replaced(CaptureError::pickReplaced());
    }
    m_completion = std::move(completion);
    // Keeps the first pick's window when this pick replaces one, because FocusReturn ignores a
    // second remember.
    m_focus.remember();
    // Counts first paints afresh, so panelsShown fires once all of this pick's panels have
    // painted.
    m_painted = 0;
    const QPointer<DisplayPickerController> self(this);
    for (size_t i = 0; i < displays.size(); ++i) {
        const CaptureScreen display = displays[i];
        std::optional<DisplaySnapshot> under;
        // Matched by displayID; if several snapshots match, the last one wins.
        for (const DisplaySnapshot &snapshot : snapshots) {
            if (snapshot.screen().displayID() == display.displayID())
                under = snapshot;
        }
        const bool translucent = !under;
        // A spare panel of the same screen and translucency is reused; otherwise a new one is
        // made.
        DisplayHighlightWindow *panel = m_windows.reuse(display.info, translucent);
        if (panel)
            panel->setContent(title(int(i)), detail(display), std::move(under));
        else
            panel = new DisplayHighlightWindow(display, title(int(i)), detail(display),
                                               std::move(under));
        // Each panel captures its own copy of its display.
        panel->onPick = [self, display] {
            if (self)
                self->done(display);
        };
        panel->onCancel = [self] {
            if (self)
                self->done(std::nullopt);
        };
        panel->onLost = [self] {
            if (self)
                self->done(std::nullopt);
        };
        panel->onFirstPaint = [self] {
            if (self && ++self->m_painted == self->m_windows.size())
                emit self->panelsShown();
        };
        m_windows.add(panel);
    }
    m_windows.showAll();
    m_keyboard.moveTo(m_windows.front()->windowHandle());
    // Armed last, once every panel exists.
    m_interruptions.arm(this, [this] { interrupted(); });
}

void DisplayPickerController::abort()
{
    if (m_preparing) {
        // The list still being read is dropped when it arrives; its request ends here.
        m_preparing = false;
        // Bumping m_request makes listed drop the result still being read.
        ++m_request;
        if (Completion listing = std::exchange(m_listing, nullptr))
            listing(pickedNothing<CaptureScreen>());
    }
    // Also closes any panels on screen and gives back the focus; with no completion left, nothing
    // is reported.
    done(std::nullopt);
}

void DisplayPickerController::done(std::optional<CaptureScreen> display)
{
    // The completion is taken before the panels close, so a second done finds none and only tidies
    // up.
    Completion completion = std::exchange(m_completion, nullptr);
    std::vector<uint32_t> panels = closePanels();
    m_focus.restore();
    if (!completion)
        return;
    auto outcome = std::make_shared<PickOutcome<CaptureScreen>>(std::move(display));
    PanelSettle::afterPanelsGone(
        this, std::move(panels),
        [completion = std::move(completion), outcome] { completion(std::move(*outcome)); });
}

void DisplayPickerController::interrupted()
{
    Completion completion = std::exchange(m_completion, nullptr);
    closePanels();
    m_windows.releaseSpares(); // they may no longer match the screens
    m_focus.restore();
    // Answered at once, without waiting for the panels to settle.
    if (completion)
        completion(pickedNothing<CaptureScreen>());
}

std::vector<uint32_t> DisplayPickerController::closePanels()
{
    m_interruptions.disarm();
    m_keyboard.release();
    m_painted = 0;
    // The closed panels' ids let PanelSettle wait until they are gone.
    return m_windows.closeAll();
}

} // namespace vintrel
