// Captures that take their image in a way of their own: the last area again, a countdown
// before a display capture, and a scrolling capture.

#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "App/CapturePickers.h"
#include "App/CapturePreferences.h"
#include "App/ExportPreferences.h"
#include "Capture/CaptureService.h"
#include "Capture/DelayedCaptureHUD.h"
#include "Capture/ScreenLayout.h"
#include "Capture/ScrollingCapture.h"
#include "Capture/ScrollingHUD.h"
#include "Foundation/Background.h"
#include "Foundation/DiagnosticLogger.h"
#include "Platform/Permissions.h"
#include "Rendering/ExportService.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace vintrel {

namespace {

const QString countdownPrefix = QStringLiteral("Capturing in");

// The screen a remembered area was picked on: the first whose frame is the same exactly, else
// the primary screen.
const CaptureScreen *screenOfArea(const ShareableContent &content, const LastRegion &area)
{
    for (const CaptureScreen &screen : content.displays()) {
        if (screen.frame == area.screenFrame)
            return &screen;
    }
    return content.layout.main();
}

CaptureService::ImageResult captureArea(const LastRegion &area, const CaptureSettings &settings)
{
    const auto content = CaptureService::shareable(settings);
    if (!content)
        return content.error();
    const CaptureScreen *screen = screenOfArea(*content, area);
    if (!screen)
        return CaptureError::noDisplay();
    return CaptureService::captureRegion(
        *screen, ScreenLayout::quartzLocalRect(area.cocoaRect, *screen), settings);
}

// The whole display under the pointer now (the primary one when the pointer is on none).
CaptureService::ImageResult captureDisplayUnderPointer(const CaptureSettings &settings)
{
    const auto content = CaptureService::shareable(settings);
    if (!content)
        return content.error();
    const CaptureScreen *screen = content->layout.main();
    if (const std::optional<PointerPlace> pointer = DisplayServer::shared().pointerPlace()) {
        for (const CaptureScreen &candidate : content->displays()) {
            if (candidate.info.nativeFrame.contains(pointer->native)) {
                screen = &candidate;
                break;
            }
        }
    }
    if (!screen)
        return CaptureError::noDisplay();
    return CaptureService::captureDisplay(*screen, settings);
}

Result<Image, ScrollingCaptureError> scrollArea(const LastRegion &area,
                                                const ScrollingCapture::Settings &settings,
                                                std::shared_ptr<const ScrollingStopFlags> flags,
                                                std::stop_token finish)
{
    const auto content = CaptureService::shareable(settings.capture);
    if (!content)
        return ScrollingCaptureError::capture(content.error());
    const CaptureScreen *screen = screenOfArea(*content, area);
    if (!screen)
        return ScrollingCaptureError::capture(CaptureError::noDisplay());
    ScrollingCapture::Setup setup;
    setup.stopFlags = std::move(flags);
    setup.finish = std::move(finish);
    return ScrollingCapture::capture(
        *screen, ScreenLayout::quartzLocalRect(area.cocoaRect, *screen), settings, setup);
}

} // namespace

struct AppModel::ScrollingRun {
    AskedCapture asked;
    // Written by the worker once the pages are stitched; read by the quit, after the workers
    // have stopped, when the event loop that would have delivered the image has ended.
    std::mutex mutex;
    std::optional<Image> stitched;

    void keep(const Image &image)
    {
        const std::lock_guard lock(mutex);
        stitched = image;
    }
    std::optional<Image> take()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(stitched, std::nullopt);
    }
};

void AppModel::repeatLastRegion(std::optional<CaptureRequest> request)
{
    if (!m_lastRegion) {
        captureRegion(std::move(request));
        return;
    }
    AskedCapture a = asked(std::move(request));
    if (!requireScreenCapture()) {
        endWithoutCapture(a, NoCapture::failed, m_status);
        return;
    }
    setStatus(QStringLiteral("Repeating last area"));
    background::run(
        this,
        [area = *m_lastRegion, settings = CapturePreferences::captureSettings()] {
            return captureArea(area, settings);
        },
        [this, a = std::move(a)](CaptureService::ImageResult image) {
            if (image) {
                deliver(*image, a);
            } else {
                setStatus(image.error().message());
                endWithoutCapture(a, NoCapture::failed, image.error().message());
            }
        });
}

