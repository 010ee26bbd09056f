/*
 * Parses one HTTP/1.x reply incrementally. take() hands each arriving slice to the reader for the
 * current part, which consumes bytes from the front of the view and may move m_part on or end the
 * reading. The head is gathered line by line in m_head, then interpretHead chooses how the body is
 * delimited and how much of it is kept. Partial lines carry over between calls in m_line, and
 * readLine bounds each line. closed() settles a reply that was still reading when the connection
 * ended.
 */
#include "AIContract/HttpReplyReader.h"

#include <QList>

#include <algorithm>
#include <limits>

namespace vintrel {

namespace {

// Far more than the heads and chunk lines of any server's reply.
constexpr qsizetype kHeadBytes = 64 * 1024;
constexpr qsizetype kChunkLineBytes = 4 * 1024;
constexpr int kInterimHeads = 16;

// A length of decimal digits only, as HTTP writes it.
std::optional<qint64> decimalLength(QByteArrayView text)
{
    // At most 18 digits keeps the value below 10^18, so it cannot overflow qint64; an empty text
    // is no length.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // For "204" the value runs 2, 20, 204.
        value = value * 10 + (c - '0');
    }
    return value;
}

// A chunk's size in hex digits, before any extension.
std::optional<qint64> chunkSize(QByteArrayView line)
{
    const qsizetype extension = line.indexOf(';');
    // Only text before ';' counts: "1a;name=x" gives the digits "1a", so a size of 26.
    const QByteArrayView digits = (extension < 0 ? line : line.first(extension)).trimmed();
    // Fifteen hex digits are at most 60 bits, so the value fits in qint64.
    if (digits.isEmpty() || digits.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

HttpReplyReader::HttpReplyReader(std::function<qint64(int status)> bodyLimit)
    : m_bodyLimit(std::move(bodyLimit))
{
}

HttpReplyReader::State HttpReplyReader::take(QByteArrayView bytes)
{
    // Once any non-empty slice has arrived this stays true, even if the reply later fails.
    m_begun = m_begun || !bytes.isEmpty();
    // Each part takes at least one byte, or ends the reading.
    while (m_state == State::reading && !bytes.isEmpty()) {
        switch (m_part) {
        case Part::head:
            readHead(bytes);
            break;
        case Part::sizedBody:
        case Part::chunkData:
            readCounted(bytes);
            break;
        case Part::chunkLine:
            readChunkLine(bytes);
            break;
        case Part::chunkEnd:
            readChunkEnd(bytes);
            break;
        case Part::trailer:
            readTrailer(bytes);
            break;
        case Part::bodyToClose:
            // A body that runs to the close has no end of its own; keep takes what fits under the
            // limit and ends the reading once the limit is held.
            keep(bytes);
            bytes = {};
            break;
        }
    }
    return m_state;
}

HttpReplyReader::State HttpReplyReader::closed()
{
    if (m_state != State::reading)
        return m_state;
    // Only a body delimited by the close can end here; a close mid-head, mid sized body or mid
    // chunk leaves the reply malformed.
    m_state = m_part == Part::bodyToClose ? State::complete : State::malformed;
    return m_state;
}

bool HttpReplyReader::readLine(QByteArrayView &bytes, qsizetype bound)
{
    const qsizetype end = bytes.indexOf('\n');
    const QByteArrayView part = end < 0 ? bytes : bytes.first(end);
    // The bound counts what earlier calls left in m_line plus this slice up to the newline, any
    // '\r' included.
    if (m_line.size() + part.size() > bound) {
        fail();
        return false;
    }
    m_line += part;
    // Consumes through the newline; without one, the whole slice is held in m_line and the line
    // waits for more bytes.
    bytes = end < 0 ? QByteArrayView() : bytes.sliced(end + 1);
    if (end < 0)
        return false;
    // Both CRLF and a bare LF end a line.
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    return true;
}

void HttpReplyReader::readHead(QByteArrayView &bytes)
{
    // The bound shrinks by what the head already holds, so all its lines together stay within
    // kHeadBytes.
    if (!readLine(bytes, kHeadBytes - m_head.size()))
        return;
    const bool last = m_line.isEmpty();
    m_head += m_line + '\n';
    m_line.clear();
    if (last)
        interpretHead();
}

void HttpReplyReader::interpretHead()
{
    const QList<QByteArray> lines = m_head.split('\n');
    m_head.clear();
    // The status line needs "HTTP/1.", a space at index 8, three characters at 9 to 11 and, if a
    // reason follows, a space at 12; "HTTP/1.1 200" alone passes.
    const QByteArray &statusLine = lines.front();
    // "HTTP/1.1 200 OK"
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ' ||
        (statusLine.size() > 12 && statusLine[12] != ' ')) {
        fail();
        return;
    }
    // The three characters must all be digits, or decimalLength rejects them.
    const auto status = decimalLength(QByteArrayView(statusLine).sliced(9, 3));
    if (!status || *status < 100) {
        fail();
        return;
    }
    if (*status < 200) {
        // An interim reply (100 Continue, 103 Early Hints); the real one follows. A switch of
        // protocols was never asked for.
        if (*status == 101 || ++m_interimHeads > kInterimHeads)
            fail();
        // m_part stays head and m_head is already cleared, so the next head read is the real
        // reply's; interim heads never set m_status.
        return;
    }
    std::optional<qint64> length;
    bool chunked = false;
    bool encoded = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines with no name before a colon, such as the empty pieces from the split, are skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].first(colon).trimmed().toLower();
        const QByteArray value = lines[i].sliced(colon + 1).trimmed();
        if (name == "transfer-encoding") {
            encoded = true;
            // Only the last coding decides: "gzip, chunked" is chunked, "chunked, gzip" runs to
            // the close. A later Transfer-Encoding line replaces the earlier verdict.
            chunked = value.toLower().split(',').back().trimmed() == "chunked";
        } else if (name == "content-length") {
            const auto given = decimalLength(value);
            // Repeated equal Content-Length values are accepted; differing ones make the reply
            // malformed.
            if (!given || (length && *length != *given)) {
                fail();
                return;
            }
            length = given;
        }
    }
    m_status = int(*status);
    // A negative limit from the callback counts as zero.
    m_limit = std::max<qint64>(m_bodyLimit(m_status.value()), 0);
    // These statuses carry no body, whatever the headers say.
    if (*status == 204 || *status == 304) {
        m_state = State::complete;
    } else if (encoded) {
        // A transfer coding overrides any length; without chunks, the close ends the body.
        m_part = chunked ? Part::chunkLine : Part::bodyToClose;
    } else if (length) {
        m_left = *length;
        m_part = Part::sizedBody;
        if (m_left == 0)
            m_state = State::complete;
    } else {
        m_part = Part::bodyToClose;
    }
    // A limit of zero wants nothing of the body, so the reply is complete as soon as its head is.
    if (m_state == State::reading && m_limit == 0)
        m_state = State::complete;
}

