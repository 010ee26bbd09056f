#include "Recording/RecordingReviewView.h"

#include "Design/Tokens/DesignContext.h"
#include "Foundation/Background.h"
#include "Platform/MovieReader.h"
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
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace vintrel {

namespace {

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
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }
};

// The first picture of the file the player holds, fitted on black, until the user plays it:
// the player itself shows nothing before playback starts.
class FirstFrame final : public QWidget {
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
        const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    }

private:
    QImage m_picture;
};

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
    auto *screen = new QWidget(m_videoArea);
    screen->setMinimumHeight(200);
    m_screen = new QStackedLayout(screen);
    m_firstFrame = new FirstFrame(screen);
    m_video = new QVideoWidget(screen);
    m_screen->addWidget(m_firstFrame);
    m_screen->addWidget(m_video);
    videoColumn->addWidget(screen, 1);
    auto *controls = new QHBoxLayout;
    m_playButton = new QToolButton(m_videoArea);
    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playButton->setToolTip(uiText("Play"));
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
    column->addWidget(m_statusLine);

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

    setStatus(uiText("Raw capture ready"));
    updateFileLine();
}

RecordingReviewView::~RecordingReviewView() = default;

QString RecordingReviewView::status() const
{
    return m_statusLine->text();
}

QString RecordingReviewView::shownFile() const
{
    return m_exported ? *m_exported : m_path;
}

void RecordingReviewView::setStatus(const QString &text)
{
    m_statusLine->setText(text);
}

void RecordingReviewView::setBusy(bool busy)
{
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
    if (!m_player && m_setup.player)
        playFile(m_path);
}

void RecordingReviewView::playFile(const QString &path)
{
    // A new player for each file; nothing starts playing until the user asks.
    delete m_player;
    m_player = new QMediaPlayer(this);
    if (!m_audio)
        m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);
    m_player->setSource(QUrl::fromLocalFile(path));
    m_videoArea->setVisible(true);
    showFirstFrame(path);
    disconnect(m_playButton, nullptr, this, nullptr);
    connect(m_playButton, &QToolButton::clicked, m_player, [this] {
        if (m_player->playbackState() == QMediaPlayer::PlayingState) {
            m_player->pause();
        } else {
            m_screen->setCurrentWidget(m_video);
            m_player->play();
        }
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](auto state) {
        const bool playing = state == QMediaPlayer::PlayingState;
        m_playButton->setIcon(
            style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
        m_playButton->setToolTip(playing ? uiText("Pause") : uiText("Play"));
    });
    connect(m_player, &QMediaPlayer::durationChanged, m_position,
            [this](qint64 duration) { m_position->setRange(0, int(duration)); });
    connect(m_player, &QMediaPlayer::positionChanged, m_position, [this](qint64 position) {
        if (!m_position->isSliderDown())
            m_position->setValue(int(position));
    });
    disconnect(m_position, nullptr, this, nullptr);
    connect(m_position, &QSlider::sliderMoved, this,
            [this](int position) { m_player->setPosition(position); });
}

void RecordingReviewView::showFirstFrame(const QString &path)
{
    static_cast<FirstFrame *>(m_firstFrame)->setPicture({});
    m_screen->setCurrentWidget(m_firstFrame);
    m_firstFramePath = path;
    background::run(
        this, [path] { return firstPicture(path); },
        [this, path](QImage picture) {
            // A later file replaced this one meanwhile.
            if (path == m_firstFramePath)
                static_cast<FirstFrame *>(m_firstFrame)->setPicture(std::move(picture));
        });
}

void RecordingReviewView::zoom()
{
    if (m_busy)
        return;
    setBusy(true);
    setStatus(uiText("Applying cursor-follow zoom…"));
    // Always from the raw recording, with the captions of this moment.
    background::run(
        this,
        [exportZoom = m_setup.exportZoom, source = m_path, captions = m_captions,
         engine = m_engine] { return exportZoom(source, captions, *engine); },
        [this](Result<QString, RecordingError> result) {
            if (result) {
                m_exported = result.value();
                updateFileLine();
                if (m_setup.player)
                    playFile(*m_exported);
                setStatus(uiText("Auto-zoom export ready"));
            } else {
                setStatus(result.error().message());
            }
            setBusy(false);
        });
}

void RecordingReviewView::caption()
{
    if (m_busy)
        return;
    setBusy(true);
    setStatus(uiText("Transcribing on this computer…"));
    background::run(
        this, [transcribe = m_setup.transcribe, source = m_path] { return transcribe(source); },
        [this](Result<std::vector<CaptionCue>, RecordingError> result) {
            if (result) {
                m_captions = result.value();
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
    const auto saved = m_setup.saveVideo(source);
    if (saved) {
        setStatus(uiText("Saved ") + QFileInfo(saved.value()).fileName());
    } else if (saved.error().kind != ExportError::Kind::cancelled) {
        setStatus(uiText("Save failed — ") + saved.error().message());
    }
}

} // namespace vintrel
