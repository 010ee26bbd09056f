#pragma once

#include "AIContract/PeltoAIMessage.h"
#include "AIContract/PeltoAIRecords.h"
#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"
#include "Intelligence/PeltoAIError.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

class PeltoAIConnection;

// The program's one client of the AI annotation service. It connects on the first call,
// starting the service executable by its path when nothing answers, and keeps the connection
// until it fails. Only a service of this user is spoken to.
//
// Every call ends exactly once: with the reply, or with an `unreachable` error when the
// service cannot be reached within the connect time, the connection fails or the service
// ends, or no reply comes within the reply time (which also drops the connection). A
// completion runs on its context's thread and is dropped when the context is gone. Lives on
// the GUI thread; call it from there.
class PeltoAIAnnotationClient : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString socketPath;  // empty: peltoAIEndpoint::socketPath()
        QString servicePath; // empty: the service executable beside this program
        double connectSeconds = 5;
        double replySeconds = 120;
    };
    template <typename T> using Handler = std::function<void(Result<T, PeltoAIError>)>;

    PeltoAIAnnotationClient(); // the shared collaborators
    explicit PeltoAIAnnotationClient(Setup setup, QObject *parent = nullptr);
    ~PeltoAIAnnotationClient() override;

    // Makes the model in `directory` ready, unless that folder was already prepared on the
    // current connection. A refusal is `prepareFailed`, with the service's text when it
    // gave one.
    void prepare(const QString &directory, QObject *context, Handler<Done> done);
    void generate(const PeltoAIGenerateRequest &request, QObject *context,
                  Handler<PeltoAIGenerateResponse> done);
    void translate(const PeltoAITranslateRequest &request, QObject *context,
                   Handler<PeltoAITranslateResponse> done);
    // Asks the service to stop that capture's generation; returns at once, connecting when
    // needed. Never fails: a service out of reach simply hears nothing.
    void cancel(const QUuid &captureID);

    // The folder prepared on the current connection, if any.
    const std::optional<QString> &preparedDirectory() const { return m_preparedDirectory; }

    static PeltoAIAnnotationClient &shared();
    static void setSharedForTesting(std::shared_ptr<PeltoAIAnnotationClient> client);

private:
    using ReplyHandler = std::function<void(Result<PeltoAIServiceReply, PeltoAIError>)>;
    struct Pending {
        ReplyHandler handler;
        ScopedTask deadline;
    };
    enum class State { disconnected, connecting, connected };

    // Sends one request, connecting first when needed; `handler` gets its reply.
    void send(PeltoAIMethod method, const QString &argument, ReplyHandler handler);
    void connectNow();
    void attemptConnection();
    void connectionEstablished();
    void connectionClosed(const QString &reason);
    void receive(const QByteArray &message);
    bool startService();
    // Ends every pending call with `unreachable`, forgets the connection and what was
    // prepared on it, and logs `reason`.
    void fail(const QString &reason);
    void replyTimedOut(std::uint64_t id);
    QString socketPath();

    const Setup m_setup;
    State m_state = State::disconnected;
    QPointer<PeltoAIConnection> m_connection;
    std::vector<QByteArray> m_outbox; // messages waiting for the connection
    std::map<std::uint64_t, Pending> m_pending;
    std::uint64_t m_nextID = 1;
    std::optional<QString> m_preparedDirectory;
    bool m_serviceStarted = false;
    ScopedTask m_connectDeadline;
    ScopedTask m_retry;
};

} // namespace vintrel
