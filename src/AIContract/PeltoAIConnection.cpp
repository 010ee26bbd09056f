#include "AIContract/PeltoAIConnection.h"

#include <QLocalSocket>
#include <QPointer>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

namespace vintrel {

namespace {

// Taken from the socket at a time, so a held-back connection holds little beyond its limit.
constexpr qint64 readChunkBytes = 64 * 1024;

} // namespace

PeltoAIConnection::PeltoAIConnection(QLocalSocket *socket, QObject *parent)
    : QObject(parent), m_socket(socket)
{
    m_socket->setParent(this);
    connect(m_socket, &QLocalSocket::connected, this, &PeltoAIConnection::connected);
    connect(m_socket, &QLocalSocket::readyRead, this, &PeltoAIConnection::readAvailable);
    connect(m_socket, &QLocalSocket::bytesWritten, this, &PeltoAIConnection::written);
    connect(m_socket, &QLocalSocket::disconnected, this,
            [this] { close(tr("The connection was closed by the other side.")); });
    connect(m_socket, &QLocalSocket::errorOccurred, this,
            [this](QLocalSocket::LocalSocketError) { close(m_socket->errorString()); });
}

PeltoAIConnection::~PeltoAIConnection()
{
    // The owner is going away: nobody listens for `closed` any more.
    m_closed = true;
    m_socket->disconnect(this);
    m_socket->abort();
}

bool PeltoAIConnection::peerIsOwnUser() const
{
    const qintptr descriptor = m_socket->socketDescriptor();
    if (descriptor < 0 || m_socket->state() != QLocalSocket::ConnectedState)
        return false;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    return credentials.uid == geteuid();
}

void PeltoAIConnection::send(const QByteArray &message)
{
    if (m_closed)
        return;
    if (quint64(message.size()) > peltoai::maxFrameSize) {
        close(tr("A message was too large to send."));
        return;
    }
    ++m_sent;
    m_socket->write(peltoai::frame(message));
}

void PeltoAIConnection::setUnsentLimit(qint64 bytes)
{
    m_unsentLimit = std::max<qint64>(bytes, 0);
    // The socket itself then stops reading from the kernel once this much waits unread, so
    // a held-back peer's writes stall in its own process.
    m_socket->setReadBufferSize(m_unsentLimit);
}

void PeltoAIConnection::holdIncoming(bool hold)
{
    if (m_holdIncoming == hold)
        return;
    m_holdIncoming = hold;
    // Released from inside a receiver's own handling: go on once that has returned.
    if (!hold)
        QMetaObject::invokeMethod(this, &PeltoAIConnection::readAvailable, Qt::QueuedConnection);
}

qint64 PeltoAIConnection::unsentBytes() const
{
    return m_socket->bytesToWrite();
}

bool PeltoAIConnection::isReceiving() const
{
    return m_reader.pendingBytes() > 0 || m_socket->bytesAvailable() > 0;
}

bool PeltoAIConnection::isHeldBack() const
{
    return m_holdIncoming || (m_unsentLimit > 0 && m_socket->bytesToWrite() >= m_unsentLimit);
}

void PeltoAIConnection::written()
{
    QPointer<PeltoAIConnection> alive(this);
    if (m_socket->bytesToWrite() == 0)
        emit allSent();
    // The peer read some of what waited: messages held back may go on.
    if (alive)
        readAvailable();
}

void PeltoAIConnection::close(const QString &reason)
{
    if (m_closed)
        return;
    m_closed = true;
    m_socket->abort();
    emit closed(reason);
}

void PeltoAIConnection::readAvailable()
{
    // A receiver may close or delete this connection while handling a message.
    QPointer<PeltoAIConnection> alive(this);
    while (alive && !m_closed && !isHeldBack()) {
        if (std::optional<QByteArray> message = m_reader.next()) {
            ++m_received;
            emit messageReceived(*message);
            continue;
        }
        if (m_reader.failed()) {
            close(tr("A message was larger than allowed."));
            return;
        }
        if (m_socket->bytesAvailable() <= 0)
            return;
        m_reader.append(m_socket->read(readChunkBytes));
    }
}

} // namespace vintrel
