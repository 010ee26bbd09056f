/*
 * Runs the naming pipeline for one capture at a time. `enqueue` checks the gate, cancels any
 * earlier run, marks the new capture as running, and encodes it to JPEG. It also takes the active
 * window's class and the model directory. `start` then chains OCR, `prepare` and `generate`. Each
 * completion checks the shared `Run` flag and `isActive`, so a superseded run can neither change
 * the phase nor deliver a result. `waitUntilIdle` polls the phase through the scheduler until it
 * leaves `running` or a deadline passes.
 */
#include "Intelligence/Recognition/CaptureIntelligence.h"

#include "Foundation/DiagnosticLogger.h"
#include "Foundation/SharedInstance.h"
#include "Foundation/TextUnits.h"
#include "Intelligence/Model/LocalAICatalog.h"
#include "Intelligence/Model/LocalAIHardware.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Intelligence/PeltoAIAnnotationClient.h"
#include "Intelligence/Recognition/IntelligencePreferences.h"
#include "Intelligence/Recognition/OCRService.h"
#include "Platform/DisplayServer.h"
#include "Rendering/ImageEncoder.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

// The cap on the longer edge: a 2560×1600 capture is scaled by 0.5 to 1280×800.
constexpr int kJpegMaxEdge = 1280;
constexpr double kJpegQuality = 0.82;
// The 120 ms interval at which `waitUntilIdle` rechecks the phase.
constexpr double kIdlePollSeconds = 0.12;

SharedInstance<CaptureIntelligence> &captureIntelligenceSlot()
{
    // The factory builds an instance with a default `Setup`, so the shared coordinator talks to
    // the shared client.
    static SharedInstance<CaptureIntelligence> slot(
        [] { return std::make_shared<CaptureIntelligence>(); });
    return slot;
}

} // namespace

CaptureIntelligence::CaptureIntelligence() : CaptureIntelligence(Setup{}) {}

CaptureIntelligence::CaptureIntelligence(Setup setup, QObject *parent)
    : QObject(parent), m_setup(setup)
{
}

CaptureIntelligence::~CaptureIntelligence() = default;

CaptureIntelligence &CaptureIntelligence::shared()
{
    return captureIntelligenceSlot().get();
}

void CaptureIntelligence::setSharedForTesting(std::shared_ptr<CaptureIntelligence> intelligence)
{
    captureIntelligenceSlot().replace(std::move(intelligence));
}

PeltoAIAnnotationClient &CaptureIntelligence::client() const
{
    // A client given in `Setup` takes precedence; a null one falls back to the shared client on
    // each call.
    return m_setup.client ? *m_setup.client : PeltoAIAnnotationClient::shared();
}

std::optional<PeltoAIGenerateResponse> CaptureIntelligence::latestFor(const QUuid &captureID) const
{
    // The reply carries its capture ID as text, so it is compared through the same `uuidText`
    // conversion used to build the request.
    if (m_latest && m_latest->captureID == text::uuidText(captureID))
        return m_latest;
    return std::nullopt;
}

bool CaptureIntelligence::shouldRun() const
{
    // The model is the local model server's: its offering the model is its installation, so
    // the files of the models folder are not asked for.
    if (!IntelligencePreferences::generateMetadata() ||
        !IntelligencePreferences::useInstalledModel() || !LocalAIHardware::isAppleSilicon())
        return false;
    // The recording state is asked only when naming pauses for recordings.
    if (IntelligencePreferences::pauseWhileRecording() && m_hooks.isRecording &&
        m_hooks.isRecording())
        return false;
    return true;
}

void CaptureIntelligence::enqueue(const QUuid &shotID, const Image &image)
{
    if (!shouldRun())
        return;
    // Cancelling first flags the previous `Run` and sends its cancel before `m_activeCaptureID` is
    // overwritten; the idle phase this may set is replaced at once.
    cancel();
    m_activeCaptureID = shotID;
    setPhase(CaptureIntelligencePhase::running(shotID));
    // Clears the previous reply so views stop showing it while the new capture runs.
    setLatest(std::nullopt);

    const std::optional<QByteArray> jpeg = jpegData(image, kJpegMaxEdge);
    // The run ends here with no task and nothing sent, but the capture stays active, so a later
    // `cancel` still notifies the service for it.
    if (!jpeg) {
        setPhase(CaptureIntelligencePhase::failed(tr("Could not encode the capture.")));
        return;
    }
    const QString sourceContext = frontmostContext();
    const QString modelDirectory =
        LocalAICatalog::shared().installDirectory(LocalAIPreferences::modelsFolder());
    // The closures hold this `Run` too; `cancel` only flips its flag and drops this reference, so
    // pending completions can still read the flag.
    m_task = std::make_shared<Run>(Run{shotID});
    start(m_task, image, modelDirectory, *jpeg, sourceContext);
}

void CaptureIntelligence::cancel()
{
    // Also when that run ended long ago: the service drops whatever it still holds for it.
    if (m_activeCaptureID)
        client().cancel(*m_activeCaptureID);
    if (m_task) {
        m_task->cancelled = true;
        m_task.reset();
    }
    m_activeCaptureID.reset();
    // Only a running phase is reset; a failed phase stays visible.
    if (isRunning())
        setPhase(CaptureIntelligencePhase::idle());
}

