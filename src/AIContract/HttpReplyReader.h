#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

namespace vintrel {

// Reads one HTTP/1.1 reply as its bytes arrive: the status line and headers (interim 1xx
// replies are passed over), then the body as its length, its chunks or the connection's close
// tells. Of the body it keeps no more than the limit for its status, and counts the reply read
// once it holds that much, so no reply, however long, fills the memory. Heads and chunk lines
// are bounded too. Any thread; one reply per reader.
class HttpReplyReader {
public:
    enum class State {
        reading,   // more is awaited
        complete,  // the whole body, or as much of it as the limit keeps
        malformed, // not an HTTP/1.x reply, a head or chunk line past its bound, a bad length
    };

    // `bodyLimit` gives the most body bytes kept for a status.
    explicit HttpReplyReader(std::function<qint64(int status)> bodyLimit);

    // Takes the next bytes of the connection; what follows the end is left alone.
    State take(QByteArrayView bytes);
    // The connection has closed: a body that runs to the close is complete; anything else
    // still awaited is missing.
    State closed();

    State state() const { return m_state; }
    // Whether any byte of a reply has arrived, whole head or not.
    bool begun() const { return m_begun; }
    // The status of the reply once its head has arrived.
    std::optional<int> status() const { return m_status; }
    const QByteArray &body() const { return m_body; }

private:
    enum class Part { head, sizedBody, chunkLine, chunkData, chunkEnd, trailer, bodyToClose };

    // Each takes what it reads from the front of `bytes`.
    void readHead(QByteArrayView &bytes);
    // The rest of a sized body, or of a chunk.
    void readCounted(QByteArrayView &bytes);
    void readChunkLine(QByteArrayView &bytes);
    void readChunkEnd(QByteArrayView &bytes);
    void readTrailer(QByteArrayView &bytes);
    // Takes a line into m_line, without its end; false while it has not ended, and when it
    // passes `bound` (the reply is then malformed).
    bool readLine(QByteArrayView &bytes, qsizetype bound);
    // Interprets the head in m_head.
    void interpretHead();
    // Keeps up to the limit of `bytes` of body; the reply is complete once the limit is held.
    void keep(QByteArrayView bytes);
    void fail() { m_state = State::malformed; }

    const std::function<qint64(int)> m_bodyLimit;
    State m_state = State::reading;
    bool m_begun = false;
    Part m_part = Part::head;
    QByteArray m_head;
    QByteArray m_line;
    std::optional<int> m_status;
    int m_interimHeads = 0;
    qint64 m_limit = 0;
    qint64 m_left = 0; // of a sized body, or of the current chunk
    QByteArray m_body;
};

} // namespace vintrel
