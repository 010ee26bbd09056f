#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Result.h"
#include "Intelligence/Translation/TranslateError.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

class AppleTranslateBubbleState;
class TranslateHUDPanel;

// A compact presentation of the system translation: a small bubble under the top of a screen,
// in line with the tray panel's right edge, that shows progress while Apertium translates a
// text and slides away when done. The translation or the error goes to the caller's
// completion, which runs at most once per request, on the GUI thread, after the bubble has
// left. A request is replaced by a newer one (its completion gets `cancelled` at once) or
// called off by `cancel`. GUI thread only.
class AppleTranslateBubbleController : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(Result<QString, TranslateError>)>;

    // What the application offers the bubble; it sets them.
    struct AppHooks {
        // The regular-window hold of the translation owner (the translate panel gives it back).
        std::function<void()> retainRegularWindow;
        // The last frame of the tray panel's window, in the y-up global space; none before
        // the tray panel was first laid out.
        std::function<std::optional<Rect>()> menuBarAnchorFrame;
    };

    explicit AppleTranslateBubbleController(QObject *parent = nullptr);
    ~AppleTranslateBubbleController() override;

    void setAppHooks(AppHooks hooks) { m_hooks = std::move(hooks); }

    void translate(const QUuid &requestID, const QString &text,
                   const std::optional<QString> &source, const QString &target,
                   const std::optional<Rect> &screenFrame, Completion completion);
    // Ends the active request with `cancelled` when it is `requestID`; nothing otherwise.
    void cancel(const QUuid &requestID);
    // Ends the active request with `result` when it is `requestID`; drops it otherwise.
    void complete(const QUuid &requestID, Result<QString, TranslateError> result);

    // The bubble window, once shown; for tests.
    TranslateHUDPanel *panel() const { return m_panel; }
    const AppleTranslateBubbleState &state() const { return *m_state; }

    static AppleTranslateBubbleController &shared();
    static void setSharedForTesting(std::shared_ptr<AppleTranslateBubbleController> controller);

private:
    void show();
    void makePanel();
    void dismiss(const QUuid &requestID, std::function<void()> then);
    Rect targetFrame() const;

    AppHooks m_hooks;
    AppleTranslateBubbleState *m_state;
    QPointer<TranslateHUDPanel> m_panel;
    std::optional<QUuid> m_activeRequestID;
    Completion m_completion;
    std::optional<Rect> m_captureScreenFrame;
};

} // namespace vintrel
