/*
 * Builds the review window for a finished recording: a rounded video area with a play button and
 * slider, a file line, a status line with an optional frame-loss note, and buttons for auto-zoom
 * export, on-device captions and saving. Export, transcription and saving go through Setup hooks
 * that default to VideoComposer, CaptionService and ExportService. Export and transcription run in
 * the background, their results are applied back on this widget, and m_busy allows only one at a
 * time. A player is made only when the setup asks for one, first on show and again after each
 * export. The first decoded frame fills the screen until the player sends its own.
 */
#include "Recording/RecordingReviewView.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Foundation/Background.h"
#include "Platform/MovieReader.h"
#include "Platform/YuvImage.h"
#include "Recording/CaptionService.h"
#include "Recording/VideoComposer.h"
#include "Rendering/ExportService.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace vintrel {

namespace {

// Translates under the "RecordingReviewView" context, so each source text acts as its key.
QString uiText(const char *text)
{
    return QCoreApplication::translate("RecordingReviewView", text);
}

constexpr int kCornerRadius = 8;

// The video area, clipped to a rounded rectangle at whatever size the layout gives it.
class RoundedArea final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The mask is in pixels of the current size, so it is rebuilt on every resize; without it the
    // corners would stay square.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }
};

// The style's play and pause pictures are black; drawn in `color` they read on a button of
// either scheme.
QIcon tinted(const QIcon &icon, const QColor &color)
{
    QIcon result;
    // SourceIn keeps each pixel's alpha and replaces its colour, so the icon keeps its shape and
    // takes the new colour. Sizes the icon cannot give are skipped.
    for (const int side : {16, 24, 32, 48}) {
        QPixmap pixmap = icon.pixmap(QSize(side, side));
        if (pixmap.isNull())
            continue;
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

// A picture of the recording fitted on black: the file's first one until the player hands over
// its own.
class PictureScreen final : public QWidget {
public:
    using QWidget::QWidget;

    void setPicture(QImage picture)
    {
        m_picture = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_picture.isNull())
            return;
        // Fits the picture while keeping its proportions and centres it on black. A 1920×1080
        // picture in a 400×300 widget is drawn at 400×225, starting at y 37.
        const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    }

private:
    QImage m_picture;
};

// A player's picture in RGB. The 4:2:0 layouts our files and most others use are converted with
// the matrix and range the stream names; Qt 6.4's own conversion swaps two green coefficients
// of BT.709, which shifts red to orange and blue to violet. Others go through Qt.
QImage pictureOf(QVideoFrame frame)
{
    // An invalid frame, or one that cannot be mapped, gives a null image, which the caller
    // ignores.
    if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly))
        return {};
    const QVideoFrameFormat format = frame.surfaceFormat();
    YuvPlanes planes;
    planes.size = frame.size();
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12: {
        planes.layout = YuvPlanes::Layout::planar;
        // YV12 keeps V before U.
        const bool swapped = frame.pixelFormat() == QVideoFrameFormat::Format_YV12;
        for (int i = 0; i < 3; ++i) {
            // For YV12 the second slot reads plane 2 and the third reads plane 1, so data[1] holds
            // U and data[2] holds V in both planar formats.
            const int plane = i == 0 ? 0 : (swapped ? 3 - i : i);
            planes.data[size_t(i)] = frame.bits(plane);
            planes.stride[size_t(i)] = frame.bytesPerLine(plane);
        }
        break;
    }
    case QVideoFrameFormat::Format_NV12:
        planes.layout = YuvPlanes::Layout::semiPlanar;
        for (int i = 0; i < 2; ++i) {
            planes.data[size_t(i)] = frame.bits(i);
            planes.stride[size_t(i)] = frame.bytesPerLine(i);
        }
        break;
    default:
        // The frame is unmapped before it is handed to Qt's own conversion.
        frame.unmap();
        return frame.toImage();
    }
    // An untagged stream is taken as BT.709, as players take HD video.
    planes.matrix = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT601
                        ? YuvPlanes::Matrix::bt601
                        : YuvPlanes::Matrix::bt709;
    // Any range other than full, untagged included, is treated as limited range.
    planes.fullRange = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    QImage picture = yuvImage(planes);
    // yuvImage reads through the mapped pointers, so the unmap waits until the picture is made.
    frame.unmap();
    return picture;
}