std::int64_t AppModel::countdownLength(std::optional<double> seconds, std::int64_t stored)
{
    // A value that is not a number of seconds (a URL may carry one) takes the stored delay.
    const double wanted = seconds && std::isfinite(*seconds) ? *seconds : double(stored);
    const double rounded = std::round(wanted); // halves away from zero
    // 2^63 is the first double past the largest 64-bit whole number.
    if (rounded >= 0x1p63)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded < 1)
        return 1;
    return std::int64_t(rounded);
}

void AppModel::delayedCapture(std::optional<double> seconds, std::optional<CaptureRequest> request)
{
    AskedCapture a = asked(std::move(request));
    // Without access a countdown already running goes on.
    if (!requireScreenCapture()) {
        endWithoutCapture(a, NoCapture::failed, m_status);
        return;
    }
    m_countdownTick.cancel();
    if (std::optional<AskedCapture> replaced = std::exchange(m_countdownAsked, std::move(a)))
        endWithoutCapture(*replaced, NoCapture::turnedDown,
                          QStringLiteral("a newer delayed capture took its place"));
    countdownStep(countdownLength(seconds, CapturePreferences::delayedCaptureSeconds()));
}

void AppModel::countdownStep(std::int64_t remaining)
{
    DelayedCaptureHUD &hud = DelayedCaptureHUD::shared();
    if (remaining > 0) {
        setStatus(countdownPrefix + QLatin1Char(' ') + QString::number(remaining) +
                  QLatin1Char('s'));
        const QPointer<AppModel> self(this);
        // The badge counts in int; a longer wait shows its largest value until it fits.
        hud.show(int(std::min<std::int64_t>(remaining, std::numeric_limits<int>::max())), [self] {
            if (self)
                self->cancelDelayedCapture();
        });
        m_countdownTick =
            Scheduler::shared().after(1, this, [this, remaining] { countdownStep(remaining - 1); });
        return;
    }
    hud.hide();
    // From here on the capture goes through.
    setStatus(QStringLiteral("Capturing screen…"));
    background::run(
        this,
        [settings = CapturePreferences::captureSettings()] {
            return captureDisplayUnderPointer(settings);
        },
        [this, a = std::exchange(m_countdownAsked, std::nullopt).value_or(AskedCapture{})](
            CaptureService::ImageResult image) {
            if (image) {
                deliver(*image, a);
            } else {
                setStatus(image.error().message());
                endWithoutCapture(a, NoCapture::failed, image.error().message());
            }
        });
}

void AppModel::cancelDelayedCapture()
{
    m_countdownTick.cancel();
    if (std::optional<AskedCapture> cancelled = std::exchange(m_countdownAsked, std::nullopt))
        endWithoutCapture(*cancelled, NoCapture::cancelled,
                          QStringLiteral("the countdown was cancelled"));
    DelayedCaptureHUD::shared().hide();
    // Another command may have written the status meanwhile; that stays.
    if (m_status.startsWith(countdownPrefix))
        setStatus(QStringLiteral("Ready"));
}

