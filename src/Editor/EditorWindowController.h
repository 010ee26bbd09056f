#pragma once

#include <QObject>

namespace vintrel {

// The controller of the editor window and the recording review window. The program has one,
// owned by the application model; it is made with no window and shows nothing until asked.
// GUI thread only.
class EditorWindowController : public QObject {
    Q_OBJECT

public:
    explicit EditorWindowController(QObject *parent = nullptr);

    // Grows the window, never shrinking it, so the capture fits at its own size with the
    // backdrop frame when the stored preview setting shows it; within the screen. Nothing to
    // grow while no editor window has been opened.
    void growToFitCapturedImage();

    // Resizes the editor window, animated, to fit the model's captured image and centres it on
    // its screen. Called after a crop and after a canvas growth; nothing to fit while no editor
    // window has been opened.
    void fitToCapturedImage();
};

} // namespace vintrel
