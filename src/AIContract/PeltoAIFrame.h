#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace vintrel::peltoai {

// Messages between the program and the AI annotation service travel as frames: a 4-byte
// big-endian length, then that many bytes of JSON.
inline constexpr std::uint32_t maxFrameSize = 16u * 1024 * 1024;

// The frame of one message. The message must not be larger than maxFrameSize.
QByteArray frame(const QByteArray &message);

// Cuts a byte stream into messages. Once a frame announces more than maxFrameSize the reader
// fails for good: the stream cannot be trusted after it.
class FrameReader {
public:
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // The next whole message, or nothing while it is incomplete or after a failure.
    std::optional<QByteArray> next();
    bool failed() const { return m_failed; }
    // Bytes taken in that no message handed out has used yet.
    qsizetype pendingBytes() const { return m_buffer.size() - m_start; }

private:
    QByteArray m_buffer;
    qsizetype m_start = 0; // bytes of m_buffer already handed out
    bool m_failed = false;
};

} // namespace vintrel::peltoai
