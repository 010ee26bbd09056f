#pragma once

#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QAbstractSocket;
class QHostInfo;

namespace vintrel {

class LocalModelServerExchange;

// A failed exchange with the local model server. The message names the cause for people.
struct LocalModelServerError {
    enum class Kind {
        unreachable, // nothing answers at the address
        timedOut,    // no whole reply within the time allowed
        httpStatus,  // the server answered with an error status
        malformed,   // the reply is not what the API promises, or too large
        cancelled,   // abort() ended the call
        untrusted,   // another user holds the server's port, or who does is unknown: nothing sent
    };
    Kind kind;
    QString text;
    int status = 0; // the HTTP status of an httpStatus error

    const QString &message() const { return text; }
    friend bool operator==(const LocalModelServerError &a, const LocalModelServerError &b)
    {
        return a.kind == b.kind;
    }
};

// Speaks the OpenAI-compatible API of a local model server: the list of models and one chat
// completion at a time per call, never streamed, each over a connection of its own
// (LocalModelServerExchange). With an owner check, the server's host name is looked up once per
// call, the connection goes to the address that the check chose, and the request, under the
// host's own name (Host header, TLS name), goes over it only once the check has judged that very
// connection. Every call ends exactly once, with its result or an error. A reply is read as it
// arrives through a bounded buffer and refused once it passes maxReplyBytes, so no reply,
// however long, fills the memory; of an error reply only the start that can hold the server's
// explanation is read. Timeouts run on Scheduler::shared(). Lives on the thread that created
// it.
class LocalModelServerClient : public QObject {
    Q_OBJECT
public:
    struct ChatRequest {
        QString model;
        QString system;
        QString user;
        // A JPEG picture sent with the user's text; nothing sends the text alone.
        std::optional<QByteArray> jpeg;
        std::optional<int> maxTokens;
    };
    template <typename T> using Handler = std::function<void(Result<T, LocalModelServerError>)>;
    using CallID = std::uint64_t;

    static constexpr qint64 maxReplyBytes = 8 * 1024 * 1024;

    // Where a request goes once the server's addresses have been checked.
    struct Route {
        QHostAddress address; // one of the addresses checked, and the one the request goes to
        std::optional<QString> foreignOwner; // another user who would take it: nothing is sent
    };
    // The two ends of a connection to the server, as its socket tells once connected.
    struct Connection {
        QHostAddress server;
        quint16 serverPort = 0;
        QHostAddress client;
        quint16 clientPort = 0;
    };
    // Whom the server belongs to. A null member asks nothing at its step.
    struct OwnerCheck {
        // Asked before connecting, with the addresses the server's host gave (a literal address
        // alone) and its port: the route, or an error text when who would take the request
        // cannot be told, in which case nothing is sent either.
        std::function<Result<Route, QString>(const QList<QHostAddress> &addresses, quint16 port)>
            route;
        // Asked once connected and before anything is sent: another user who holds the
        // server's end of `connection`, or nothing; or an error text when who holds it cannot
        // be told. Unless it gives nothing, the connection is closed unsent.
        std::function<Result<std::optional<QString>, QString>(const Connection &connection)>
            connection;
    };

    // Sends without asking whom the server belongs to.
    explicit LocalModelServerClient(QObject *parent = nullptr);
    LocalModelServerClient(OwnerCheck ownerCheck, QObject *parent = nullptr);
    ~LocalModelServerClient() override;

    // GET <base>/models: the ids of the models the server offers.
    CallID listModels(const QUrl &base, double timeoutSeconds, Handler<QStringList> done);
    // POST <base>/chat/completions: the text of the first choice's message.
    CallID chat(const QUrl &base, const ChatRequest &request, double timeoutSeconds,
                Handler<QString> done);
    // Ends that call with `cancelled`, closing its connection so the server stops working on
    // it. A call that has ended already is left alone.
    void abort(CallID id);

    // Whether `model` is among `offered`; a model named without a tag also matches its
    // ":latest" form, as Ollama lists it.
    static bool offers(const QStringList &offered, const QString &model);
    // The JSON body of a chat request.
    static QByteArray chatBody(const ChatRequest &request);

private:
    struct Call {
        QByteArray method;
        QUrl url;
        std::optional<QByteArray> upload; // the body of a POST; nothing for a GET
        std::optional<int> lookup;        // the host lookup under way
        QPointer<LocalModelServerExchange> exchange;
        std::function<void(Result<QByteArray, LocalModelServerError>)> done;
        ScopedTask deadline;
        QString server;                    // the server's address as the user gave it
        QString address;                   // the address of the request
        std::optional<QString> remoteHost; // the server's host when it is not on this computer
    };

    // Starts a call of `method` at `url`: its host is looked up and checked first when there
    // is an owner check. The call ends from the event loop at the earliest, so the caller has
    // its id first.
    CallID start(const QUrl &base, QByteArray method, const QUrl &url,
                 std::optional<QByteArray> upload, double timeoutSeconds,
                 std::function<void(Result<QByteArray, LocalModelServerError>)> done);
    void hostLookedUp(CallID id, const QHostInfo &info);
    // Asks the owner check about `addresses`, and sends the request on the route it gives.
    void route(CallID id, const QList<QHostAddress> &addresses);
    // Connects for the call's request, to `address` when given.
    void send(CallID id, const std::optional<QHostAddress> &address);
    // Whether the call's request may go over `socket`; ends the call when not.
    bool judgeConnection(CallID id, const QAbstractSocket &socket);
    void finish(CallID id, Result<QByteArray, LocalModelServerError> result);
    // The end of the call's exchange: the body of a success, or the error it stands for.
    void answer(CallID id, int status, const QByteArray &body);

    const OwnerCheck m_ownerCheck;
    std::map<CallID, Call> m_calls;
    CallID m_nextID = 1;
};

} // namespace vintrel
