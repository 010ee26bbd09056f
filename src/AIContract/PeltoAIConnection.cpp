#include "AIContract/PeltoAIConnection.h"

#include <QLocalSocket>
#include <QPointer>

#include <sys/socket.h>
#include <unistd.h>

namespace vintrel {

PeltoAIConnection::PeltoAIConnection(QLocalSocket *socket, QObject *parent)
    : QObject(parent), m_socket(socket)
{
    m_socket->setParent(this);
    connect(m_socket, &QLocalSocket::connected, this, &PeltoAIConnection::connected);
    connect(m_socket, &QLocalSocket::readyRead, this, &PeltoAIConnection::readAvailable);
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
    m_socket->write(peltoai::frame(message));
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
    while (alive && !m_closed && m_socket->bytesAvailable() > 0) {
        m_reader.append(m_socket->readAll());
        while (alive && !m_closed) {
            std::optional<QByteArray> message = m_reader.next();
            if (!message)
                break;
            emit messageReceived(*message);
        }
        if (alive && m_reader.failed())
            close(tr("A message was larger than allowed."));
    }
}

} // namespace vintrel
