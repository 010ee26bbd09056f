#pragma once

#include "AIContract/LocalModelServerClient.h"
#include "AIContract/LocalModelServerSettings.h"
#include "AIContract/PeltoAIMessage.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>

namespace vintrel {

// Answers the program's requests with the model of a local model server (the
// OpenAI-compatible chat API): a prepare checks that the server offers the chosen model (the
// folder it names is the program's own business), a generation or translation asks the model
// with the program's prompts and reads its answer with the program's parsers, and a cancel
// closes the request of that capture so the server stops working on it. The picture goes
// with a generation while the model takes pictures; a model that refuses one is asked again
// with the recognised text alone, and from then on without pictures.
// Nothing is sent to a server on this computer that another user holds the port of; such a
// request is answered with why. Every request but a cancel is answered exactly once. Lives on
// the service's main thread.
class PeltoAIRequestHandler : public QObject {
    Q_OBJECT
public:
    struct Setup {
        // Read at every request, so a change of the user's settings takes effect at once.
        std::function<LocalModelServerSettings()> settings = {};
        double listSeconds = 10;
        // Below the program's own wait for a reply, so the user learns why.
        double generationSeconds = 100;
        // Whom a server on this computer belongs to; each null member is asked of this
        // computer's sockets (Platform/LoopbackListener.h).
        LocalModelServerClient::OwnerCheck ownerCheck = {};
    };
    using Reply = std::function<void(const PeltoAIServiceReply &)>;

    explicit PeltoAIRequestHandler(Setup setup, QObject *parent = nullptr);

    // Handles one request for the peer `context`: when the context is destroyed, its
    // requests still at the server are closed and nothing more is answered.
    void handle(const PeltoAIServiceRequest &request, QObject *context, Reply reply);

    // Tokens a title and summary may take.
    static constexpr int namingTokens = 512;

private:
    struct Chat {
        std::uint64_t requestID;
        QString captureID; // empty for a translation
        LocalModelServerClient::ChatRequest request;
        QUrl base;
        QObject *context;
        std::function<void(Result<QString, LocalModelServerError>)> done;
    };

    void prepare(const PeltoAIServiceRequest &request, QObject *context, Reply reply);
    void generate(const PeltoAIServiceRequest &request, QObject *context, Reply reply);
    void translate(const PeltoAIServiceRequest &request, QObject *context, Reply reply);
    void cancel(const QString &captureID);
    // Asks the chosen model with `chat` and answers with what `read` makes of its output.
    void ask(std::uint64_t id, const QString &captureID, LocalModelServerClient::ChatRequest chat,
             QObject *context, Reply reply, std::function<QByteArray(const QString &)> read);
    void send(Chat chat);
    void peerGone(QObject *context);
    // The settings' base address, or nothing after answering `reply` with why not.
    std::optional<QUrl> baseUrl(const LocalModelServerSettings &settings,
                                const PeltoAIServiceReply &failure, const Reply &reply);

    const Setup m_setup;
    LocalModelServerClient *m_server;
    // The generation under way for each capture, to close on a cancel.
    std::map<QString, LocalModelServerClient::CallID> m_generations;
    // The peer of each call at the server.
    std::map<LocalModelServerClient::CallID, QObject *> m_peerOfCall;
    QSet<QObject *> m_watchedPeers;
    QSet<QString> m_textOnlyModels;
};

} // namespace vintrel
