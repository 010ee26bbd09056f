/*
 * Opens a movie with libavformat and keeps the demuxer and decoding state in a hidden State. It
 * hands out video frames one at a time, or the whole audio track at once. open() probes the
 * streams, picks the best video and audio tracks, and refuses pictures that have no size or are
 * larger than maxSide. nextVideoFrame() opens the video decoder on its first call and converts
 * each frame to an RGB32 QImage through a cached scaler. audioMono() opens its own decoder on the
 * same demuxer. Both methods drop the packets of the other track, so each sees only what the other
 * has not already read.
 */
#include "Platform/MovieReader.h"

#include "Platform/FfmpegSupport.h"

#include <QFile>

namespace vintrel {

using namespace ffmpeg;

// The destructor body closes the demuxer first; the packet, frame, scaler and decoder are released
// afterwards by their own holders.
struct MovieReader::State {
    AVFormatContext *format = nullptr;
    // Stays -1 when av_find_best_stream finds no such track (it gives a negative code), which
    // keeps hasVideo() and hasAudio() false.
    int videoIndex = -1;
    int audioIndex = -1;
    CodecContext video;
    Scaler scaler;
    // Holds colorspace * 2 + full range; -1 matches no frame, so the first frame always sets the
    // coefficients.
    int colours = -1; // the matrix and range the scaler was last set to
    Frame frame;
    Packet packet;
    // draining is set once the demuxer reaches end of file and a null packet has asked the decoder
    // to flush. ended is set once the decoder then answers AVERROR_EOF.
    bool draining = false;
    bool ended = false;

    ~State()
    {
        if (format)
            avformat_close_input(&format);
    }
};

namespace {

MediaError decodeError(int code)
{
    return MediaError(MediaError::Kind::decodeFailed, describe(code));
}

// Each failure returns before the context is kept, and the CodecContext holder frees it.
// pkt_timebase tells the decoder what units the stream's timestamps are in.
Result<CodecContext, MediaError> openDecoder(AVStream *stream)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return MediaError(MediaError::Kind::decodeFailed, QStringLiteral("no decoder"));
    CodecContext context(avcodec_alloc_context3(codec));
    if (!context)
        return MediaError(MediaError::Kind::decodeFailed);
    int code = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (code < 0)
        return decodeError(code);
    context->pkt_timebase = stream->time_base;
    code = avcodec_open2(context.get(), codec, nullptr);
    if (code < 0)
        return decodeError(code);
    return context;
}

} // namespace

MovieReader::MovieReader(std::unique_ptr<State> state) : m_state(std::move(state)) {}
MovieReader::~MovieReader() = default;

