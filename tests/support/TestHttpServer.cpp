#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <limits>

namespace vintrel::testing {

namespace {

// Requests are small; anything larger is cut off.
constexpr qsizetype maximumRequest = 1 << 20;
// How much may wait in a socket's buffer before more of a body is generated.
constexpr qint64 sendWindow = 1 << 20;

// Codes not listed still get a phrase, the word Status, so the status line keeps its three parts.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// Lives on the server's thread: accepts connections, reads requests and streams responses.
class TestHttpServer::Worker : public QObject {
public:
    // The worker moves onto its thread before starting it, and the blocking call makes the server
    // there, so its sockets belong to that thread. Port 0 takes a free port, and m_port is set
    // before the constructor returns, so url() works at once.
    explicit Worker(TestHttpServer &owner) : m_owner(owner)
    {
        m_thread.setObjectName(QStringLiteral("TestHttpServer"));
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_server = new QTcpServer(this);
                m_server->listen(QHostAddress::LocalHost, 0);
                m_owner.m_port = m_server->serverPort();
                connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
            },
            Qt::BlockingQueuedConnection);
    }

    // Sockets and server are deleted on the thread they live on, then the thread stops. Each
    // socket is first cut from this worker, so its disconnected handler, which deletes its
    // connection, cannot run inside this loop.
    ~Worker() override
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (Connection *connection : m_connections) {
                    if (connection->socket) {
                        QObject::disconnect(connection->socket, nullptr, this, nullptr);
                        delete connection->socket;
                    }
                }
                qDeleteAll(m_connections);
                m_connections.clear();
                delete m_server;
                m_server = nullptr;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // Queued from the test thread, so the stalls lift after this call returns. A copy is walked
    // because pump can end a connection, whose disconnected handler removes it from m_connections.
    void releaseStalls()
    {
        QMetaObject::invokeMethod(this, [this] {
            const QList<Connection *> connections = m_connections;
            for (Connection *connection : connections) {
                connection->response.stallAfter.reset();
                pump(connection);
            }
        });
    }

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool answered = false;
        Response response;
        // Body bytes only; the head and the chunk framing are not counted.
        qint64 sent = 0;
        // Every byte read, the head included, and anything the client sends after its request.
        qint64 received = 0;
    };

    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            auto *connection = new Connection;
            connection->socket = socket;
            m_connections.append(connection);
            connect(socket, &QTcpSocket::readyRead, this, [this, connection] { read(connection); });
            connect(socket, &QTcpSocket::bytesWritten, this,
                    [this, connection] { pump(connection); });
            connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
                {
                    std::lock_guard lock(m_owner.m_mutex);
                    // A connection counts as abandoned when it closes with a streamed reply still
                    // short of its length, as after a stall.
                    if (connection->answered && !connection->response.raw &&
                        connection->sent < connection->response.length())
                        ++m_owner.m_abandoned;
                    m_owner.m_ended.push_back(connection->received);
                }
                m_connections.removeOne(connection);
                if (connection->socket) {
                    QObject::disconnect(connection->socket, nullptr, this, nullptr);
                    // Deleted later because this runs inside the socket's own signal.
                    connection->socket->deleteLater();
                }
                delete connection;
            });
        }
    }

    void read(Connection *connection)
    {
        const QByteArray arrived = connection->socket->readAll();
        connection->received += arrived.size();
        connection->buffer += arrived;
        if (connection->answered)
            return;
        const qsizetype end = connection->buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            // A head that has not ended within 1 MiB is cut off rather than buffered without end.
            if (connection->buffer.size() > maximumRequest)
                connection->socket->abort();
            return;
        }
        Request request;
        const QList<QByteArray> lines = connection->buffer.left(end).split('\n');
        // For GET /a?x=1 HTTP/1.1 the method is GET, the path /a and the query x=1; the target is
        // not percent-decoded.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype question = target.indexOf('?');
        request.path = QString::fromUtf8(question < 0 ? target : target.left(question));
        request.query = question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Header names are lower-cased, so lookups need not match the client's spelling.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype bodyLength = request.headers.value("content-length").toLongLong();
        // A missing Content-Length reads as 0; otherwise the reply waits until the whole body,
        // starting 4 bytes past end, has arrived.
        if (connection->buffer.size() - end - 4 < bodyLength)
            return;
        request.body = connection->buffer.mid(end + 4, bodyLength);
        connection->answered = true;
        // The reply is copied into the connection, so later changes to the table leave a streaming
        // reply alone.
        connection->response = m_owner.responseFor(request);
        send(connection);
    }

    void send(Connection *connection)
    {
        const Response &response = connection->response;
        // A raw reply goes out as it stands, with no head, and the connection closes; pump skips
        // it.
        if (response.raw) {
            connection->socket->write(*response.raw);
            connection->socket->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                          reason(response.status) + "\r\n";
        for (const auto &[name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        // Chunked framing wins over Content-Length; with neither, the body ends only when the
        // connection closes.
        if (response.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (response.sendLength)
            head += "Content-Length: " + QByteArray::number(response.length()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        connection->socket->write(head);
        pump(connection);
    }

    // Writes more of the body while the socket's buffer has room; ends the connection after
    // the last byte.
    void pump(Connection *connection)
    {
        QTcpSocket *socket = connection->socket;
        if (!socket || !connection->answered || connection->response.raw)
            return;
        const Response &response = connection->response;
        // stallAfter caps what is sent: with a length of 1000 and stallAfter 400, 400 body bytes
        // go out and the rest waits for releaseStalls.
        const qint64 limit =
            std::min(response.length(), response.stallAfter.value_or(response.length()));
        while (connection->sent < limit && socket->bytesToWrite() < sendWindow) {
            const qint64 count = std::min<qint64>(limit - connection->sent, 256 * 1024);
            QByteArray chunk;
            if (response.bodySize) {
                chunk.reserve(count);
                const qsizetype size = response.pattern.size();
                qint64 offset = connection->sent;
                // The body is the pattern repeated from offset 0: with pattern abc, sent 4 and
                // count 5, from is 1 and the piece is bcabc.
                while (chunk.size() < count) {
                    const qsizetype from = qsizetype(offset % size);
                    const qsizetype take =
                        qsizetype(std::min<qint64>(size - from, count - chunk.size()));
                    chunk.append(response.pattern.constData() + from, take);
                    offset += take;
                }
            } else {
                chunk = response.body.mid(connection->sent, count);
            }
            if (response.chunked)
                chunk = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
            socket->write(chunk);
            connection->sent += count;
            if (response.chunked && connection->sent == response.length())
                socket->write("0\r\n\r\n");
        }
        // bytesWritten calls pump again, so this close is reached once the last piece has drained.
        if (connection->sent >= response.length() && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    }

    TestHttpServer &m_owner;
    QThread m_thread;
    QTcpServer *m_server = nullptr;
    QList<Connection *> m_connections;
};

TestHttpServer::Response TestHttpServer::Response::withBody(QByteArray body, int status)
{
    Response response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

TestHttpServer::Response TestHttpServer::Response::redirect(const QUrl &location, int status)
{
    Response response;
    response.status = status;
    response.headers.append({"Location", location.toEncoded()});
    return response;
}

TestHttpServer::Response TestHttpServer::Response::endless(int status)
{
    Response response;
    response.status = status;
    response.chunked = true;
    // The body of an endless reply comes from the pattern, since bodySize is set, and is sent
    // chunked.
    response.bodySize = std::numeric_limits<qint64>::max();
    return response;
}

TestHttpServer::TestHttpServer()
{
    // The fallback is set before the worker starts, so an unmatched path gets 404 with the body
    // not found.
    m_fallback = Response::withBody("not found", 404);
    m_worker = std::make_unique<Worker>(*this);
}

TestHttpServer::~TestHttpServer() = default;

QUrl TestHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void TestHttpServer::respond(const QString &path, Response response)
{
    std::lock_guard lock(m_mutex);
    // Paths are matched without their query.
    m_responses.insert(path, std::move(response));
}

void TestHttpServer::respond(std::function<std::optional<Response>(const Request &)> handler)
{
    // The handler is asked before the per-path table; returning nothing falls through to it.
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void TestHttpServer::setFallback(Response response)
{
    std::lock_guard lock(m_mutex);
    m_fallback = std::move(response);
}

void TestHttpServer::releaseStalls()
{
    m_worker->releaseStalls();
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int TestHttpServer::requestCount(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_requests.begin(), m_requests.end(),
                             [&](const Request &request) { return request.path == path; }));
}

int TestHttpServer::abandonedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_abandoned;
}

std::vector<qint64> TestHttpServer::endedConnections() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

TestHttpServer::Response TestHttpServer::responseFor(const Request &request)
{
    // Runs on the worker thread. Every request is recorded, even one the handler answers, and the
    // handler runs while m_mutex is held.
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
    if (m_handler) {
        if (auto response = m_handler(request))
            return *response;
    }
    return m_responses.value(request.path, m_fallback);
}

} // namespace vintrel::testing
