#pragma once

#include "App/CaptureViews.h"

#include <memory>

namespace vintrel {

class EditorWindowController;

// The views of the program: its editor window (made on first use and kept), the thumbnail
// popover, pins, recording review windows, the settings window and notices of failures and
// other outcomes. GUI
// thread only.
class WindowCaptureViews : public CaptureViews {
public:
    WindowCaptureViews();
    ~WindowCaptureViews() override;

    void presentEditor(const Image &image, AppModel &model) override;
    void showPopover(const Image &previewImage, const Image &baseImage, AppModel &model) override;
    void pin(const Image &image) override;
    void presentRecording(const QString &path) override;
    void showSettings(const std::optional<QString> &tab) override;
    void showNotice(const QString &text) override;
    void tellOutcome(const QString &text) override;

    // The controller of the editor and review windows.
    EditorWindowController &editor();

private:
    std::unique_ptr<EditorWindowController> m_editor;
};

} // namespace vintrel
