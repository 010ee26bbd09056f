#include "Platform/MovieWriter.h"

#include "Platform/FfmpegSupport.h"
#include "Platform/FragmentedMovie.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace vintrel {

// Lets the writer reach the frame inside a picture.
class MovieWriterAccess {
public:
    static AVFrame *frame(const VideoPicture &picture) { return picture.m_frame.get(); }
};

namespace {

using namespace ffmpeg;

// Video times are kept in 1/90000 s, fine enough that recorded times survive unrounded.
constexpr AVRational videoTimeBase{1, 90000};
// How long the last frame shows: the muxer needs a duration for it. Also the step of the grid
// a repeated last frame keeps to, as the recorder's frames keep to theirs.
constexpr int64_t lastFrameTicks = videoTimeBase.den / 30;
// Audio that strays less than this from where the track has got to is taken as jitter and
// appended; beyond it the track is brought back to the sound's own time, by silence or a cut.
// A larger allowance left the sound for the whole recording up to that far from its pictures
// once the output's latency changed (as when a program starts to play).
constexpr int64_t jitterSamples = MovieWriter::audioSampleRate / 50; // 20 ms
// A gap longer than this is not filled sample by sample; the track jumps instead.
constexpr int64_t maxSilenceSamples = int64_t(MovieWriter::audioSampleRate) * 10;
// How much a fragmented file lets a kill take: a fragment is cut after this long, whether or
// not a key frame comes.
constexpr const char *fragmentMicroseconds = "500000";

class FfmpegMovieWriter final : public MovieWriter {
public:
    ~FfmpegMovieWriter() override { close(); }

    Result<Done, MediaError> open(const MovieWriterSettings &settings);
    Result<Done, MediaError> writeVideo(const QImage &frame, double seconds) override;
    Result<Done, MediaError> writePicture(const VideoPicture &picture, double seconds) override;
    Result<Done, MediaError> writeAudio(const float *interleaved, int frames,
                                        double seconds) override;
    void endVideoAt(double seconds) override { m_endSeconds = seconds; }
    Result<Done, MediaError> finish() override;
    int videoFramesWritten() const override { return m_videoFrames; }
    bool keepsPictures() const override { return m_keepsPictures; }
    std::optional<MediaError> notMadeWhole() const override { return m_notMadeWhole; }

private:
    Result<Done, MediaError> openVideo(const MovieWriterSettings &settings);
    Result<Done, MediaError> openAudio();
    Result<Done, MediaError> encode(AVCodecContext *encoder, AVStream *stream, AVFrame *frame);
    Result<Done, MediaError> encodeAudioFrames(bool flushPartial);
    // Keeps the first failure; every later call reports it.
    Result<Done, MediaError> fail(MediaError error)
    {
        note(std::move(error));
        return *m_failure;
    }
    void note(MediaError error)
    {
        if (!m_failure)
            m_failure = std::make_unique<MediaError>(std::move(error));
    }
    void close();