void CaptureIntelligence::start(std::shared_ptr<Run> run, const Image &image,
                                const QString &modelDirectory, const QByteArray &jpeg,
                                const QString &sourceContext)
{
    // Each step's completion is dropped when this object is gone.
    OCRService::recognize(
        image, this,
        [this, run, modelDirectory, jpeg, sourceContext](Result<QString, OCRError> recognized) {
            // Text that cannot be read is no text; the capture is still named.
            const QString text = recognized ? *recognized : QString();
            // Cancellation is checked only between steps; OCR itself is not interrupted.
            if (run->cancelled) {
                cancellationPath(*run);
                return;
            }
            client().prepare(
                modelDirectory, this,
                [this, run, text, jpeg, sourceContext](Result<Done, PeltoAIError> ready) {
                    // Failure is checked before cancellation, but `failurePath` ignores runs that
                    // are no longer active, so a superseded run still leaves no trace.
                    if (!ready) {
                        failurePath(*run, ready.error().message());
                        return;
                    }
                    if (run->cancelled) {
                        cancellationPath(*run);
                        return;
                    }
                    // The request carries the capture ID as text, the JPEG, the recognised text
                    // (empty when OCR failed) and the window context.
                    generate(run, {text::uuidText(run->captureID), jpeg, text, sourceContext});
                });
        });
}

void CaptureIntelligence::generate(std::shared_ptr<Run> run, PeltoAIGenerateRequest request)
{
    client().generate(request, this,
                      [this, run](Result<PeltoAIGenerateResponse, PeltoAIError> reply) {
                          if (!reply) {
                              failurePath(*run, reply.error().message());
                              return;
                          }
                          // A reply for a superseded capture is dropped without trace.
                          if (!isActive(*run))
                              return;
                          setLatest(*reply);
                          setPhase(CaptureIntelligencePhase::idle());
                          // The hook is optional; without it the reply is only kept in `latest`.
                          if (m_hooks.applyAIMetadata)
                              m_hooks.applyAIMetadata(run->captureID, *reply);
                      });
}

void CaptureIntelligence::cancellationPath(const Run &run)
{
    if (isActive(run))
        setPhase(CaptureIntelligencePhase::idle());
}

void CaptureIntelligence::failurePath(const Run &run, const QString &message)
{
    if (!isActive(run))
        return;
    setPhase(CaptureIntelligencePhase::failed(message));
    DiagnosticLogger::log(QStringLiteral("AI metadata failed: ") + message);
}

void CaptureIntelligence::setPhase(CaptureIntelligencePhase phase)
{
    // Skips unchanged values so watchers get no signal for them, e.g. `setPhase(idle())` while
    // already idle emits nothing.
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    emit phaseChanged();
}

void CaptureIntelligence::setLatest(std::optional<PeltoAIGenerateResponse> latest)
{
    if (m_latest == latest)
        return;
    m_latest = std::move(latest);
    emit latestChanged();
}

ScheduledTask CaptureIntelligence::waitUntilIdle(QObject *waiter, std::function<void()> done,
                                                 double timeoutSeconds)
{
    Scheduler &scheduler = Scheduler::shared();
    const double deadline = scheduler.now() + timeoutSeconds;
    // A timeout of zero or less, or an idle or failed phase, calls `done` at once and returns an
    // empty task.
    if (!isRunning() || scheduler.now() >= deadline) {
        done();
        return {};
    }
    // The poll lives on a ticket owned by the waiter: the waiter's end ends the poll, and the
    // ticket's own end stops it once the wait is over.
    auto *ticket = new QObject(waiter ? waiter : this);
    const QPointer<QObject> ticketGuard(ticket);
    const QPointer<CaptureIntelligence> self(this);
    // Guards against a second call of `done` should the scheduler tick again before `deleteLater`
    // removes the ticket.
    auto finished = std::make_shared<bool>(false);
    return scheduler.every(
        kIdlePollSeconds, ticket, [self, ticketGuard, finished, deadline, done = std::move(done)] {
            if (*finished)
                return;
            // Polling goes on only while this object exists, is running and the deadline has not
            // passed. If this object is destroyed, the wait ends and `done` is called.
            if (self && self->isRunning() && Scheduler::shared().now() < deadline)
                return;
            *finished = true;
            if (ticketGuard)
                ticketGuard->deleteLater();
            done();
        });
}

std::optional<QByteArray> CaptureIntelligence::jpegData(const Image &image, int maxEdge)
{
    if (image.isNull() || maxEdge <= 0)
        return std::nullopt;
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    // For example, 4000×3000 at 1280 gives scale 0.32 and 1280×960; 800×600 gives scale 1 and
    // keeps the bitmap as is.
    const double scale = std::min(1.0, double(maxEdge) / std::max(width, height));
    const int targetWidth = int(std::floor(width * scale));
    const int targetHeight = int(std::floor(height * scale));
    // An extreme aspect ratio can floor an edge to zero: 5000×1 at 1280 gives a height of 0, so
    // nothing is returned.
    if (targetWidth < 1 || targetHeight < 1)
        return std::nullopt;
    const QImage &bitmap = image.bitmap();
    const QImage reduced = scale < 1
                               ? bitmap.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation)
                               : bitmap;
    return imageEncoder::encode(Image::fromQImage(reduced), QStringLiteral("image/jpeg"),
                                kJpegQuality);
}

QString CaptureIntelligence::frontmostContext()
{
    DisplayServer &display = DisplayServer::shared();
    const uint32_t active = display.activeWindow();
    // A zero window ID is treated as no active window.
    if (active == 0)
        return {};
    const std::optional<WindowInfo> window = display.describeWindow(active);
    if (!window || window->className.isEmpty())
        return {};
    // For example, window class "firefox" gives "app: firefox".
    return QStringLiteral("app: ") + window->className;
}

} // namespace vintrel
