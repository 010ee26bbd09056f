#pragma once

#include <QObject>

namespace vintrel {

class AppModel;
class Image;

// The controller of the editor window and the recording review window. The program has one,
// owned by the application model; it is made with no window and shows nothing until asked.
// GUI thread only.
class EditorWindowController : public QObject {
    Q_OBJECT

public:
    explicit EditorWindowController(QObject *parent = nullptr);

    // Resizes the editor window, animated, to fit the model's captured image and centres it on
    // its screen. Called after a crop and after a canvas growth; nothing to fit while no editor
    // window has been opened.
    void fitToCapturedImage();

    // Makes `image` the model's captured image and shows the editor on it, in front with the
    // keyboard focus.
    void present(const Image &image, AppModel &model);
};

} // namespace vintrel