// Gives a null image when the file cannot be opened, when reading fails or when no video frame
// comes back.
QImage firstPicture(const QString &path)
{
    auto reader = MovieReader::open(path);
    if (!reader)
        return {};
    auto frame = reader.value()->nextVideoFrame();
    if (!frame || !frame.value())
        return {};
    return frame.value()->image;
}

void useSecondaryCaption(QLabel *label)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    // PlainText keeps file names and error messages from being read as rich text.
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setTextFormat(Qt::PlainText);
}

} // namespace

RecordingReviewView::RecordingReviewView(const QString &path, QWidget *parent)
    : RecordingReviewView(path, AutoZoomEngine::shared().samples(), Setup{}, parent)
{
}

RecordingReviewView::RecordingReviewView(const QString &path, std::vector<CursorSample> samples,
                                         Setup setup, QWidget *parent)
    : QWidget(parent), m_path(path), m_setup(std::move(setup)),
      m_engine(std::make_shared<AutoZoomEngine>(std::move(samples)))
{
    designContext::followSchemePalette(this);
    // Empty hooks are filled with the real services here, so later code calls them without
    // checking.
    if (!m_setup.exportZoom) {
        m_setup.exportZoom = [](const QString &source, const std::vector<CaptionCue> &captions,
                                AutoZoomEngine &engine) {
            return VideoComposer::exportAutoZoom(source, captions, engine);
        };
    }
    if (!m_setup.transcribe)
        m_setup.transcribe = [](const QString &source) {
            return CaptionService::transcribe(source);
        };
    if (!m_setup.saveVideo)
        m_setup.saveVideo = [](const QString &source) { return ExportService::saveVideo(source); };

    setMinimumSize(680, 420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *heading = new QLabel(uiText("Demo recording"), this);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.55);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);

    m_videoArea = new RoundedArea(this);
    m_videoArea->setMinimumHeight(240);
    m_videoArea->setVisible(false);
    auto *videoColumn = new QVBoxLayout(m_videoArea);
    videoColumn->setContentsMargins(0, 0, 0, 0);
    videoColumn->setSpacing(4);
    m_screen = new PictureScreen(m_videoArea);
    m_screen->setMinimumHeight(200);
    videoColumn->addWidget(m_screen, 1);
    auto *controls = new QHBoxLayout;
    m_playButton = new QToolButton(m_videoArea);
    m_playButton->setToolTip(uiText("Play"));
    designContext::followScheme(m_playButton, [this](ColorScheme) { updatePlayIcon(); });
    m_position = new QSlider(Qt::Horizontal, m_videoArea);
    controls->addWidget(m_playButton);
    controls->addWidget(m_position, 1);
    videoColumn->addLayout(controls);
    column->addWidget(m_videoArea, 1);

    m_fileLine = new QLabel(this);
    useSecondaryCaption(m_fileLine);
    column->addWidget(m_fileLine);
    m_statusLine = new QLabel(this);
    useSecondaryCaption(m_statusLine);
    // Beside the status, for as long as the window shows this recording: a movie that skipped
    // frames looks jerky, and the user should know it was the recording, not the player.
    m_lossLine = new QLabel(this);
    useSecondaryCaption(m_lossLine);
    // A loss given in Setup wins over the one noted for the path; with neither, nothing is counted
    // as lost. At 3 lost of 100 moments, 150 exceeds 100 and the note shows; at 2 of 100, 100 does
    // not exceed 100 and the note stays hidden.
    const FrameLoss loss = m_setup.loss ? *m_setup.loss : FrameLoss::of(path).value_or(FrameLoss{});
    if (loss.worthTelling())
        m_lossLine->setText(uiText("Lost %1 of %2 frames").arg(loss.lost).arg(loss.moments));
    // An empty label is hidden so it takes no room in the row.
    m_lossLine->setVisible(!m_lossLine->text().isEmpty());
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_statusLine);
    statusRow->addWidget(m_lossLine);
    statusRow->addStretch(1);
    column->addLayout(statusRow);

    auto *row = new QHBoxLayout;
    m_zoomButton = new QPushButton(uiText("Auto-zoom export"), this);
    m_captionButton = new QPushButton(uiText("Captions (on-device)"), this);
    m_saveButton = new QPushButton(uiText("Save MP4"), this);
    row->addWidget(m_zoomButton);
    row->addWidget(m_captionButton);
    row->addWidget(m_saveButton);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(0);

    connect(m_zoomButton, &QPushButton::clicked, this, [this] { zoom(); });
    connect(m_captionButton, &QPushButton::clicked, this, [this] { caption(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveVideo(); });

    // The view starts on the raw recording: m_exported is still empty, so the file line shows the
    // source file's name.
    setStatus(uiText("Raw capture ready"));
    updateFileLine();
}

