#pragma once

#include "AIContract/HttpReplyReader.h"
#include "Foundation/Result.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QAbstractSocket;

namespace vintrel {

// One HTTP/1.1 request to a model server over a connection of its own making, so that the
// connection that carries the request is the one that was checked: once connected (and before
// TLS, for https), `check` judges the socket, and only then is the request written. The reply
// is read through a bounded socket buffer into an HttpReplyReader. No proxy is used. Ends
// exactly once through `done`, unless the check refuses or the exchange is destroyed first;
// either closes the connection. Neither the check nor `done` may delete it there and then
// (deleteLater() does). Lives on the thread that created it.
class LocalModelServerExchange : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method; // GET or POST
        // The address as the user gave it: its path and query are asked for, and its host
        // names the server in the Host header and is the name its certificate must carry.
        QUrl url;
        std::optional<QByteArray> body; // a JSON body; none for a GET
    };
    struct Reply {
        int status = 0;
        QByteArray body; // no more than the limit for its status
    };
    enum class Failure {
        unreachable, // no connection, or it closed before a byte of a reply came
        malformed,   // not an HTTP reply, or one cut short, in its head or after
    };
    // Asked once connected, before a byte is sent: whether the request may go over `socket`.
    // When not, the connection is closed unsent and `done` is not called: the check has
    // ended the call itself.
    using Check = std::function<bool(const QAbstractSocket &socket)>;
    using Done = std::function<void(Result<Reply, Failure>)>;

    // Keeps at most `bodyLimit(status)` bytes of the reply's body.
    LocalModelServerExchange(Request request, std::function<qint64(int status)> bodyLimit,
                             Check check, Done done, QObject *parent = nullptr);
    ~LocalModelServerExchange() override;

    // Connects to `address`, or to the URL's host when there is none, at the URL's port; ends
    // from the event loop at the earliest. Called once.
    void start(const std::optional<QHostAddress> &address);
    // Closes the connection now, in any state; `done` is not called after. Safe from within
    // the check and `done`.
    void close();

private:
    void connected();
    void send();
    void readArrived();
    void closed();
    void end(Result<Reply, Failure> result);

    const Request m_request;
    const Check m_check;
    const Done m_done;
    HttpReplyReader m_reader;
    QAbstractSocket *m_socket = nullptr;
    bool m_ended = false;
};

} // namespace vintrel