void AppModel::captureScrolling(std::optional<CaptureRequest> request)
{
    AskedCapture a = asked(std::move(request));
    if (!requireScreenCapture()) {
        endWithoutCapture(a, NoCapture::failed, m_status);
        return;
    }
    if (!Permissions::hasAccessibility()) {
        setStatus(QStringLiteral("Scrolling capture needs the XTEST extension of the X server."));
        Permissions::openAccessibilitySettings();
        endWithoutCapture(a, NoCapture::failed, m_status);
        return;
    }
    setStatus(QStringLiteral("Select area to scroll"));
    const QPointer<AppModel> self(this);
    const CaptureSettings capture = CapturePreferences::captureSettings();
    CapturePickers::shared().pickRegion(
        RegionPickMode::capture, capture,
        [self, capture, a = std::move(a)](PickOutcome<Image> outcome) {
            if (!self)
                return;
            if (!outcome) {
                self->pickGaveNothing(a, outcome.error());
                return;
            }
            // Only the area is used, not the picked image.
            const std::optional<LastRegion> area = CapturePickers::shared().lastRegion();
            if (!*outcome || !area) {
                self->pickGaveNothing(a, std::nullopt);
                return;
            }
            ScrollingHUD &hud = ScrollingHUD::shared();
            // The panel keeps clear of the area and of the pointer that turns its wheel.
            hud.show(ScreenLayout::current().qtGlobalRect(area->cocoaRect).toQt().toAlignedRect());
            self->setStatus(QStringLiteral("Scrolling capture…"));
            ScrollingCapture::Settings settings;
            settings.reverseScroll = CapturePreferences::reverseScrollDirection();
            settings.maximumHeight = CapturePreferences::scrollingMaxHeight();
            settings.capture = capture;
            const auto run = std::make_shared<ScrollingRun>();
            run->asked = a;
            self->m_scrollingRuns.push_back(run);
            background::run(
                self.data(),
                // The worker's stop token is the quit's (or the model's end): it keeps the
                // pages taken, as Done does, for keepForQuit() to find.
                [area = *area, settings, flags = hud.stopFlags(), run](std::stop_token stop) {
                    Result<Image, ScrollingCaptureError> image =
                        scrollArea(area, settings, flags, std::move(stop));
                    if (image)
                        run->keep(*image);
                    return image;
                },
                [model = self.data(), run](Result<Image, ScrollingCaptureError> image) {
                    std::erase(model->m_scrollingRuns, run);
                    run->take();
                    // The panel goes on every road.
                    ScrollingHUD::shared().hide();
                    if (image) {
                        model->deliver(*image, run->asked);
                    } else if (image.error().kind() == ScrollingCaptureError::Kind::cancelled) {
                        model->setStatus(QStringLiteral("Ready"));
                        model->endWithoutCapture(run->asked, NoCapture::cancelled,
                                                 QStringLiteral("the scrolling was cancelled"));
                    } else {
                        // Told on screen too: the panel has gone, and nothing else would say
                        // why no capture came.
                        model->captureFailed(image.error().message(), run->asked);
                    }
                });
        });
}

void AppModel::keepForQuit()
{
    for (const std::shared_ptr<ScrollingRun> &run : std::exchange(m_scrollingRuns, {})) {
        if (const std::optional<Image> stitched = run->take())
            keepStitchedForQuit(*stitched, run->asked);
        else
            DiagnosticLogger::log(
                QStringLiteral("Quitting ended a scrolling capture before it had a page to keep."));
    }
    // What was handed on is written before the program goes.
    m_exportQueue->drain();
    CaptureHistoryStore::shared().flush();
}

void AppModel::keepStitchedForQuit(const Image &image, const AskedCapture &asked)
{
    // Not made the current capture: the windows that would show it are going, and the edits
    // of the capture on screen were saved with it already.
    QStringList kept;
    if (CaptureHistoryStore::isEnabled()) {
        CaptureHistoryStore::shared().save(
            CaptureShot{.image = image, .createdAt = QDateTime::currentDateTimeUtc()});
        kept << QStringLiteral("in the history");
    }
    // Saved here and now: no event loop is left to hear from the export queue. The automatic
    // save takes the plain image; an asked-for save composes it as the save action does, with
    // the frame of the moment.
    const std::vector<ThenAction> &then = asked.request ? asked.request->then : m_pendingActions;
    std::vector<Result<Image, ExportError>> saves;
    if (CapturePreferences::autoSave())
        saves.emplace_back(image);
    if (std::find(then.begin(), then.end(), ThenAction::save) != then.end())
        saves.push_back(ExportService::composed(ExportService::Composition{
            image, {}, m_frameStyle, {}, exportPreferences::composeOptions()}));
    const QString folder = CapturePreferences::screenshotsFolder();
    for (const Result<Image, ExportError> &picture : saves) {
        const Result<QString, ExportError> saved =
            picture ? ExportService::saveToFolder(*picture, exportPreferences::fileFormat(), folder,
                                                  std::nullopt)
                    : Result<QString, ExportError>(picture.error());
        kept << (saved ? QStringLiteral("saved as %1").arg(*saved)
                       : QStringLiteral("not saved into %1 (%2)")
                             .arg(folder, saved.error().message()));
    }
    const Size size = image.size();
    DiagnosticLogger::log(
        QStringLiteral("Quitting ended a scrolling capture; what was stitched (%1×%2) is %3")
            .arg(qint64(size.width))
            .arg(qint64(size.height))
            .arg(kept.isEmpty() ? QStringLiteral("lost: the history is off and no save was "
                                                 "asked for")
                                : QStringLiteral("kept ") + kept.join(QStringLiteral(", "))));
}

} // namespace vintrel