Result<std::unique_ptr<MovieReader>, MediaError> MovieReader::open(const QString &path)
{
    quietLogging();
    auto state = std::make_unique<State>();
    const QByteArray name = QFile::encodeName(path);
    int code = avformat_open_input(&state->format, name.constData(), nullptr, nullptr);
    if (code < 0) {
        // Kept null so ~State does not close an input that never opened.
        state->format = nullptr;
        return MediaError(MediaError::Kind::fileFailed, describe(code));
    }
    code = avformat_find_stream_info(state->format, nullptr);
    if (code < 0)
        return decodeError(code);
    // A negative index means the file lacks that track; open() still succeeds, and
    // nextVideoFrame() then fails with noVideo.
    state->videoIndex = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    state->audioIndex = av_find_best_stream(state->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (state->videoIndex >= 0) {
        const AVCodecParameters *p = state->format->streams[state->videoIndex]->codecpar;
        if (p->width <= 0 || p->height <= 0)
            return MediaError(MediaError::Kind::decodeFailed, QStringLiteral("no picture size"));
        // The header's sizes are only a first check; every decoded frame is checked again in
        // nextVideoFrame().
        if (p->width > maxSide || p->height > maxSide)
            return MediaError(MediaError::Kind::tooLarge);
    }
    state->packet.reset(av_packet_alloc());
    state->frame.reset(av_frame_alloc());
    if (!state->packet || !state->frame)
        return MediaError(MediaError::Kind::decodeFailed);
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<MovieReader>(new MovieReader(std::move(state)));
}

bool MovieReader::hasVideo() const
{
    return m_state->videoIndex >= 0;
}

bool MovieReader::hasAudio() const
{
    return m_state->audioIndex >= 0;
}

QSize MovieReader::videoSize() const
{
    if (m_state->videoIndex < 0)
        return {};
    const AVCodecParameters *p = m_state->format->streams[m_state->videoIndex]->codecpar;
    return QSize(p->width, p->height);
}

Result<std::optional<VideoFrame>, MediaError> MovieReader::nextVideoFrame()
{
    State &s = *m_state;
    if (s.videoIndex < 0)
        return MediaError(MediaError::Kind::noVideo);
    // Once the track has ended, every call answers none without touching the demuxer.
    if (s.ended)
        return std::optional<VideoFrame>();
    AVStream *stream = s.format->streams[s.videoIndex];
    if (!s.video) {
        auto decoder = openDecoder(stream);
        if (!decoder)
            return decoder.error();
        s.video = std::move(decoder).value();
    }
    // The decoder is asked for a frame first. On EAGAIN it is fed the next video packet and asked
    // again. At end of file a null packet makes it give up the frames it holds, and its
    // AVERROR_EOF then ends the track.
    for (;;) {
        int code = avcodec_receive_frame(s.video.get(), s.frame.get());
        if (code == AVERROR_EOF) {
            s.ended = true;
            return std::optional<VideoFrame>();
        }
        if (code >= 0) {
            AVFrame *f = s.frame.get();
            // A stream may change size midway; each frame is checked on its own.
            if (f->width <= 0 || f->height <= 0 || f->width > maxSide || f->height > maxSide) {
                av_frame_unref(f);
                return MediaError(MediaError::Kind::tooLarge);
            }
            // sws_getCachedContext returns the same context when the size and format are
            // unchanged, and a new one otherwise. Comparing against before tells whether the
            // colour details must be set again.
            SwsContext *const before = s.scaler.get();
            s.scaler.reset(sws_getCachedContext(
                s.scaler.release(), f->width, f->height, AVPixelFormat(f->format), f->width,
                f->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
            if (!s.scaler) {
                av_frame_unref(f);
                return MediaError(MediaError::Kind::decodeFailed, QStringLiteral("pixel format"));
            }
            VideoFrame out;
            // On little-endian machines the bytes of Format_RGB32 are B, G, R, A, the layout the
            // scaler writes for AV_PIX_FMT_BGRA.
            out.image = QImage(f->width, f->height, QImage::Format_RGB32);
            if (out.image.isNull()) {
                av_frame_unref(f);
                return MediaError(MediaError::Kind::tooLarge);
            }
            // The matrix and range the file names; an untagged file is taken as BT.601, which
            // is what this program wrote before it tagged its files.
            const int *matrix = sws_getCoefficients(f->colorspace);
            // Full range is named either by the range tag or by the JPEG pixel formats, which
            // imply it.
            const bool fullRange =
                f->color_range == AVCOL_RANGE_JPEG || f->format == AV_PIX_FMT_YUVJ420P ||
                f->format == AV_PIX_FMT_YUVJ422P || f->format == AV_PIX_FMT_YUVJ444P;
            // For example, colorspace 1 gives 3 with full range and 2 with limited range, so a
            // change in either one resets the scaler's details.
            const int colours = int(f->colorspace) * 2 + (fullRange ? 1 : 0);
            if (s.scaler.get() != before || colours != s.colours) {
                // The source uses the frame's matrix and range. The target uses the same matrix at
                // full range, brightness 0, and contrast and saturation 1 << 16, which is 1.0 in
                // 16.16 fixed point.
                sws_setColorspaceDetails(s.scaler.get(), matrix, fullRange ? 1 : 0, matrix, 1, 0,
                                         1 << 16, 1 << 16);
                s.colours = colours;
            }
            uint8_t *target[1] = {out.image.bits()};
            const int stride[1] = {int(out.image.bytesPerLine())};
            sws_scale(s.scaler.get(), f->data, f->linesize, 0, f->height, target, stride);
            // Falls back to pts when the best-effort guess is missing; a frame with neither is
            // placed at 0 s. For example, pts 3003 in a 1/30000 time base gives 0.1001 s.
            const int64_t pts =
                f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
            out.time = pts == AV_NOPTS_VALUE ? 0.0 : double(pts) * av_q2d(stream->time_base);
            av_frame_unref(f);
            return std::optional<VideoFrame>(std::move(out));
        }
        if (code != AVERROR(EAGAIN))
            return decodeError(code);
        // While draining, no more input can be given, so a request for it ends the call as an
        // error rather than looping.
        if (s.draining)
            return decodeError(AVERROR_EOF);
        code = av_read_frame(s.format, s.packet.get());
        if (code == AVERROR_EOF) {
            s.draining = true;
            code = avcodec_send_packet(s.video.get(), nullptr);
            // AVERROR_EOF here means the decoder is already flushing, which is not a failure.
            if (code < 0 && code != AVERROR_EOF)
                return decodeError(code);
            continue;
        }
        if (code < 0)
            return decodeError(code);
        // Packets of other tracks, audio included, are dropped here and no longer reach
        // audioMono().
        if (s.packet->stream_index == s.videoIndex) {
            code = avcodec_send_packet(s.video.get(), s.packet.get());
            av_packet_unref(s.packet.get());
            if (code < 0 && code != AVERROR(EAGAIN))
                return decodeError(code);
        } else {
            av_packet_unref(s.packet.get());
        }
    }
}

// Reads from where the demuxer stands to the end of the audio track or to the limit, converting
// each decoded frame with swresample. A file without audio gives an empty vector, not an error.
Result<std::vector<int16_t>, MediaError> MovieReader::audioMono(int rate, double maxSeconds)
{
    State &s = *m_state;
    std::vector<int16_t> samples;
    if (s.audioIndex < 0)
        return samples;
    if (rate <= 0 || rate > 192000)
        return MediaError(MediaError::Kind::decodeFailed, QStringLiteral("sample rate"));
    AVStream *stream = s.format->streams[s.audioIndex];
    auto opened = openDecoder(stream);
    if (!opened)
        return opened.error();
    CodecContext decoder = std::move(opened).value();
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext *raw = nullptr;
    // Converts from the decoder's channel layout, sample format and rate to mono signed 16-bit at
    // `rate`; swr_init must succeed before any conversion.
    int code = swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_S16, rate, &decoder->ch_layout,
                                   decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
    Resampler resampler(raw);
    if (code < 0 || !resampler || (code = swr_init(resampler.get())) < 0)
        return decodeError(code);
    // For example, rate 16000 and maxSeconds 1200 give 19,200,000 samples. A maxSeconds of zero or
    // below gives 0, so nothing is read and the result is empty.
    const size_t limit = size_t(std::max(0.0, maxSeconds) * rate);

    const auto take = [&](const AVFrame *frame) -> Result<Done, MediaError> {
        // An upper bound on what this input, plus what the resampler still holds, can produce; 16
        // spare samples are added on top.
        const int room = swr_get_out_samples(resampler.get(), frame ? frame->nb_samples : 0);
        if (room < 0)
            return decodeError(room);
        std::vector<int16_t> chunk(size_t(room) + 16);
        uint8_t *out[1] = {reinterpret_cast<uint8_t *>(chunk.data())};
        const int made =
            swr_convert(resampler.get(), out, int(chunk.size()),
                        frame ? const_cast<const uint8_t **>(frame->extended_data) : nullptr,
                        frame ? frame->nb_samples : 0);
        if (made < 0)
            return decodeError(made);
        // Samples past the limit are dropped: with a limit of 100 and 90 already kept, a chunk of
        // 30 adds only 10.
        const size_t keep = std::min(size_t(made), limit - std::min(limit, samples.size()));
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + ptrdiff_t(keep));
        return Done{};
    };
    // Takes every frame the decoder has ready; EAGAIN and AVERROR_EOF both end the pass without an
    // error.
    const auto receive = [&]() -> Result<Done, MediaError> {
        for (;;) {
            const int got = avcodec_receive_frame(decoder.get(), s.frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return Done{};
            if (got < 0)
                return decodeError(got);
            auto taken = take(s.frame.get());
            av_frame_unref(s.frame.get());
            if (!taken)
                return taken;
        }
    };

    // Stops as soon as the limit is reached, leaving later packets unread.
    while (samples.size() < limit) {
        code = av_read_frame(s.format, s.packet.get());
        if (code == AVERROR_EOF)
            break;
        if (code < 0)
            return decodeError(code);
        if (s.packet->stream_index != s.audioIndex) {
            av_packet_unref(s.packet.get());
            continue;
        }
        code = avcodec_send_packet(decoder.get(), s.packet.get());
        av_packet_unref(s.packet.get());
        // A damaged packet is skipped; the rest of the track still counts.
        if (code < 0 && code != AVERROR(EAGAIN) && code != AVERROR_INVALIDDATA)
            return decodeError(code);
        if (auto received = receive(); !received)
            return received.error();
    }
    // Only under the limit: a null packet drains the decoder, then a null frame drains the
    // resampler, so the track's last samples are kept.
    if (samples.size() < limit) {
        avcodec_send_packet(decoder.get(), nullptr);
        if (auto received = receive(); !received)
            return received.error();
        if (auto flushed = take(nullptr); !flushed)
            return flushed.error();
    }
    return samples;
}

} // namespace vintrel