RecordingReviewView::~RecordingReviewView() = default;

QString RecordingReviewView::status() const
{
    return m_statusLine->text();
}

QString RecordingReviewView::lossNote() const
{
    return m_lossLine->text();
}

QString RecordingReviewView::shownFile() const
{
    // After a successful export, the exported file replaces the raw one for the file line and for
    // saving.
    return m_exported ? *m_exported : m_path;
}

void RecordingReviewView::setStatus(const QString &text)
{
    m_statusLine->setText(text);
}

void RecordingReviewView::setBusy(bool busy)
{
    // Only the two background actions are disabled; saving stays available.
    m_busy = busy;
    m_zoomButton->setEnabled(!busy);
    m_captionButton->setEnabled(!busy);
}

void RecordingReviewView::updateFileLine()
{
    m_fileLine->setText(QFileInfo(shownFile()).fileName());
}

void RecordingReviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The player is made on the first show, and only when the setup asks for one; later shows keep
    // it.
    if (!m_player && m_setup.player)
        playFile(m_path);
}

void RecordingReviewView::updatePlayIcon()
{
    m_playButton->setIcon(
        tinted(style()->standardIcon(m_playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay),
               DesignColors::primary(designContext::scheme(m_playButton))));
}

void RecordingReviewView::playFile(const QString &path)
{
    // A new player for each file; nothing starts playing until the user asks.
    delete m_player;
    // The previous player, deleted just above, took its sink and the connections made with it as
    // context along with it. The audio output is kept because its parent is this view.
    m_player = new QMediaPlayer(this);
    if (!m_audio)
        m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    m_sink = new QVideoSink(m_player);
    m_player->setVideoSink(m_sink);
    // Each decoded frame replaces the first-frame picture. Once one arrives, m_playerPictureShown
    // keeps a late first-frame result from painting over it.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        QImage picture = pictureOf(frame);
        if (picture.isNull())
            return;
        m_playerPictureShown = true;
        static_cast<PictureScreen *>(m_screen)->setPicture(std::move(picture));
    });
    m_player->setSource(QUrl::fromLocalFile(path));
    m_videoArea->setVisible(true);
    // Clears the screen and decodes the file's first frame in the background, so a picture shows
    // before playback starts.
    showFirstFrame(path);
    disconnect(m_playButton, nullptr, this, nullptr);
    connect(m_playButton, &QToolButton::clicked, m_player, [this] {
        if (m_player->playbackState() == QMediaPlayer::PlayingState) {
            m_player->pause();
        } else {
            m_player->play();
        }
    });
    // The icon and tooltip follow the player's real state, so a stop at the end of the file also
    // turns the button back to Play.
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](auto state) {
        m_playing = state == QMediaPlayer::PlayingState;
        updatePlayIcon();
        m_playButton->setToolTip(m_playing ? uiText("Pause") : uiText("Play"));
    });
    // Duration and position are in milliseconds, so each step of the slider is one millisecond.
    connect(m_player, &QMediaPlayer::durationChanged, m_position,
            [this](qint64 duration) { m_position->setRange(0, int(duration)); });
    connect(m_player, &QMediaPlayer::positionChanged, m_position, [this](qint64 position) {
        // While the user drags, position updates are ignored so the thumb does not jump back under
        // the pointer.
        if (!m_position->isSliderDown())
            m_position->setValue(int(position));
    });
    // Removes the seek handler from the previous file, so each slider move seeks once.
    disconnect(m_position, nullptr, this, nullptr);
    connect(m_position, &QSlider::sliderMoved, this,
            [this](int position) { m_player->setPosition(position); });
}

