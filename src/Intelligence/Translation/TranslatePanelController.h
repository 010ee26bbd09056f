#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"
#include "Foundation/Result.h"
#include "Intelligence/Translation/TranslateError.h"
#include "Intelligence/Translation/TranslateTask.h"
#include "Platform/GlobalKeyMonitor.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

class TranslateHUDPanel;
class TranslateSessionState;
struct TranslateResult;

// Runs a "Translate Area" request from the region image until the user puts the panel away:
// one floating panel at the right edge of a screen that shows one request at a time, and the
// work that recognises the image's text, checks its language and translates it with the
// request's engine. At most one request is active; every late result of an older one is
// dropped. The completion of each request runs exactly once: when it ends in a translation or
// an error, or when a dismissal, a window close or a newer request cancels it. Escape closes
// the panel from the panel, from any window of the program and from other programs.
// GUI thread only.
class TranslatePanelController : public QObject {
    Q_OBJECT
public:
    // What the application offers the panel; it sets them.
    struct AppHooks {
        // The application's status line.
        std::function<void(const QString &)> setStatus;
        // The regular-window hold of the translation owner.
        std::function<void()> retainRegularWindow;
        std::function<void()> releaseRegularWindow;
        // Opens the Settings window on a pane ("translate").
        std::function<void(const QString &tab)> showSettings;
    };

    explicit TranslatePanelController(QObject *parent = nullptr);
    ~TranslatePanelController() override;

    void setAppHooks(AppHooks hooks);

    // Starts a new request and returns at once. `captureScreenFrame` (y-up global space)
    // chooses the screen; `onFinished` runs once when the request ends or is cancelled.
    void translate(const Image &image, const std::optional<Rect> &captureScreenFrame,
                   std::function<void()> onFinished);
    // Puts the panel away, cancelling a request still in flight.
    void dismiss();

    TranslateSessionState &state() { return *m_state; }
    // The panel, once shown; for tests.
    TranslateHUDPanel *panel() const { return m_panel; }

    static TranslatePanelController &shared();
    static void setSharedForTesting(std::shared_ptr<TranslatePanelController> controller);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runRequest(const Image &image, const QUuid &requestID, std::int64_t generation,
                    TranslateTask task);
    void translateText(const QString &text, const QUuid &requestID, std::int64_t generation,
                       TranslateTask task);
    void finishWith(const Result<TranslateResult, TranslateError> &result, const QUuid &requestID,
                    std::int64_t generation, const TranslateTask &task);
    void failWith(const TranslateError &error, const QUuid &requestID, std::int64_t generation);
    void endingSteps(const QUuid &requestID);

    void cancelActiveRequest(bool hidePanel);
    void show(const QUuid &requestID);
    bool isCurrent(const QUuid &requestID, std::int64_t generation) const;
    void finishInFlight(const QUuid &requestID);
    void handleAppleResult(Result<QString, TranslateError> result, const QUuid &requestID,
                           std::int64_t generation);
    void makePanel();
    void position(bool offscreen, bool animate);
    void installMonitor();
    void removeMonitor();
    void windowWillClose();

    AppHooks m_hooks;
    QPointer<TranslateHUDPanel> m_panel;
    bool m_localMonitor = false;
    std::unique_ptr<GlobalKeyMonitor::Subscription> m_globalMonitor;
    std::optional<TranslateTask> m_translationTask;
    std::optional<QUuid> m_activeRequestID;
    std::int64_t m_activeGeneration = 0;
    std::optional<Rect> m_captureScreenFrame;
    std::function<void()> m_requestFinished;
    std::optional<QUuid> m_dismissalID;
    TranslateSessionState *m_state;
};

} // namespace vintrel
