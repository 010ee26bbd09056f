#pragma once

#include "AIContract/PeltoAIMessage.h"
#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"
#include "ai-service/PeltoAIRequestHandler.h"

#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;

namespace vintrel {

class PeltoAIConnection;

// The AI annotation service: serves the program's requests on the local socket with the model
// of a local model server (PeltoAIRequestHandler). Only peers of this user are served.
// Lives on the main thread of the service process.
class PeltoAIService : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString socketPath; // empty: peltoAIEndpoint::socketPath()
        double idleSeconds = 60;
        // Empty settings: the user's preferences, read at every request.
        PeltoAIRequestHandler::Setup requests = {};
    };

    explicit PeltoAIService(Setup setup, QObject *parent = nullptr);
    ~PeltoAIService() override;

    // Starts serving. Fails, with a message, when another service already answers on the
    // socket or the socket cannot be made. A socket file that nothing answers on is replaced.
    Result<Done, QString> listen();
    int clientCount() const { return m_clients; }

signals:
    // No client has been connected for the idle time; the process should end.
    void idle();

private:
    void accept();
    void handle(PeltoAIConnection *connection, const QByteArray &message);
    void clientGone();
    void armIdleTimer();

    const Setup m_setup;
    PeltoAIRequestHandler *m_requests;
    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    int m_lockDescriptor = -1;
    int m_clients = 0;
    ScopedTask m_idleTimer;
};

} // namespace vintrel
