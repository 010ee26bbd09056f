#include "AIContract/LocalModelServerExchange.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QtNetwork/qtnetworkglobal.h>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace vintrel {

namespace {

// How much of a reply the socket may hold ahead of our reading: without a bound it reads a
// never-ending reply into memory as fast as the server sends.
constexpr qint64 kReadBufferBytes = 256 * 1024;

bool isTls(const QUrl &url)
{
    return url.scheme() == u"https";
}

// The Host header's value: the URL's host (an IPv6 literal in brackets) and its port when it
// names one.
QByteArray hostHeader(const QUrl &url)
{
    const QString host = url.host();
    QByteArray value = QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol
                           ? '[' + host.toLatin1() + ']'
                           : QUrl::toAce(host);
    if (url.port() != -1)
        value += ':' + QByteArray::number(url.port());
    return value;
}

// The request as it is written: request line, headers and body.
QByteArray requestBytes(const LocalModelServerExchange::Request &request)
{
    QByteArray target = request.url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (request.url.hasQuery())
        target += '?' + request.url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray bytes =
        request.method + ' ' + target + " HTTP/1.1\r\nHost: " + hostHeader(request.url) + "\r\n";
    if (request.body) {
        bytes += "Content-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(request.body->size()) + "\r\n";
    }
    // One request per connection: each is checked on its own.
    bytes += "Connection: close\r\n\r\n";
    if (request.body)
        bytes += *request.body;
    return bytes;
}

} // namespace

LocalModelServerExchange::LocalModelServerExchange(Request request,
                                                   std::function<qint64(int status)> bodyLimit,
                                                   Check check, Done done, QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_check(std::move(check)),
      m_done(std::move(done)), m_reader(std::move(bodyLimit))
{
}

LocalModelServerExchange::~LocalModelServerExchange()
{
    close();
}

void LocalModelServerExchange::close()
{
    m_ended = true;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void LocalModelServerExchange::start(const std::optional<QHostAddress> &address)
{
    Q_ASSERT(!m_socket);
    const QUrl &url = m_request.url;
#if QT_CONFIG(ssl)
    if (isTls(url)) {
        auto *tls = new QSslSocket(this);
        tls->setPeerVerifyName(url.host());
        connect(tls, &QSslSocket::encrypted, this, &LocalModelServerExchange::send);
        m_socket = tls;
    }
#endif
    if (!m_socket) {
        if (isTls(url)) {
            // This Qt has no TLS: nothing can reach an https server.
            QMetaObject::invokeMethod(
                this, [this] { end(Failure::unreachable); }, Qt::QueuedConnection);
            return;
        }
        m_socket = new QTcpSocket(this);
    }
    // A local server needs no proxy, and a proxy must not see the captures.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(kReadBufferBytes);
    connect(m_socket, &QAbstractSocket::connected, this, &LocalModelServerExchange::connected);
    connect(m_socket, &QIODevice::readyRead, this, &LocalModelServerExchange::readArrived);
    connect(m_socket, &QAbstractSocket::disconnected, this, &LocalModelServerExchange::closed);
    connect(m_socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                if (error == QAbstractSocket::RemoteHostClosedError)
                    closed();
                else if (m_reader.begun())
                    end(Failure::malformed); // cut short
                else
                    end(Failure::unreachable);
            });
    const quint16 port = quint16(url.port(isTls(url) ? 443 : 80));
    // From the event loop: a socket may fail at once, and the exchange ends no sooner.
    QMetaObject::invokeMethod(
        this,
        [this, address, port] {
            if (m_ended)
                return;
            if (address)
                m_socket->connectToHost(*address, port);
            else
                m_socket->connectToHost(m_request.url.host(), port);
        },
        Qt::QueuedConnection);
}

void LocalModelServerExchange::connected()
{
    if (m_check && !m_check(*m_socket)) {
        close();
        return;
    }
#if QT_CONFIG(ssl)
    if (auto *tls = qobject_cast<QSslSocket *>(m_socket)) {
        tls->startClientEncryption();
        return;
    }
#endif
    send();
}

void LocalModelServerExchange::send()
{
    m_socket->write(requestBytes(m_request));
}

void LocalModelServerExchange::readArrived()
{
    while (!m_ended && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(kReadBufferBytes);
        if (bytes.isEmpty())
            break;
        const HttpReplyReader::State state = m_reader.take(bytes);
        if (state == HttpReplyReader::State::complete)
            end(Reply{m_reader.status().value(), m_reader.body()});
        else if (state == HttpReplyReader::State::malformed)
            end(Failure::malformed);
    }
}

void LocalModelServerExchange::closed()
{
    readArrived();
    if (m_ended)
        return;
    if (!m_reader.begun()) {
        // No answer at all: refused, reset, or closed unanswered. A reply that breaks off,
        // even within its head, is one that could not be read.
        end(Failure::unreachable);
        return;
    }
    if (m_reader.closed() == HttpReplyReader::State::complete)
        end(Reply{m_reader.status().value(), m_reader.body()});
    else
        end(Failure::malformed);
}

void LocalModelServerExchange::end(Result<Reply, Failure> result)
{
    if (m_ended)
        return;
    close();
    m_done(std::move(result));
}

} // namespace vintrel
