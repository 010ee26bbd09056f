#pragma once

#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QHostInfo;
class QNetworkAccessManager;
class QNetworkReply;

namespace vintrel {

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
// completion at a time per call, never streamed. With an owner check, the server's host name
// is looked up once per call and the request goes to the address that the check chose, under
// the host's own name (Host header, TLS name). Every call ends exactly once, with its result or
// an error. A reply is read as it arrives through a bounded buffer and refused once it passes
// maxReplyBytes, so no reply, however long, fills the memory; of an error reply only
// the start that can hold the server's explanation is read. Timeouts run on
// Scheduler::shared(). Lives on the thread that created it.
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
    // Asked before anything is sent, with the addresses the server's host gave (a literal
    // address alone) and its port: the route, or an error text when who would take the
    // request cannot be told, in which case nothing is sent either.
    using OwnerCheck =
        std::function<Result<Route, QString>(const QList<QHostAddress> &addresses, quint16 port)>;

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
        QNetworkRequest request;
        std::optional<QByteArray> upload; // the body of a POST; nothing for a GET
        std::optional<int> lookup;        // the host lookup under way
        QPointer<QNetworkReply> reply;
        std::function<void(Result<QByteArray, LocalModelServerError>)> done;
        ScopedTask deadline;
        QString server;  // the server's address as the user gave it
        QString address; // the address of the request
        QByteArray body; // what has arrived so far
    };

    // Starts a call of `request`: its host is looked up and checked first when there is an
    // owner check. The call ends from the event loop at the earliest, so the caller has its id
    // first.
    CallID start(const QUrl &base, const QNetworkRequest &request, std::optional<QByteArray> upload,
                 double timeoutSeconds,
                 std::function<void(Result<QByteArray, LocalModelServerError>)> done);
    void hostLookedUp(CallID id, const QHostInfo &info);
    // Asks the owner check about `addresses`, and sends the request on the route it gives.
    void route(CallID id, const QList<QHostAddress> &addresses);
    // Sends the call's request, to `address` when given.
    void send(CallID id, const std::optional<QHostAddress> &address);
    void finish(CallID id, Result<QByteArray, LocalModelServerError> result);
    void replyFinished(CallID id);
    // Takes what has arrived into the call's body; ends the call once the reply is too large,
    // or once an error reply has given as much as its explanation needs.
    void readArrived(CallID id);
    void answer(CallID id);

    const OwnerCheck m_ownerCheck;
    QNetworkAccessManager *m_network;
    std::map<CallID, Call> m_calls;
    CallID m_nextID = 1;
};

} // namespace vintrel
