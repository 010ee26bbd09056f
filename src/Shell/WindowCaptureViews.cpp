#include "Shell/WindowCaptureViews.h"

#include "Editor/EditorWindowController.h"
#include "MenuBar/CapturePopoverController.h"
#include "MenuBar/PinController.h"
#include "Preferences/PreferencesController.h"

namespace vintrel {

WindowCaptureViews::WindowCaptureViews() = default;

WindowCaptureViews::~WindowCaptureViews() = default;

EditorWindowController &WindowCaptureViews::editor()
{
    // Made on first use: the windows need the application object, which the views may precede.
    if (!m_editor)
        m_editor = std::make_unique<EditorWindowController>();
    return *m_editor;
}

void WindowCaptureViews::presentEditor(const Image &image, AppModel &model)
{
    editor().present(image, model);
}

void WindowCaptureViews::showPopover(const Image &previewImage, const Image &baseImage,
                                     AppModel &model)
{
    CapturePopoverController::shared().show(previewImage, baseImage, model);
}

void WindowCaptureViews::pin(const Image &image)
{
    PinController::shared().pin(image);
}

void WindowCaptureViews::presentRecording(const QString &path)
{
    editor().presentRecording(path);
}

void WindowCaptureViews::showSettings(const std::optional<QString> &tab)
{
    PreferencesController::shared().show(tab);
}

void WindowCaptureViews::showNotice(const QString &text)
{
    CapturePopoverController::shared().showNotice(text);
}

void WindowCaptureViews::tellOutcome(const QString &text)
{
    // On the notice alone: an open popover's note is for failures of its own capture.
    CapturePopoverController::shared().showNoticePanel(text, commandFeedback::Tone::neutral);
}

} // namespace vintrel
