/*
 * Holds converted frames and audio chunks between the capture thread, which offers them, and the
 * writer queue, which drains them in time order into the MovieWriter. One mutex guards both
 * queues, the sample count, the drop count and the closed flag; the start time and the failure are
 * used only on the writer side. The first frame written fixes time zero, so audio drained before
 * it is discarded. A write error is stored once and reported through the callback, and later
 * writes are skipped. finish() closes the queues, closes the file and turns the stored error or an
 * empty video into its result.
 */
#include "Recording/RecordingSession.h"

namespace vintrel {

RecordingSession::RecordingSession(std::unique_ptr<MovieWriter> writer, int width, int height,
                                   CannotWrite cannotWrite)
    : m_writer(std::move(writer)), m_cannotWrite(std::move(cannotWrite)), m_converter(width, height)
{
}

// Checks for room, converts outside the lock so the writer queue is not held up by conversion,
// then checks m_closed again because finish() may have run in the meantime; a failed conversion
// also counts as a drop.
bool RecordingSession::offerFrame(const QImage &frame, double time)
{
    {
        const std::lock_guard lock(m_mutex);
        // A full queue refuses the newest frame and keeps the older ones; each refusal raises the
        // count that framesDropped() reports.
        if (m_closed || m_frames.size() >= maxQueuedFrames) {
            ++m_dropped;
            return false;
        }
    }
    // Only this thread adds frames, so the room seen above is still there.
    auto picture = m_converter.convert(frame);
    const std::lock_guard lock(m_mutex);
    if (!picture || m_closed) {
        ++m_dropped;
        return false;
    }
    m_frames.push_back({std::move(picture).value(), time});
    return true;
}

void RecordingSession::offerAudio(SystemAudioCapture::Chunk &&chunk)
{
    const std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    // The bound counts interleaved samples (seconds × rate × channels), the same unit as
    // m_queuedSamples.
    constexpr size_t bound = size_t(maxQueuedAudioSeconds) * SystemAudioCapture::sampleRate *
                             SystemAudioCapture::channels;
    m_queuedSamples += chunk.samples.size();
    m_audio.push_back(std::move(chunk));
    // Trims the oldest chunks first but always keeps the newest, even when that one chunk alone is
    // past the bound. Example: bound 100, two 60-sample chunks queued; a third makes 180, dropping
    // one leaves 120, dropping another leaves 60.
    while (m_queuedSamples > bound && m_audio.size() > 1) {
        m_queuedSamples -= m_audio.front().samples.size();
        m_audio.pop_front();
    }
}

int RecordingSession::framesDropped() const
{
    const std::lock_guard lock(m_mutex);
    return m_dropped;
}

void RecordingSession::writePending()
{
    // Each pass takes one item under the lock and writes it unlocked, so the capture thread can
    // keep offering while the encoder works. The loop returns once both queues are empty or the
    // session is closed.
    for (;;) {
        std::optional<QueuedFrame> frame;
        std::optional<SystemAudioCapture::Chunk> chunk;
        {
            const std::lock_guard lock(m_mutex);
            if (m_closed)
                return;
            // Whichever came first, so the file's tracks grow together.
            const bool audioFirst =
                !m_audio.empty() &&
                (m_frames.empty() || m_audio.front().time < m_frames.front().time);
            // On equal times the frame goes first, so the start time is set before that audio is
            // weighed.
            if (audioFirst) {
                chunk = std::move(m_audio.front());
                m_audio.pop_front();
                m_queuedSamples -= chunk->samples.size();
            } else if (!m_frames.empty()) {
                frame = std::move(m_frames.front());
                m_frames.pop_front();
            } else {
                return;
            }
        }
        if (frame)
            write(*frame);
        else
            write(*chunk);
    }
}

void RecordingSession::write(QueuedFrame &frame)
{
    if (m_failure)
        return;
    // The first frame written fixes the file's zero, and every later picture and audio time is
    // measured from it.
    if (!m_startTime)
        m_startTime = frame.time;
    if (auto written = m_writer->writePicture(frame.picture, frame.time - *m_startTime); !written)
        fail(written.error());
}

void RecordingSession::write(SystemAudioCapture::Chunk &chunk)
{
    // Audio that sounded before the first frame has no place on the file's timeline.
    if (m_failure || !m_startTime || chunk.samples.empty())
        return;
    // Samples are interleaved, so one frame here is one sample per channel; a trailing partial
    // frame is not counted.
    const int frames = int(chunk.samples.size() / SystemAudioCapture::channels);
    if (auto written =
            m_writer->writeAudio(chunk.samples.data(), frames, chunk.time - *m_startTime);
        !written)
        fail(written.error());
}

void RecordingSession::fail(MediaError error)
{
    // Once set, both write() overloads skip, so this runs at most once, and finish() returns this
    // error ahead of the writer's own result.
    m_failure = std::move(error);
    if (m_cannotWrite)
        m_cannotWrite(*m_failure);
}

Result<Done, RecordingError> RecordingSession::finish(std::optional<double> endMoment)
{
    // Drains before closing, because writePending() returns at once after m_closed is set.
    writePending();
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        // Anything offered between the drain and this point is discarded, and offers after it are
        // refused.
        m_frames.clear();
        m_audio.clear();
        m_queuedSamples = 0;
    }
    // Without a first frame there is no zero to measure the end from, so the end is left to the
    // writer.
    if (endMoment && m_startTime && !m_failure)
        m_writer->endVideoAt(*endMoment - *m_startTime);
    auto finished = m_writer->finish();
    if (m_failure)
        return RecordingError::media(*m_failure);
    if (!finished)
        return RecordingError::media(finished.error());
    // A file that was written without error but holds no video frame still counts as a failed
    // recording.
    if (m_writer->videoFramesWritten() == 0)
        return RecordingError::exportFailed();
    return Done{};
}

} // namespace vintrel
