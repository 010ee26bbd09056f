#pragma once

#include <QObject>

class QString;
class QWidget;

namespace vintrel {

class AppModel;
class EditorView;
class Image;

// The controller of the editor window and the recording review window. The program has one,
// owned by the application model; it is made with no window and shows nothing until asked.
// The window, once made, is kept when it is closed and reused by the next presentation.
// GUI thread only.
class EditorWindowController : public QObject {
    Q_OBJECT

public:
    explicit EditorWindowController(QObject *parent = nullptr);
    ~EditorWindowController() override;

    // Makes `image` the model's capture and shows it in a new editor view, which replaces the
    // previous one and its state, in the existing window or a new one; then brings the window
    // to the front.
    void present(const Image &image, AppModel &model);
    // Closes the editor window as its close button would; nothing without one.
    void close();
    // Grows the window, never shrinking it, so the capture fits at its own size with the
    // backdrop frame when the stored preview setting shows it; within the screen.
    void growToFitCapturedImage();
    // Resizes the window to fit the captured image after a crop or a canvas growth.
    void fitToCapturedImage();
    // Opens a new review window for the finished recording at `path`.
    void presentRecording(const QString &path);

    // The editor window and its current view; null before the first presentation.
    QWidget *window() const { return m_window; }
    EditorView *view() const { return m_view; }

private:
    QSize fittingSize() const;

    QWidget *m_window = nullptr;  // owned; kept when closed
    EditorView *m_view = nullptr; // a child of the window
    AppModel *m_model = nullptr;
};

} // namespace vintrel
