/*
 * Builds an auto-zoom export from a source movie. Each frame is read in turn, cropped to the
 * camera rectangle the engine gives for its time, scaled back to full size, given the matching
 * caption, and written to a new, uniquely named file in the recordings folder. The file is created
 * exclusively before the writer opens it, and a PartialFile guard deletes it on every early
 * return; only the success path keeps it. captionAt and composeFrame are helpers that work on one
 * frame and hold no state.
 */
#include "Recording/VideoComposer.h"

#include "Foundation/AppSupport.h"
#include "Foundation/Files.h"
#include "Platform/MovieReader.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

QFont captionFont()
{
    // The family is asked for by name and the size is set in pixels, the same unit as the video
    // frame.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(VideoComposer::captionPixelSize);
    font.setBold(true);
    return font;
}

// Removes the export's file unless it was handed out.
class PartialFile {
public:
    explicit PartialFile(QString path) : m_path(std::move(path)) {}
    // Runs on every exit from exportAutoZoom, including each early error or cancel return, and
    // deletes the file unless keep() ran first.
    ~PartialFile()
    {
        if (!m_kept)
            QFile::remove(m_path);
    }
    // Called only on the success path: it stops the destructor from deleting the file and hands
    // back the path as the result.
    const QString &keep()
    {
        m_kept = true;
        return m_path;
    }

private:
    QString m_path;
    bool m_kept = false;
};

} // namespace

// A linear scan in list order with both ends inclusive, so where cues overlap or touch, the
// earlier one wins. Example: with cues [0,2] and [2,4], time 2 gives the first.
const CaptionCue *VideoComposer::captionAt(const std::vector<CaptionCue> &captions, double time)
{
    const auto found = std::find_if(captions.begin(), captions.end(), [time](const CaptionCue &c) {
        return c.start <= time && time <= c.end;
    });
    return found == captions.end() ? nullptr : &*found;
}

QImage VideoComposer::composeFrame(const QImage &frame, const Rect &camera,
                                   const CaptionCue *caption)
{
    // A fresh RGB32 image of the frame's size; the black fill shows wherever the source rectangle
    // reaches past the frame's edges.
    QImage out(frame.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each side is raised to at least one pixel so that a degenerate camera rectangle never gives
    // an empty source.
    const QRectF source(camera.minX(), camera.minY(), std::max(camera.width(), 1.0),
                        std::max(camera.height(), 1.0));
    painter.drawImage(QRectF(out.rect()), frame, source);
    if (caption && !caption->text.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = captionFont();
        const QFontMetricsF metrics(font);
        // Example: a 1920-pixel frame with a 600-pixel line puts the box's left edge at 660; a
        // 2400-pixel line puts it at -240, and both ends fall outside the frame.
        const double width = metrics.horizontalAdvance(caption->text);
        // The text's box: centred, its bottom edge 48 pixels above the frame's bottom; a line
        // wider than the frame is cut at both sides.
        const QRectF box((out.width() - width) / 2,
                         out.height() - captionBottomMargin - metrics.height(), width,
                         metrics.height());
        painter.setFont(font);
        painter.setPen(Qt::white);
        // drawText takes the baseline point, so the box's top is moved down by the ascent.
        painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()), caption->text);
    }
    painter.end();
    return out;
}

Result<QString, RecordingError>
VideoComposer::exportAutoZoom(const QString &sourcePath, const std::vector<CaptionCue> &captions,
                              AutoZoomEngine &engine, const std::atomic<bool> *cancelled,
                              const MovieWriter::Opener &openWriter)
{
    auto opened = MovieReader::open(sourcePath);
    if (!opened)
        return RecordingError::media(opened.error());
    MovieReader &reader = *opened.value();
    if (!reader.hasVideo())
        return RecordingError::exportFailed();
    const QSize size = reader.videoSize();
    // The encoder takes even sides; an odd source (not one of ours) loses its last row or column.
    const int width = size.width() - size.width() % 2;
    const int height = size.height() - size.height() % 2;
    if (width < 2 || height < 2)
        return RecordingError::exportFailed();

    const auto folder =
        files::ensurePrivateFolder(AppSupport::recordings(), files::OpenFolder::close);
    if (!folder)
        return RecordingError::file(folder.error().message());
    // The random name plus createExclusive means an existing file is never overwritten; creation
    // fails instead.
    const QString path = folder.value() + QStringLiteral("/pelto-zoom-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QStringLiteral(".mp4");
    if (auto created = files::createExclusive(path); !created)
        return RecordingError::file(created.error().message());
    PartialFile partial(path);

    const MovieWriterSettings settings{path, width, height, false};
    // A caller may supply its own opener; without one the default MovieWriter::open is used.
    auto writer = openWriter ? openWriter(settings) : MovieWriter::open(settings);
    if (!writer)
        return RecordingError::media(writer.error());
    // The engine is given the source's full size, not the evened one.
    const Size videoSize(size.width(), size.height());
    for (;;) {
        // Checked before each frame, so a cancel takes effect within one frame's work, and the
        // guard removes the file on return.
        if (cancelled && *cancelled)
            return RecordingError::exportFailed();
        auto next = reader.nextVideoFrame();
        if (!next)
            return RecordingError::media(next.error());
        // An empty value without an error means the reader has no more frames.
        if (!next.value())
            break;
        const VideoFrame &frame = *next.value();
        const Rect camera = engine.cameraRect(frame.time, videoSize);
        const QImage composed = composeFrame(frame.image, camera, captionAt(captions, frame.time));
        // Each frame keeps its source time, so the export's timing matches the source.
        if (auto written = writer.value()->writeVideo(composed, frame.time); !written)
            return RecordingError::media(written.error());
    }
    if (auto finished = writer.value()->finish(); !finished)
        return RecordingError::media(finished.error());
    // A finish without error still fails when no frame reached the file, for example a source
    // whose video track is empty.
    if (writer.value()->videoFramesWritten() == 0)
        return RecordingError::exportFailed();
    return partial.keep();
}

} // namespace vintrel
