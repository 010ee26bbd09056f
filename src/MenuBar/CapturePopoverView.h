#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"
#include "Foundation/ScopedConnections.h"
#include "MenuBar/ThumbnailAction.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace vintrel {

class AppModel;
class CapturePopoverController;
class PopoverActionButton;
class PopoverPreview;

// What the capture popover shows and does: the preview of the capture with its AI title and
// summary (or "Naming…") over it, a toast for short confirmations, a note for a failure that
// stays, and one row of eight action buttons. It takes the popover's keys (Escape, Return,
// Backspace or Delete, Ctrl+C, Ctrl+S, Ctrl+Shift+S, Ctrl+T, Ctrl+P), runs the actions, lets the
// preview be clicked (Edit) or dragged out, and keeps the popover's auto-dismiss on hold while the
// AI names its capture.
//
// The popover belongs to one capture: the model's current shot when it opened. Titles, and
// recognised text, are written or shown only for that shot. Outside texts (titles, summaries,
// recognised text) are shown as plain text. Delays run on the shared Scheduler with the view
// as context, so none fires into a closed popover. GUI thread only.
class CapturePopoverView : public QWidget {
    Q_OBJECT
public:
    // How long a toast, and the Save button's check mark, stay: seconds.
    static constexpr double feedbackSeconds = 1.4;

    struct Metadata {
        QString title;
        QString summary;
        friend bool operator==(const Metadata &, const Metadata &) = default;
    };

    // `previewImage` is shown and used by Copy, Save, Save As…, Copy Text, Pin to Screen and
    // the drag-out; `baseImage` is what Edit hands to the editor. `previewSize` is the drawn
    // size of the preview and `chromeWidth` the popover's width, in points. `controller` shows
    // this popover and holds its auto-dismiss; `onDismiss` closes this popover.
    CapturePopoverView(Image previewImage, Image baseImage, Size previewSize, double chromeWidth,
                       AppModel &model, CapturePopoverController &controller,
                       std::function<void()> onDismiss, QWidget *parent = nullptr);
    ~CapturePopoverView() override;

    // Runs one action as its button or key would.
    void run(ThumbnailAction action);
    // Holds the popover's auto-dismiss while the AI names the model's current capture, else
    // lets it run again. Runs on every change of the naming phase.
    void syncNamingHold();
    // Shows `message` in the toast for feedbackSeconds, replacing one that shows.
    void flash(const QString &message);
    // Shows `message`, a failure, as a note that stays while the popover does, under any
    // toast that comes later, and keeps the popover from leaving by itself for
    // failureNotice::seconds. A successful save takes it away. Another failure that it
    // replaces moves to the controller's notice beside the popover.
    void showFailure(const QString &message);

    // True while the AI names the model's current capture.
    bool namingThisShot() const;
    // The title and summary to show: the model's, else the newest AI reply when it was made for
    // this popover's capture, else two empty texts.
    Metadata currentMetadata() const;

    const Image &previewImage() const { return m_previewImage; }
    Size previewSize() const { return m_previewSize; }
    double chromeWidth() const { return m_chromeWidth; }
    // The capture this popover was opened for.
    const std::optional<QUuid> &shotID() const { return m_shotID; }
    const std::optional<QString> &toast() const { return m_toast; }
    const std::optional<QString> &failure() const { return m_failure; }
    bool saveConfirmed() const { return m_saveConfirmed; }
    bool ocrBusy() const { return m_ocrBusy; }
    const std::optional<ThumbnailAction> &hovered() const { return m_hovered; }
    // The action row, left to right.
    const std::vector<PopoverActionButton *> &buttons() const { return m_buttons; }
    PopoverPreview &preview() const { return *m_preview; }

    // The pointer entered or left an action's button. Leaving clears the highlight only while
    // it still belongs to that button, whichever order neighbours report in.
    void hoverEntered(ThumbnailAction action);
    void hoverLeft(ThumbnailAction action);

    // A modal dialog or a drag runs inside this view: the popover must not be freed meanwhile.
    bool isInNestedLoop() const { return m_nestedLoops > 0; }
    // The popover has been closed: it frees itself once no nested loop runs inside it any more,
    // and does nothing further.
    void retire();
    bool isRetired() const { return m_retired; }

    // Runs `work` as a nested loop (a modal dialog or a drag) that must not free the popover.
    void runNestedLoop(const std::function<void()> &work);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void recognize();
    void dismiss();
    void refresh();
    void freeWhenIdle();

    const Image m_previewImage;
    const Image m_baseImage;
    const Size m_previewSize;
    const double m_chromeWidth;
    AppModel &m_model;
    CapturePopoverController &m_controller;
    const std::function<void()> m_onDismiss;
    const std::optional<QUuid> m_shotID;
    const bool m_translucent;

    std::optional<QString> m_toast;
    std::optional<QString> m_failure;
    bool m_saveConfirmed = false;
    bool m_ocrBusy = false;
    std::optional<ThumbnailAction> m_hovered;

    PopoverPreview *m_preview;
    std::vector<PopoverActionButton *> m_buttons;
    int m_nestedLoops = 0;
    bool m_retired = false;
    ScopedConnections m_followed;
};

} // namespace vintrel
