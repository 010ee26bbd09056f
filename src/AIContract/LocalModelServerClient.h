#pragma once

#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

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
// completion at a time per call, never streamed. Every call ends exactly once, with its
// result or an error. A reply is read as it arrives through a bounded buffer and refused once
// it passes maxReplyBytes, so no reply, however long, fills the memory; of an error reply only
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

    // Asked before anything is sent to the server at `base`: the name of another user who
    // holds its port, nothing when it may be sent to, or an error text when who holds it cannot
    // be told. Nothing is sent in either of the first and last cases.
    using OwnerCheck = std::function<Result<std::optional<QString>, QString>(const QUrl &base)>;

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
        QPointer<QNetworkReply> reply;
        std::function<void(Result<QByteArray, LocalModelServerError>)> done;
        ScopedTask deadline;
        QString address;
        QByteArray body; // what has arrived so far
    };

    // The refusal of a server that `m_ownerCheck` does not trust.
    std::optional<LocalModelServerError> untrustedServer(const QUrl &base) const;
    // A call that ends with `error` without sending anything.
    CallID refuse(LocalModelServerError error, std::function<void(LocalModelServerError)> fail);
    CallID start(QNetworkReply *reply, const QUrl &url, double timeoutSeconds,
                 std::function<void(Result<QByteArray, LocalModelServerError>)> done);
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
