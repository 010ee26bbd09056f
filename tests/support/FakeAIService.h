/*
 * Hosts a local socket server in its own temporary folder for code under test to connect to. Each
 * accepted socket is wrapped in a PeltoAIConnection whose messages are parsed into requests,
 * stored in `requests`, and passed to `answer`. Any reply goes back on the connection the request
 * came on. `listen()` must succeed before a client connects. `dropConnection`, `reply` and
 * `sendRaw` act only on the newest connection.
 */
#pragma once

#include "AIContract/PeltoAIConnection.h"
#include "AIContract/PeltoAIMessage.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <vector>

namespace vintrel::testing {

// An AI annotation service in the test's own process: records every request and answers as
// the test says. By default a prepare succeeds and nothing else is answered.
class FakeAIService {
public:
    using Answer = std::function<std::optional<PeltoAIServiceReply>(const PeltoAIServiceRequest &)>;

    FakeAIService()
    {
        QObject::connect(&m_server, &QLocalServer::newConnection, [this] {
            // One newConnection signal can stand for several pending sockets, so this loops until
            // none is left; the last one accepted becomes the current connection.
            while (QLocalSocket *socket = m_server.nextPendingConnection()) {
                auto *connection = new PeltoAIConnection(socket, &m_server);
                m_connection = connection;
                ++connections;
                QObject::connect(connection, &PeltoAIConnection::messageReceived,
                                 [this, connection](const QByteArray &message) {
                                     // Older connections keep being served here even after a newer
                                     // one replaces m_connection.
                                     receive(connection, message);
                                 });
            }
        });
    }

    bool listen() { return m_server.listen(socketPath()); }
    // Inside m_dir, so each instance has its own socket path.
    QString socketPath() const { return m_dir.filePath("fake.sock"); }

    // Ends the current connection, as a dying service would.
    void dropConnection()
    {
        // The QPointer is null before the first connection and after the connection object is
        // gone, so then these calls do nothing.
        if (m_connection)
            m_connection->close("dropped");
    }
    // Sends a reply on the current connection.
    void reply(const PeltoAIServiceReply &reply)
    {
        if (m_connection)
            m_connection->send(reply.toJson());
    }
    void sendRaw(const QByteArray &message)
    {
        if (m_connection)
            m_connection->send(message);
    }
    std::vector<PeltoAIServiceRequest> requestsFor(PeltoAIMethod method) const
    {
        std::vector<PeltoAIServiceRequest> found;
        for (const PeltoAIServiceRequest &request : requests) {
            if (request.method == method)
                found.push_back(request);
        }
        return found;
    }

    // Replace this to answer other methods; returning nullopt leaves the request unanswered, so
    // the test can answer later through `reply`.
    Answer answer = [](const PeltoAIServiceRequest &request) -> std::optional<PeltoAIServiceReply> {
        if (request.method == PeltoAIMethod::prepare)
            return PeltoAIServiceReply{request.id, true, std::nullopt, std::nullopt};
        return std::nullopt;
    };
    std::vector<PeltoAIServiceRequest> requests;
    int connections = 0;

private:
    void receive(PeltoAIConnection *connection, const QByteArray &message)
    {
        const auto request = PeltoAIServiceRequest::fromJson(message);
        // A message that is not a valid request is neither recorded nor answered.
        if (!request)
            return;
        requests.push_back(*request);
        if (const auto reply = answer(*request))
            connection->send(reply->toJson());
    }

    // Declared before m_server, so the folder holding the socket is removed only after the server
    // is destroyed.
    QTemporaryDir m_dir;
    QLocalServer m_server;
    QPointer<PeltoAIConnection> m_connection;
};

} // namespace vintrel::testing
