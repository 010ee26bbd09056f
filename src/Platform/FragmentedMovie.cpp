/*
 * Finishes and repairs fragmented MP4 files. makeWhole opens the movie with the format library and
 * copies its video and audio packets into a new MP4 muxer that writes through a custom I/O context
 * onto the descriptor files::replaceAtomically supplies, giving packets the durations fragments
 * lack. cutToWholeFragments uses no library: it walks top-level box headers with pread and
 * truncates after the last complete box.
 */
#include "Platform/FragmentedMovie.h"

#include "Foundation/Files.h"
#include "Platform/FfmpegSupport.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vintrel {

namespace {

using namespace ffmpeg;

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const uint8_t *;
#else
using WrittenBytes = uint8_t *;
#endif

// The muxer's output into a descriptor it may seek back in, to fill in sizes it learns late.
int writeToDescriptor(void *opaque, WrittenBytes bytes, int size)
{
    // opaque points at the int copy of the descriptor that copyWhole declares before the I/O
    // context, so it outlives every call.
    const int fd = *static_cast<int *>(opaque);
    // Short writes loop until all is out: after 40000 of 65536 bytes, left is 25536 and the next
    // write starts at byte 40000.
    for (int left = size; left > 0;) {
        const ssize_t written = ::write(fd, bytes + (size - left), size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return AVERROR(errno);
        left -= int(written);
    }
    return size;
}

int64_t seekInDescriptor(void *opaque, int64_t offset, int whence)
{
    const int fd = *static_cast<int *>(opaque);
    // AVSEEK_SIZE asks for the total size rather than a move, so it is answered with fstat.
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? int64_t(status.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is only a hint bit, so it is masked off before whence reaches lseek.
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

struct InputClose {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct OutputFree {
    void operator()(AVFormatContext *c) const { avformat_free_context(c); }
};
struct IoFree {
    void operator()(AVIOContext *c) const
    {
        av_freep(&c->buffer);
        avio_context_free(&c);
    }
};

// Copies every packet of `input` into a whole MP4 written through `fd`.
std::optional<MediaError> copyWhole(AVFormatContext *input, int fd)
{
    const auto failed = [](MediaError::Kind kind, int code) {
        return MediaError(kind, describe(code));
    };
    AVFormatContext *raw = nullptr;
    int code = avformat_alloc_output_context2(&raw, nullptr, "mp4", nullptr);
    if (code < 0 || !raw)
        return failed(MediaError::Kind::fileFailed, code);
    const std::unique_ptr<AVFormatContext, OutputFree> output(raw);

    std::vector<int> streamOf(input->nb_streams, -1);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *from = input->streams[i];
        const AVMediaType type = from->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO)
            continue;
        AVStream *to = avformat_new_stream(output.get(), nullptr);
        if (!to)
            return MediaError(MediaError::Kind::encodeFailed);
        code = avcodec_parameters_copy(to->codecpar, from->codecpar);
        if (code < 0)
            return failed(MediaError::Kind::encodeFailed, code);
        // A zero tag lets the mp4 muxer pick its own tag for the codec instead of keeping the
        // input's.
        to->codecpar->codec_tag = 0;
        // The muxer may still change this base in avformat_write_header, which is why send
        // rescales each packet against the output stream's base.
        to->time_base = from->time_base;
        streamOf[i] = to->index;
    }

    const int bufferSize = 1 << 16;
    auto *buffer = static_cast<unsigned char *>(av_malloc(bufferSize));
    if (!buffer)
        return MediaError(MediaError::Kind::fileFailed, describe(AVERROR(ENOMEM)));
    // Its address is the opaque pointer both callbacks read.
    int descriptor = fd;
    const std::unique_ptr<AVIOContext, IoFree> io(avio_alloc_context(
        buffer, bufferSize, 1, &descriptor, nullptr, writeToDescriptor, seekInDescriptor));
    if (!io) {
        av_free(buffer);
        return MediaError(MediaError::Kind::fileFailed, describe(AVERROR(ENOMEM)));
    }
    output->pb = io.get();

    code = avformat_write_header(output.get(), nullptr);
    if (code < 0)
        return failed(MediaError::Kind::fileFailed, code);
    // The reader gives the packets of fragments no durations, and the muxer ends each track
    // with its last packet's: each packet is held until the next one of its track tells its
    // length, and the last takes what is left of its track's length.
    std::vector<Packet> held(input->nb_streams);
    // The first dts of each track, against which the last packet's remaining length is measured.
    std::vector<int64_t> firstDts(input->nb_streams, AV_NOPTS_VALUE);
    const auto send = [&](size_t from, AVPacket *packet) -> std::optional<MediaError> {
        const int to = streamOf[from];
        av_packet_rescale_ts(packet, input->streams[from]->time_base,
                             output->streams[to]->time_base);
        packet->stream_index = to;
        packet->pos = -1;
        if (const int written = av_interleaved_write_frame(output.get(), packet); written < 0)
            return failed(MediaError::Kind::fileFailed, written);
        return std::nullopt;
    };
    const Packet packet(av_packet_alloc());
    for (;;) {
        code = av_read_frame(input, packet.get());
        if (code == AVERROR_EOF)
            break;
        if (code < 0)
            return failed(MediaError::Kind::decodeFailed, code);
        const auto from = size_t(packet->stream_index);
        if (streamOf[from] < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        if (firstDts[from] == AV_NOPTS_VALUE)
            firstDts[from] = packet->dts;
        // With dts 0, 1024 and 2048 on one track, the packet at 0 waits until 1024 arrives, gets
        // duration 1024 and is sent; the one at 2048 waits for the loop's end.
        if (AVPacket *before = held[from].get()) {
            // A duration the reader did give is kept; without both dts the packet goes out with
            // none.
            if (before->duration <= 0 && before->dts != AV_NOPTS_VALUE &&
                packet->dts != AV_NOPTS_VALUE)
                before->duration = packet->dts - before->dts;
            if (auto error = send(from, before))
                return error;
        } else {
            held[from].reset(av_packet_alloc());
        }
        av_packet_move_ref(held[from].get(), packet.get());
    }
    // After the input ends, each track's held packet is its last; tracks that never had a packet
    // have no holder and are skipped.
    for (size_t from = 0; from < held.size(); ++from) {
        AVPacket *last = held[from].get();
        if (!last)
            continue;
        const int64_t length = input->streams[from]->duration;
        if (last->duration <= 0 && length != AV_NOPTS_VALUE && last->dts != AV_NOPTS_VALUE)
            last->duration = std::max<int64_t>(0, length - (last->dts - firstDts[from]));
        if (auto error = send(from, last))
            return error;
    }
    code = av_write_trailer(output.get());
    if (code < 0)
        return failed(MediaError::Kind::fileFailed, code);
    // After the flush, io->error holds any failure the write or seek callbacks reported.
    avio_flush(io.get());
    if (io->error < 0)
        return failed(MediaError::Kind::fileFailed, io->error);
    return std::nullopt;
}

// Reads exactly `size` bytes at `offset`.
bool readAt(int fd, void *into, size_t size, off_t offset)
{
    auto *bytes = static_cast<char *>(into);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= size_t(got);
        offset += got;
    }
    return true;
}

struct WholeFragments {
    int64_t end = 0; // bytes
    int count = 0;
};

// Where the top-level boxes of the file stop being whole: the end of the last whole box, but
// before a fragment's header ('moof') whose data does not follow whole.
WholeFragments wholeFragments(int fd, int64_t fileSize)
{
    WholeFragments kept;
    bool afterHeader = false;
    // Each top-level box starts with a 4-byte big-endian size and a 4-byte type; the loop stops
    // when fewer than 8 bytes remain.
    for (int64_t at = 0; at + 8 <= fileSize;) {
        unsigned char header[16];
        if (!readAt(fd, header, 8, off_t(at)))
            break;
        uint64_t size = qFromBigEndian<quint32>(header);
        int64_t headerSize = 8;
        if (size == 1) {
            if (at + 16 > fileSize || !readAt(fd, header + 8, 8, off_t(at + 8)))
                break;
            size = qFromBigEndian<quint64>(header + 8);
            headerSize = 16;
        } else if (size == 0) {
            size = uint64_t(fileSize - at); // the box runs to the end of the file
        }
        // A size smaller than its header or reaching past the file's end marks the box as cut
        // short, and the scan stops there.
        if (size < uint64_t(headerSize) || size > uint64_t(fileSize - at))
            break;
        // A fragment is whole with the data box that follows its header.
        const bool isHeader = std::memcmp(header + 4, "moof", 4) == 0;
        if (!isHeader) {
            // Only boxes other than 'moof' move the end, so a 'moof' whose data box is cut or
            // absent is never kept.
            kept.end = at + int64_t(size);
            // With boxes ftyp, moov, moof, mdat, moof and a cut mdat, the end falls after the
            // first mdat and the count is 1.
            if (afterHeader && std::memcmp(header + 4, "mdat", 4) == 0)
                ++kept.count;
        }
        afterHeader = isHeader;
        at += int64_t(size);
    }
    return kept;
}

} // namespace

Result<int, MediaError> fragmentedMovie::cutToWholeFragments(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return MediaError(MediaError::Kind::fileFailed, describe(AVERROR(errno)));
    struct stat status {};
    std::optional<MediaError> failure;
    WholeFragments kept;
    if (::fstat(fd, &status) != 0) {
        failure = MediaError(MediaError::Kind::fileFailed, describe(AVERROR(errno)));
    } else {
        kept = wholeFragments(fd, int64_t(status.st_size));
        // Truncation happens only when some whole box was found and bytes follow it; an empty scan
        // leaves the file untouched.
        if (kept.end > 0 && kept.end < int64_t(status.st_size) &&
            ::ftruncate(fd, off_t(kept.end)) != 0)
            failure = MediaError(MediaError::Kind::fileFailed, describe(AVERROR(errno)));
    }
    ::close(fd);
    if (failure)
        return *failure;
    return kept.count;
}

Result<Done, MediaError> fragmentedMovie::makeWhole(const QString &path)
{
    quietLogging();
    AVFormatContext *raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int code = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
    if (code < 0)
        return MediaError(MediaError::Kind::fileFailed, describe(code));
    const std::unique_ptr<AVFormatContext, InputClose> input(raw);
    // Fills in the codec parameters and stream durations that copyWhole copies and uses for last
    // packets.
    code = avformat_find_stream_info(input.get(), nullptr);
    if (code < 0)
        return MediaError(MediaError::Kind::decodeFailed, describe(code));

    std::optional<MediaError> failure;
    // copyWhole's MediaError is also kept in failure, so the caller gets it as it was rather than
    // the FileError handed back.
    const auto replaced = files::replaceAtomically(path, [&](int fd) -> std::optional<FileError> {
        failure = copyWhole(input.get(), fd);
        if (!failure)
            return std::nullopt;
        return FileError{FileError::Kind::ioFailed, path, failure->message()};
    });
    if (failure)
        return *failure;
    if (!replaced)
        return MediaError(MediaError::Kind::fileFailed, replaced.error().message());
    return Done{};
}

} // namespace vintrel
