#pragma once

#include "AIContract/PeltoAIMessage.h"
#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"

#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;

namespace vintrel {

class PeltoAIConnection;

// The AI annotation service: serves the program's requests on the local socket. No runtime for
// the on-device model exists on Linux, so every prepare, generation and translation is
// answered with the same error and cancels change nothing. Only peers of this user are served.
// Lives on the main thread of the service process.
class PeltoAIService : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString socketPath; // empty: peltoAIEndpoint::socketPath()
        double idleSeconds = 60;
    };

    explicit PeltoAIService(Setup setup, QObject *parent = nullptr);
    ~PeltoAIService() override;

    // Starts serving. Fails, with a message, when another service already answers on the
    // socket or the socket cannot be made. A socket file that nothing answers on is replaced.
    Result<Done, QString> listen();
    int clientCount() const { return m_clients; }

    // The reply to one request; nothing for a cancel.
    static std::optional<PeltoAIServiceReply> answer(const PeltoAIServiceRequest &request);
    static QString unavailableText();

signals:
    // No client has been connected for the idle time; the process should end.
    void idle();

private:
    void accept();
    void handle(PeltoAIConnection *connection, const QByteArray &message);
    void clientGone();
    void armIdleTimer();

    const Setup m_setup;
    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    int m_lockDescriptor = -1;
    int m_clients = 0;
    ScopedTask m_idleTimer;
};

} // namespace vintrel
