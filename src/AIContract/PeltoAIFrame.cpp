#include "AIContract/PeltoAIFrame.h"

#include <QtEndian>

namespace vintrel::peltoai {

QByteArray frame(const QByteArray &message)
{
    Q_ASSERT(quint64(message.size()) <= maxFrameSize);
    QByteArray framed(4, Qt::Uninitialized);
    qToBigEndian(quint32(message.size()), framed.data());
    framed.append(message);
    return framed;
}

std::optional<QByteArray> FrameReader::next()
{
    if (m_failed)
        return std::nullopt;
    const qsizetype available = m_buffer.size() - m_start;
    if (available < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_start);
    if (length > maxFrameSize) {
        m_failed = true;
        m_buffer.clear();
        m_start = 0;
        return std::nullopt;
    }
    if (available - 4 < qsizetype(length))
        return std::nullopt;
    QByteArray message = m_buffer.mid(m_start + 4, length);
    m_start += 4 + length;
    // Drop what was handed out once it outweighs what is left, so the buffer stays small
    // without moving bytes on every message.
    if (m_start > m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    return message;
}

} // namespace vintrel::peltoai
