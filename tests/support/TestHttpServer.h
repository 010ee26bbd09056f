#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vintrel::testing {

// A small HTTP/1.1 server on 127.0.0.1 for tests of downloads and web services. It runs on a
// thread of its own, so a test (or a benchmark) waits on its own event loop without starving
// the server. Each request is answered by the response scripted for its path (the query is
// ignored), else by the fallback (404). Every connection closes after one response.
class TestHttpServer {
public:
    struct Response {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // When set, the body is `bodySize` bytes of this pattern repeated, generated as it is
        // sent, so large bodies need no memory.
        std::optional<qint64> bodySize;
        QByteArray pattern = QByteArrayLiteral("0123456789abcdef");
        // Without a length the body ends when the connection closes.
        bool sendLength = true;
        // Sends the body in chunks (each write of the server one chunk) instead of with a
        // length.
        bool chunked = false;
        // Stops sending after this many body bytes and keeps the connection open until
        // `releaseStalls()` or the server's end.
        std::optional<qint64> stallAfter;
        // Sent as it stands instead of the reply the members above make, then the connection
        // closes.
        std::optional<QByteArray> raw;

        static Response withBody(QByteArray body, int status = 200);
        static Response redirect(const QUrl &location, int status = 302);
        // A chunked body that never ends, sent as fast as the client reads it.
        static Response endless(int status = 200);
        qint64 length() const { return bodySize.value_or(body.size()); }
    };

    struct Request {
        QByteArray method;
        QString path; // without the query
        QString query;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString &path = QStringLiteral("/")) const;

    // Safe from any thread; takes effect for the next request.
    void respond(const QString &path, Response response);
    void respond(std::function<std::optional<Response>(const Request &)> handler);
    void setFallback(Response response);
    // Lets every stalled response send the rest of its body.
    void releaseStalls();

    std::vector<Request> requests() const;
    int requestCount(const QString &path) const;
    // Connections that the client closed before their response was sent whole.
    int abandonedCount() const;
    // How many bytes each connection that has ended brought, in the order they ended.
    std::vector<qint64> endedConnections() const;

private:
    class Worker;
    friend class Worker;

    Response responseFor(const Request &request);

    mutable std::mutex m_mutex;
    QMap<QString, Response> m_responses;
    std::function<std::optional<Response>(const Request &)> m_handler;
    Response m_fallback;
    std::vector<Request> m_requests;
    int m_abandoned = 0;
    std::vector<qint64> m_ended;
    quint16 m_port = 0;
    std::unique_ptr<Worker> m_worker;
};

} // namespace vintrel::testing