void RecordingReviewView::showFirstFrame(const QString &path)
{
    // Clears the picture at once, so the previous file's frame does not show while this one
    // decodes.
    static_cast<PictureScreen *>(m_screen)->setPicture({});
    m_firstFramePath = path;
    m_playerPictureShown = false;
    background::run(
        this, [path] { return firstPicture(path); },
        [this, path](QImage picture) {
            // A later file replaced this one meanwhile, or the player shows its own pictures.
            if (path == m_firstFramePath && !m_playerPictureShown)
                static_cast<PictureScreen *>(m_screen)->setPicture(std::move(picture));
        });
}

void RecordingReviewView::zoom()
{
    // A click while an export or a transcription runs does nothing.
    if (m_busy)
        return;
    setBusy(true);
    // The worker gets copies of the hook, the path and the captions, plus a shared pointer to the
    // engine, so while it runs it reads no member of this view.
    setStatus(uiText("Applying cursor-follow zoom…"));
    // Always from the raw recording, with the captions of this moment.
    background::run(
        this,
        [exportZoom = m_setup.exportZoom, source = m_path, captions = m_captions,
         engine = m_engine] { return exportZoom(source, captions, *engine); },
        [this](Result<QString, RecordingError> result) {
            if (result) {
                // Later saves and the file line now use the export, but the next zoom still starts
                // from m_path.
                m_exported = result.value();
                updateFileLine();
                if (m_setup.player)
                    playFile(*m_exported);
                setStatus(uiText("Auto-zoom export ready"));
            } else {
                setStatus(result.error().message());
            }
            // Busy ends on success and on failure alike, so the buttons always come back.
            setBusy(false);
        });
}

void RecordingReviewView::caption()
{
    if (m_busy)
        return;
    setBusy(true);
    setStatus(uiText("Transcribing on this computer…"));
    // Only the path goes to the worker. The cues land in m_captions, which the next zoom export
    // passes on.
    background::run(
        this, [transcribe = m_setup.transcribe, source = m_path] { return transcribe(source); },
        [this](Result<std::vector<CaptionCue>, RecordingError> result) {
            if (result) {
                m_captions = result.value();
                // Twelve cues read "12 caption cues". An empty list reads as no speech found, and
                // transcribe also returns one when there is no speech model or no audio track.
                setStatus(m_captions.empty()
                              ? uiText("No speech found")
                              : QString::number(m_captions.size()) + uiText(" caption cues"));
            } else {
                setStatus(result.error().message());
            }
            setBusy(false);
        });
}

void RecordingReviewView::saveVideo()
{
    const QString source = shownFile();
    // Called directly rather than in the background, and its result is handled as soon as it
    // returns.
    const auto saved = m_setup.saveVideo(source);
    // A cancelled save leaves the status as it was; any other failure shows its message after a
    // dash.
    if (saved) {
        setStatus(uiText("Saved ") + QFileInfo(saved.value()).fileName());
    } else if (saved.error().kind != ExportError::Kind::cancelled) {
        setStatus(uiText("Save failed — ") + saved.error().message());
    }
}

} // namespace vintrel