    AVFormatContext *m_format = nullptr;
    bool m_headerWritten = false;
    bool m_finished = false;
    CodecContext m_video;
    CodecContext m_audio;
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    std::unique_ptr<VideoConverter> m_converter;
    Frame m_audioFrame;
    Packet m_packet;
    QString m_path;
    bool m_fragmented = false;
    int m_width = 0;
    int m_height = 0;
    int m_videoFrames = 0;
    int64_t m_lastVideoPts = -1;
    VideoPicture m_lastPicture; // shown again at the end when the video must last longer
    double m_endSeconds = 0;
    // Audio waiting for a whole encoder frame, one buffer per channel.
    std::vector<float> m_pending[2];
    int64_t m_nextAudioPts = -1; // samples; -1 until the first audio
    std::unique_ptr<MediaError> m_failure;
    bool m_keepsPictures = false;
    std::optional<MediaError> m_notMadeWhole;
};

Result<Done, MediaError> FfmpegMovieWriter::open(const MovieWriterSettings &settings)
{
    if (settings.width < 2 || settings.height < 2 || settings.width % 2 || settings.height % 2 ||
        settings.width > 16384 || settings.height > 16384)
        return MediaError(
            MediaError::Kind::encodeFailed,
            QStringLiteral("%1 × %2 pixels").arg(settings.width).arg(settings.height));
    quietLogging();
    m_path = settings.path;
    m_fragmented = settings.fragmented;
    m_width = settings.width;
    m_height = settings.height;
    const QByteArray path = QFile::encodeName(settings.path);
    int code = avformat_alloc_output_context2(&m_format, nullptr, "mp4", path.constData());
    if (code < 0 || !m_format)
        return MediaError(MediaError::Kind::fileFailed, describe(code));
    if (auto video = openVideo(settings); !video)
        return video;
    if (settings.audio) {
        if (auto audio = openAudio(); !audio)
            return audio;
    }
    code = avio_open(&m_format->pb, path.constData(), AVIO_FLAG_WRITE);
    if (code < 0)
        return MediaError(MediaError::Kind::fileFailed, describe(code));
    AVDictionary *options = nullptr;
    if (m_fragmented) {
        // The index waits for the first fragment, so that it knows where each track starts
        // (the encoders' delays become edit lists, as in a whole file); every fragment goes to
        // the file as soon as it is cut.
        av_dict_set(&options, "movflags", "+delay_moov+default_base_moof", 0);
        av_dict_set(&options, "frag_duration", fragmentMicroseconds, 0);
        m_format->flush_packets = 1;
    }
    code = avformat_write_header(m_format, &options);
    av_dict_free(&options);
    if (code < 0)
        return MediaError(MediaError::Kind::fileFailed, describe(code));
    m_headerWritten = true;
    m_packet.reset(av_packet_alloc());
    return Done{};
}

Result<Done, MediaError> FfmpegMovieWriter::openVideo(const MovieWriterSettings &settings)
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return MediaError(MediaError::Kind::encoderMissing, QStringLiteral("libx264"));
    m_video.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = m_video.get();
    c->width = settings.width;
    c->height = settings.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // What the converter makes; named in the H.264 stream and the MP4 container, so every
    // player decodes the colours the same way.
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    c->time_base = videoTimeBase;
    c->framerate = AVRational{30, 1}; // a hint for rate control; frames keep their own times
    c->thread_count = 0;
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "crf", "23", 0);
    // A fragment holds what the encoder has let out, and a kill takes what it still holds:
    // threads that share one frame, one B-frame and one frame of look ahead keep that to two
    // frames, where a frame per thread and the preset's look ahead held a dozen, seconds on a
    // busy machine that encodes a few frames a second. Files come out no larger.
    if (settings.fragmented)
        av_opt_set(c->priv_data, "x264-params",
                   "sliced-threads=1:sync-lookahead=0:bframes=1:rc-lookahead=1", 0);
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(c, codec, nullptr);
    if (code < 0)
        return MediaError(MediaError::Kind::encodeFailed, describe(code));
    m_videoStream = avformat_new_stream(m_format, nullptr);
    if (!m_videoStream)
        return MediaError(MediaError::Kind::encodeFailed);
    m_videoStream->time_base = videoTimeBase;
    code = avcodec_parameters_from_context(m_videoStream->codecpar, c);
    if (code < 0)
        return MediaError(MediaError::Kind::encodeFailed, describe(code));
    m_converter = std::make_unique<VideoConverter>(c->width, c->height);
    return Done{};
}

Result<Done, MediaError> FfmpegMovieWriter::openAudio()
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return MediaError(MediaError::Kind::encoderMissing, QStringLiteral("AAC"));
    m_audio.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = m_audio.get();
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = audioSampleRate;
    av_channel_layout_default(&c->ch_layout, audioChannels);
    c->bit_rate = 128000;
    c->time_base = AVRational{1, audioSampleRate};
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(c, codec, nullptr);
    if (code < 0)
        return MediaError(MediaError::Kind::encodeFailed, describe(code));
    m_audioStream = avformat_new_stream(m_format, nullptr);
    if (!m_audioStream)
        return MediaError(MediaError::Kind::encodeFailed);
    m_audioStream->time_base = c->time_base;
    code = avcodec_parameters_from_context(m_audioStream->codecpar, c);
    if (code < 0)
        return MediaError(MediaError::Kind::encodeFailed, describe(code));
    m_audioFrame.reset(av_frame_alloc());
    m_audioFrame->format = c->sample_fmt;
    m_audioFrame->nb_samples = c->frame_size > 0 ? c->frame_size : 1024;
    av_channel_layout_copy(&m_audioFrame->ch_layout, &c->ch_layout);
    m_audioFrame->sample_rate = c->sample_rate;
    code = av_frame_get_buffer(m_audioFrame.get(), 0);
    if (code < 0)
        return MediaError(MediaError::Kind::encodeFailed, describe(code));
    return Done{};
}

