#pragma once

#include "Foundation/Result.h"
#include "Recording/AutoZoomEngine.h"
#include "Recording/CaptionCue.h"
#include "Recording/FrameLoss.h"
#include "Recording/RecordingError.h"
#include "Rendering/ExportError.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMediaPlayer;
class QPushButton;
class QSlider;
class QToolButton;
class QVideoSink;
class QAudioOutput;

namespace vintrel {

// The content of a recording's review window: plays the recording and offers a cursor-following
// zoomed export with burnt-in captions, on-device captions, and saving the recording (or its
// latest export). Each view keeps the cursor path of its own recording, so a window of an earlier
// recording still exports that recording's path, and a second export from one window continues
// the camera where the first left it. GUI thread; exports and transcriptions run on workers.
class RecordingReviewView : public QWidget {
public:
    // What the actions call; each member left null means the program's own service.
    struct Setup {
        std::function<Result<QString, RecordingError>(
            const QString &source, const std::vector<CaptionCue> &captions, AutoZoomEngine &engine)>
            exportZoom;
        std::function<Result<std::vector<CaptionCue>, RecordingError>(const QString &source)>
            transcribe;
        std::function<Result<QString, ExportError>(const QString &source)> saveVideo;
        // Whether to make a media player when shown; tests without a media backend say no.
        bool player = true;
        // The frames the recording lost; null means those the recorder noted for the file.
        std::optional<FrameLoss> loss;
    };

    // The view of the raw recording at `path`, with the cursor samples the shared engine holds
    // now: those of the recording that has just finished.
    explicit RecordingReviewView(const QString &path, QWidget *parent = nullptr);
    RecordingReviewView(const QString &path, std::vector<CursorSample> samples, Setup setup,
                        QWidget *parent = nullptr);
    ~RecordingReviewView() override;

    const QString &recordingPath() const { return m_path; }
    const std::optional<QString> &exportedPath() const { return m_exported; }
    const std::vector<CaptionCue> &captions() const { return m_captions; }
    bool isBusy() const { return m_busy; }
    // The camera of this window's recording; exports run it on a worker while busy.
    const AutoZoomEngine &engine() const { return *m_engine; }
    QString status() const;
    // What the window says of the frames the recording lost; empty when it lost few or none.
    QString lossNote() const;
    // The file the file line names and the player plays.
    QString shownFile() const;

    // The three buttons' actions.
    void zoom();
    void caption();
    void saveVideo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setBusy(bool busy);
    void setStatus(const QString &text);
    void playFile(const QString &path);
    // Decodes the file's first picture off the GUI thread and shows it until the player's own
    // pictures come.
    void showFirstFrame(const QString &path);
    void updateFileLine();
    // The play button's picture for the player's state, in the scheme's text colour.
    void updatePlayIcon();

    const QString m_path;
    Setup m_setup;
    std::shared_ptr<AutoZoomEngine> m_engine;
    bool m_busy = false;
    std::vector<CaptionCue> m_captions;
    std::optional<QString> m_exported;

    QLabel *m_fileLine = nullptr;
    QLabel *m_statusLine = nullptr;
    QLabel *m_lossLine = nullptr;
    QPushButton *m_zoomButton = nullptr;
    QPushButton *m_captionButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QWidget *m_videoArea = nullptr;
    // Shows the first picture, then the player's pictures, converted by our own code: Qt's
    // video output mixes up the BT.709 matrix, which turns red orange.
    QWidget *m_screen = nullptr;
    QString m_firstFramePath;
    bool m_playerPictureShown = false;
    QVideoSink *m_sink = nullptr;
    QToolButton *m_playButton = nullptr;
    bool m_playing = false;
    QSlider *m_position = nullptr;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
};

} // namespace vintrel