void HttpReplyReader::keep(QByteArrayView bytes)
{
    const qint64 room = m_limit - m_body.size();
    // Bytes past the limit are dropped: with a limit of 10, 4 held and 8 arriving, 6 are kept.
    m_body += bytes.first(qsizetype(std::min<qint64>(room, bytes.size())));
    if (m_body.size() >= m_limit)
        m_state = State::complete;
}

void HttpReplyReader::readCounted(QByteArrayView &bytes)
{
    // Takes no more than the sized body or chunk still needs; what follows is left for the next
    // part.
    const qsizetype take = qsizetype(std::min<qint64>(m_left, bytes.size()));
    keep(bytes.first(take));
    bytes = bytes.sliced(take);
    m_left -= take;
    if (m_left > 0)
        return;
    if (m_part == Part::sizedBody)
        m_state = State::complete;
    else
        m_part = Part::chunkEnd;
}

void HttpReplyReader::readChunkLine(QByteArrayView &bytes)
{
    if (!readLine(bytes, kChunkLineBytes))
        return;
    const auto size = chunkSize(m_line);
    m_line.clear();
    if (!size) {
        fail();
        return;
    }
    m_left = *size;
    // A chunk of size zero is the last; trailer lines follow.
    m_part = m_left == 0 ? Part::trailer : Part::chunkData;
}

void HttpReplyReader::readChunkEnd(QByteArrayView &bytes)
{
    // A bound of 1 allows only a '\r' before the newline, so a chunk's data must be followed at
    // once by CRLF or LF; anything else is malformed.
    if (!readLine(bytes, 1))
        return;
    const bool empty = m_line.isEmpty();
    m_line.clear();
    if (empty)
        m_part = Part::chunkLine;
    else
        fail();
}

void HttpReplyReader::readTrailer(QByteArrayView &bytes)
{
    // Trailer fields, up to an empty line; none is used.
    if (!readLine(bytes, kHeadBytes))
        return;
    if (m_line.isEmpty())
        m_state = State::complete;
    m_line.clear();
}

} // namespace vintrel
