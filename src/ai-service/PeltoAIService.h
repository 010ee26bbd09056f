#pragma once

#include "AIContract/PeltoAIMessage.h"
#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"
#include "ai-service/PeltoAIRequestHandler.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>

class QLocalServer;

namespace vintrel {

class PeltoAIConnection;

// The AI annotation service: serves the program's requests on the local socket with the model
// of a local model server (PeltoAIRequestHandler). Only peers of this user are served.
//
// A client has work while it waits for replies it asked for (for at most `replySeconds` after
// its last request), has replies unsent or has sent part of a request. A client without work
// for `clientSeconds` is dropped; it connects again when it has something to ask. At most
// `unsentLimitBytes` of replies wait for one client to read, and at most `requestsAtOnce` of its
// requests are being answered: beyond either, its further requests wait unread. Lives on the
// main thread of the service process.
class PeltoAIService : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString socketPath; // empty: peltoAIEndpoint::socketPath()
        double idleSeconds = 60;
        // Empty settings: the user's preferences, read at every request.
        PeltoAIRequestHandler::Setup requests = {};
        double clientSeconds = 60;
        double replySeconds = 120; // the program's own wait for a reply
        qint64 unsentLimitBytes = 1024 * 1024;
        // Requests of one client answered at once; further ones wait unread until one is.
        int requestsAtOnce = 8;
    };

    explicit PeltoAIService(Setup setup, QObject *parent = nullptr);
    ~PeltoAIService() override;

    // Starts serving. Fails, with a message, when another service already answers on the
    // socket or the socket cannot be made. A socket file that nothing answers on is replaced.
    Result<Done, QString> listen();
    int clientCount() const { return m_clients; }

signals:
    // No client has had work for the idle time; the process should end.
    void idle();

private:
    void accept();
    void handle(PeltoAIConnection *connection, const QByteArray &message);
    void clientGone(PeltoAIConnection *connection);
    // (Re)starts the idle time: it ends the service unless a client has work by then.
    void armIdleTimer();
    bool hasWork(const PeltoAIConnection *connection) const;
    // Drops `connection` once it has had no work for the client time.
    void watchQuiet(PeltoAIConnection *connection);

    const Setup m_setup;
    PeltoAIRequestHandler *m_requests;
    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    int m_lockDescriptor = -1;
    int m_clients = 0;
    ScopedTask m_idleTimer;
    std::map<const PeltoAIConnection *, ScopedTask> m_quietTimers;
    std::map<const PeltoAIConnection *, double> m_lastRequest; // Scheduler time
    std::map<const PeltoAIConnection *, int> m_answering;      // requests without their reply yet
};

} // namespace vintrel