Result<Done, MediaError> FfmpegMovieWriter::encode(AVCodecContext *encoder, AVStream *stream,
                                                   AVFrame *frame)
{
    int code = avcodec_send_frame(encoder, frame);
    if (code < 0 && !(frame == nullptr && code == AVERROR_EOF))
        return fail(MediaError(MediaError::Kind::encodeFailed, describe(code)));
    for (;;) {
        code = avcodec_receive_packet(encoder, m_packet.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return Done{};
        if (code < 0)
            return fail(MediaError(MediaError::Kind::encodeFailed, describe(code)));
        // The muxer ends the track with the last packet's duration; without one the last frame
        // would fall outside the file's edit list and never be shown.
        if (m_packet->duration <= 0 && encoder == m_video.get())
            m_packet->duration = lastFrameTicks;
        av_packet_rescale_ts(m_packet.get(), encoder->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        code = av_interleaved_write_frame(m_format, m_packet.get());
        if (code < 0)
            return fail(MediaError(MediaError::Kind::fileFailed, describe(code)));
    }
}

Result<Done, MediaError> FfmpegMovieWriter::writeVideo(const QImage &frame, double seconds)
{
    if (m_failure)
        return *m_failure;
    auto picture = m_converter->convert(frame);
    if (!picture)
        return fail(picture.error());
    return writePicture(picture.value(), seconds);
}

Result<Done, MediaError> FfmpegMovieWriter::writePicture(const VideoPicture &picture,
                                                         double seconds)
{
    if (m_failure)
        return *m_failure;
    if (m_finished)
        return fail(MediaError(MediaError::Kind::encodeFailed, QStringLiteral("finished")));
    AVFrame *frame = MovieWriterAccess::frame(picture);
    if (!frame || frame->width != m_width || frame->height != m_height)
        return fail(MediaError(MediaError::Kind::encodeFailed, QStringLiteral("frame size")));
    int64_t pts =
        std::isfinite(seconds) ? std::llround(seconds * videoTimeBase.den) : m_lastVideoPts + 1;
    pts = std::max(pts, m_lastVideoPts + 1);
    // The picture's holder is done with its time; the encoder copies the pixels before
    // returning, so the picture can be reused afterwards.
    frame->pts = pts;
    m_lastVideoPts = pts;
    if (auto sent = encode(m_video.get(), m_videoStream, frame); !sent)
        return sent;
    ++m_videoFrames;
    m_lastPicture = picture;
    return Done{};
}

Result<Done, MediaError> FfmpegMovieWriter::writeAudio(const float *interleaved, int frames,
                                                       double seconds)
{
    if (m_failure)
        return *m_failure;
    if (!m_audio || frames <= 0 || !std::isfinite(seconds))
        return Done{};
    int64_t at = std::llround(seconds * audioSampleRate);
    int skip = 0;
    if (at < 0) {
        skip = int(std::min<int64_t>(-at, frames));
        at = 0;
    }
    if (m_nextAudioPts < 0)
        m_nextAudioPts = at;
    const int64_t expected = m_nextAudioPts + int64_t(m_pending[0].size());
    const int64_t drift = at - expected;
    if (drift > jitterSamples) {
        if (drift > maxSilenceSamples) {
            // Too long to fill: send what waits, then start afresh at the new time.
            if (auto flushed = encodeAudioFrames(true); !flushed)
                return flushed;
            m_nextAudioPts = at;
        } else {
            for (auto &channel : m_pending)
                channel.insert(channel.end(), size_t(drift), 0.0f);
        }
    } else if (drift < -jitterSamples) {
        skip = int(std::min<int64_t>(frames, skip - drift));
    }
    for (int i = skip; i < frames; ++i) {
        m_pending[0].push_back(interleaved[2 * i]);
        m_pending[1].push_back(interleaved[2 * i + 1]);
    }
    return encodeAudioFrames(false);
}

Result<Done, MediaError> FfmpegMovieWriter::encodeAudioFrames(bool flushPartial)
{
    const size_t frameSize = size_t(m_audioFrame->nb_samples);
    while (m_pending[0].size() >= frameSize || (flushPartial && !m_pending[0].empty())) {
        int code = av_frame_make_writable(m_audioFrame.get());
        if (code < 0)
            return fail(MediaError(MediaError::Kind::encodeFailed, describe(code)));
        const size_t take = std::min(frameSize, m_pending[0].size());
        for (int channel = 0; channel < 2; ++channel) {
            auto *out = reinterpret_cast<float *>(m_audioFrame->data[channel]);
            std::copy_n(m_pending[channel].begin(), take, out);
            std::fill(out + take, out + frameSize, 0.0f); // a short last frame ends in silence
            m_pending[channel].erase(m_pending[channel].begin(),
                                     m_pending[channel].begin() + ptrdiff_t(take));
        }
        m_audioFrame->pts = m_nextAudioPts;
        m_nextAudioPts += int64_t(frameSize);
        if (auto sent = encode(m_audio.get(), m_audioStream, m_audioFrame.get()); !sent)
            return sent;
    }
    return Done{};
}

Result<Done, MediaError> FfmpegMovieWriter::finish()
{
    if (m_finished)
        return m_failure ? Result<Done, MediaError>(*m_failure) : Result<Done, MediaError>(Done{});
    // The last picture once more, so that it ends where the video must end: a whole number of
    // frame steps after the last one, the last that still ends by then. Closer than a step, it
    // would crowd the frame before it, and players that count frames at the rate would find
    // two at one time; an end within a step of the last frame's own needs no repeat.
    if (!m_failure && !m_lastPicture.isNull() && std::isfinite(m_endSeconds)) {
        const int64_t endTicks = std::llround(m_endSeconds * videoTimeBase.den);
        const int64_t steps = (endTicks - m_lastVideoPts) / lastFrameTicks - 1;
        if (steps >= 1) {
            const int64_t repeatAt = m_lastVideoPts + steps * lastFrameTicks;
            const VideoPicture last = std::exchange(m_lastPicture, VideoPicture());
            (void)writePicture(last, double(repeatAt) / videoTimeBase.den);
        }
    }
    m_lastPicture = VideoPicture();
    m_finished = true;
    // Flushing records any failure in m_failure, which the end reports.
    if (!m_failure && encode(m_video.get(), m_videoStream, nullptr) && m_audio &&
        encodeAudioFrames(true))
        (void)encode(m_audio.get(), m_audioStream, nullptr);
    if (m_headerWritten) {
        const int code = av_write_trailer(m_format);
        m_headerWritten = false;
        if (code < 0)
            note(MediaError(MediaError::Kind::fileFailed, describe(code)));
    }
    if (m_format && m_format->pb) {
        const int code = avio_closep(&m_format->pb);
        if (code < 0)
            note(MediaError(MediaError::Kind::fileFailed, describe(code)));
    }
    m_keepsPictures = !m_failure && m_videoFrames > 0;
    if (m_fragmented && !m_failure && m_videoFrames > 0) {
        // Every fragment is on disk and the file plays whole as it is; only the copy that makes
        // it one piece failed (a disk without room for a second copy), which is no reason to
        // call the recording lost.
        if (auto whole = fragmentedMovie::makeWhole(m_path); !whole)
            m_notMadeWhole = whole.error();
    } else if (m_fragmented && m_failure) {
        // A write that failed part-way (a full disk) may have left a piece of a fragment at the
        // end; what the fragments before it hold is kept. The first failure is the one to tell.
        // A cut that could not look keeps the file, as it may play.
        const auto kept = fragmentedMovie::cutToWholeFragments(m_path);
        m_keepsPictures = kept ? kept.value() > 0 : m_videoFrames > 0;
    }
    return m_failure ? Result<Done, MediaError>(*m_failure) : Result<Done, MediaError>(Done{});
}

void FfmpegMovieWriter::close()
{
    if (m_format) {
        if (m_format->pb)
            avio_closep(&m_format->pb);
        avformat_free_context(m_format);
        m_format = nullptr;
    }
}

} // namespace

Result<std::unique_ptr<MovieWriter>, MediaError>
MovieWriter::open(const MovieWriterSettings &settings)
{
    auto writer = std::make_unique<FfmpegMovieWriter>();
    if (auto opened = writer->open(settings); !opened)
        return opened.error();
    return std::unique_ptr<MovieWriter>(std::move(writer));
}

} // namespace vintrel
