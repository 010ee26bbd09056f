// Captures that take their image in a way of their own: the last area again, a countdown
// before a display capture, and a scrolling capture.

#include "App/AppModel.h"
#include "App/CapturePickers.h"
#include "App/CapturePreferences.h"
#include "Capture/CaptureService.h"
#include "Capture/DelayedCaptureHUD.h"
#include "Capture/ScrollingCapture.h"
#include "Capture/ScrollingHUD.h"
#include "Foundation/Background.h"
#include "Platform/Permissions.h"

#include <QPointer>

#include <cmath>
#include <limits>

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
                                                std::stop_token stop)
{
    const auto content = CaptureService::shareable(settings.capture);
    if (!content)
        return ScrollingCaptureError::capture(content.error());
    const CaptureScreen *screen = screenOfArea(*content, area);
    if (!screen)
        return ScrollingCaptureError::capture(CaptureError::noDisplay());
    ScrollingCapture::Setup setup;
    setup.stopFlags = std::move(flags);
    return ScrollingCapture::capture(*screen,
                                     ScreenLayout::quartzLocalRect(area.cocoaRect, *screen),
                                     settings, setup, std::move(stop));
}

} // namespace

void AppModel::repeatLastRegion()
{
    if (!requireScreenCapture())
        return;
    if (!m_lastRegion) {
        captureRegion();
        return;
    }
    setStatus(QStringLiteral("Repeating last area"));
    background::run(
        this,
        [area = *m_lastRegion, settings = CapturePreferences::captureSettings()] {
            return captureArea(area, settings);
        },
        [this](CaptureService::ImageResult image) {
            if (image)
                present(*image);
            else
                setStatus(image.error().message());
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

void AppModel::delayedCapture(std::optional<double> seconds)
{
    // Without access a countdown already running goes on.
    if (!requireScreenCapture())
        return;
    m_countdownTick.cancel();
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
        [this](CaptureService::ImageResult image) {
            if (image)
                present(*image);
            else
                setStatus(image.error().message());
        });
}

void AppModel::cancelDelayedCapture()
{
    m_countdownTick.cancel();
    DelayedCaptureHUD::shared().hide();
    // Another command may have written the status meanwhile; that stays.
    if (m_status.startsWith(countdownPrefix))
        setStatus(QStringLiteral("Ready"));
}

void AppModel::captureScrolling()
{
    if (!requireScreenCapture())
        return;
    if (!Permissions::hasAccessibility()) {
        setStatus(QStringLiteral("Scrolling capture needs the XTEST extension of the X server."));
        Permissions::openAccessibilitySettings();
        return;
    }
    setStatus(QStringLiteral("Select area to scroll"));
    const QPointer<AppModel> self(this);
    const CaptureSettings capture = CapturePreferences::captureSettings();
    CapturePickers::shared().pickRegion(
        RegionPickMode::capture, capture, [self, capture](PickOutcome<Image> outcome) {
            if (!self)
                return;
            if (!outcome) {
                self->pickEnded(outcome.error().message());
                return;
            }
            // Only the area is used, not the picked image.
            const std::optional<LastRegion> area = CapturePickers::shared().lastRegion();
            if (!*outcome || !area) {
                self->pickEnded(std::nullopt);
                return;
            }
            ScrollingHUD &hud = ScrollingHUD::shared();
            hud.show();
            self->setStatus(QStringLiteral("Scrolling capture…"));
            ScrollingCapture::Settings settings;
            settings.reverseScroll = CapturePreferences::reverseScrollDirection();
            settings.maximumHeight = CapturePreferences::scrollingMaxHeight();
            settings.capture = capture;
            background::run(
                self.data(),
                [area = *area, settings, flags = hud.stopFlags()](std::stop_token stop) {
                    return scrollArea(area, settings, flags, std::move(stop));
                },
                [model = self.data()](Result<Image, ScrollingCaptureError> image) {
                    // The panel goes on every road.
                    ScrollingHUD::shared().hide();
                    if (image)
                        model->present(*image);
                    else if (image.error().kind() == ScrollingCaptureError::Kind::cancelled)
                        model->setStatus(QStringLiteral("Ready"));
                    else
                        model->setStatus(image.error().message());
                });
        });
}

} // namespace vintrel
