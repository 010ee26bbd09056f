#pragma once

#include "Editor/EditorWindowSizing.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vintrel {

class AppModel;
class EditorView;
class Image;

// The controller of the editor window and the recording review windows. The program has one,
// owned by its views; it is made with no window and shows nothing until asked.
//
// The editor window, once made, is kept when it is closed and reused by the next presentation,
// which puts a fresh editor view into it. It is sized to the capture (and to the backdrop frame
// while the frame is previewed) within the visible area of its screen, and sized again whenever
// the model asks its canvas to refit (a crop, a growth). A model that goes takes its view with
// it: the window is hidden and waits for the next presentation. From the first
// presentation on, an application-wide key filter gives the editor window a small rule of its
// own, ahead of the editor view's keys: Escape empties the selection, Backspace and Delete
// delete it, Return and keypad Enter crop to the marquee; only while the editor is the active
// window, no modal window is up, no text field has the keyboard and no modifier is held.
//
// Each finished recording gets a review window of its own, freed when it is closed. The
// editor and the newest review window each hold the activation coordinator's regular-window
// claim while open. GUI thread only.
class EditorWindowController : public QObject {
    Q_OBJECT

public:
    struct Setup {
        // The visible area for a window, in Qt's global space; none means no screen is known.
        // Null: the window's screen once shown, else the pointer's, else the primary screen.
        std::function<std::optional<QRect>(const QWidget *window)> visibleArea;
        // Builds the content of a review window for a recording file. Null: the recording
        // review view.
        std::function<QWidget *(const QString &path)> makeReview;
    };

    explicit EditorWindowController(QObject *parent = nullptr);
    EditorWindowController(Setup setup, QObject *parent = nullptr);
    ~EditorWindowController() override;

    // Makes `image` the model's capture and shows it in a new editor view, which replaces the
    // previous one and its state, in the existing window or a new one; sizes the window
    // exactly to the capture, centred; brings it to the front and installs the key rule.
    void present(const Image &image, AppModel &model);
    // Closes the editor window as its close button would; nothing without a shown window.
    void close();
    // Grows the window, never shrinking it, so the capture fits at its own size with the
    // backdrop frame when the stored preview setting shows it; within the screen.
    void growToFitCapturedImage();
    // Resizes and centres the window to fit the captured image; done by itself when the model's
    // canvasFitNonce moves and the model has a capture.
    void fitToCapturedImage();
    // Opens a new review window for the finished recording at `path`.
    void presentRecording(const QString &path);

    // The editor window and its current view; null before the first presentation.
    QWidget *window() const { return m_window; }
    EditorView *view() const { return m_view; }
    // The newest review window while it is open; null otherwise.
    QWidget *recordWindow() const { return m_recordWindow; }
    // Whether the key rule is installed.
    bool hasKeyFilter() const { return m_keyFilterInstalled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeWindow();
    void sizeToCapturedImage(editorWindowSizing::SizePolicy policy);
    std::optional<QRect> visibleArea() const;
    void installKeyFilter();
    bool handleEditorKey(QObject *receiver, int key, Qt::KeyboardModifiers modifiers);
    void editorWindowClosing();
    void reviewWindowClosing(QWidget *window);
    void marginsMayHaveChanged();
    // Checks, for a short while after a placement, that the window stands where it was put once
    // the window manager has framed it, and puts it there again when not.
    void settle();
    // Follows `model` from now on, and no model it followed before.
    void follow(AppModel &model);
    void captureChanged();
    void modelDestroyed();

    const Setup m_setup;
    QWidget *m_window = nullptr;  // owned; kept when closed
    EditorView *m_view = nullptr; // a child of the window
    QPointer<AppModel> m_model;
    // The model's refit request last acted on.
    std::int64_t m_seenFitNonce = 0;
    QPointer<QWidget> m_recordWindow;
    std::vector<QPointer<QWidget>> m_reviewWindows; // every review window still open
    bool m_keyFilterInstalled = false;
    // The decorations the last placement reckoned with: the window manager reports them only
    // once it has framed the window, and the placement is redone then.
    QMargins m_placedWithMargins;
    // The window manager's decorations as last seen on the shown window.
    QMargins m_knownMargins;
    // Whether the manager was asked for the decorations before the window was first shown.
    bool m_askedForDecorations = false;
    editorWindowSizing::SizePolicy m_lastPolicy = editorWindowSizing::SizePolicy::exact;
    // The frame the last placement asked for, and the checks left to see it kept.
    QRect m_wantedFrame;
    int m_settleChecksLeft = 0;
    QTimer *m_settleTimer = nullptr;
};

} // namespace vintrel
