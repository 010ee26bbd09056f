#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"
#include "Intelligence/Recognition/OCRService.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace vintrel {

class AppModel;

// Where the model hands its work to windows: the editor, the thumbnail popover, a pin, the
// recording review, the settings, the translation panel, notices of failures and text
// recognition. Behind an
// interface so that the model never drives a window itself and tests can see what opened
// without windows. Here the windows open nothing, and text is translated and recognised by the
// engines themselves; the views the shell installs open the real windows. GUI thread only.
class CaptureViews {
public:
    virtual ~CaptureViews() = default;

    // The model's editor window on the image, which becomes the model's capture.
    virtual void presentEditor(const Image &image, AppModel &model);
    // The floating thumbnail of the capture: `previewImage` shown, `baseImage` for its actions.
    virtual void showPopover(const Image &previewImage, const Image &baseImage, AppModel &model);
    // A new floating pin of the image.
    virtual void pin(const Image &image);
    // A new review window for the finished recording at `path`.
    virtual void presentRecording(const QString &path);
    // The settings window, on the pane `tab` names when one is given.
    virtual void showSettings(const std::optional<QString> &tab);
    // A new request of the translation panel; `onFinished` runs exactly once when it ends,
    // fails or is cancelled. `captureScreenFrame` (y-up global points) chooses the screen.
    virtual void translate(const Image &image, const std::optional<Rect> &captureScreenFrame,
                           std::function<void()> onFinished);
    // Tells the user that a request failed, `text` saying what and why, where the capture
    // thumbnail shows: for a request that has no window of its own to say so.
    virtual void showNotice(const QString &text);
    // Tells the user how a request ended that is no failure (an area that held no text), where
    // notices of failures show and as plainly: for a request that has no window of its own.
    virtual void tellOutcome(const QString &text);
    // The laid-out text of the image; `done` runs once on `context`'s thread.
    virtual void recognizeText(const Image &image, QObject *context, OCRService::TextHandler done);

    // The views the model hands its work to: those the shell installed, else these.
    static CaptureViews &shared();
    // The shell puts the program's windows in place once, at start: this layer cannot see them.
    static void install(std::shared_ptr<CaptureViews> views);
    // Null puts back the views here, which open no windows.
    static void setSharedForTesting(std::shared_ptr<CaptureViews> views);
};

} // namespace vintrel
