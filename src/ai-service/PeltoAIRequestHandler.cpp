/*
 * Turns each peer request into at most one call at the model server, plus the guarded reply.
 * handle wraps the reply and dispatches by method. generate and translate build a chat and pass it
 * to ask, which sets the model and base address, and then to send, which starts the call. Each
 * call's ID is mapped to its peer in m_peerOfCall, and for a capture also from the capture ID in
 * m_generations, so that peerGone and cancel can abort it. The call's callback removes these
 * entries. A chat refused over its picture is sent once more without the picture.
 */
#include "ai-service/PeltoAIRequestHandler.h"

#include "AIContract/PeltoAIMetadataParser.h"
#include "AIContract/PeltoAIPrompt.h"
#include "AIContract/PeltoAIRecords.h"
#include "AIContract/PeltoAITranslateParser.h"
#include "AIContract/PeltoAITranslatePrompt.h"

#include "Platform/LoopbackListener.h"

#include <QPointer>

namespace vintrel {

namespace {

PeltoAIServiceReply failedReply(std::uint64_t id, const QString &text)
{
    // Marked as not succeeded, with no result and `text` as the error.
    return {id, false, std::nullopt, text};
}

// Statuses with which servers refuse a picture that the model cannot take.
bool mayRefusePicture(const LocalModelServerError &error)
{
    // Only HTTP statuses count, so a connection failure or timeout never starts the text-only
    // retry.
    if (error.kind != LocalModelServerError::Kind::httpStatus)
        return false;
    const int status = error.status;
    return status == 400 || status == 415 || status == 422 || status == 500 || status == 501;
}

} // namespace

// m_setup is declared before m_server and so is set first, which lets the client be built from
// m_setup.ownerCheck.
PeltoAIRequestHandler::PeltoAIRequestHandler(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)),
      m_server(new LocalModelServerClient(
          loopbackListener::withSocketChecks<LocalModelServerClient::Route,
                                             LocalModelServerClient::Connection>(
              m_setup.ownerCheck),
          this))
{
}

void PeltoAIRequestHandler::handle(const PeltoAIServiceRequest &request, QObject *context,
                                   Reply reply)
{
    // A peer that has gone hears nothing.
    Reply guarded = [guard = QPointer<QObject>(context),
                     reply = std::move(reply)](const PeltoAIServiceReply &answer) {
        // The QPointer turns null once the context is destroyed, so a reply for a call that ends
        // later is dropped.
        if (guard)
            reply(answer);
    };
    // Each peer is connected to destroyed only once; m_watchedPeers stops a second request from
    // connecting again, and peerGone removes the peer from it.
    if (context && !m_watchedPeers.contains(context)) {
        m_watchedPeers.insert(context);
        connect(context, &QObject::destroyed, this, [this, context] { peerGone(context); });
    }
    switch (request.method) {
    case PeltoAIMethod::prepare:
        prepare(request, context, std::move(guarded));
        return;
    case PeltoAIMethod::generate:
        generate(request, context, std::move(guarded));
        return;
    case PeltoAIMethod::translate:
        translate(request, context, std::move(guarded));
        return;
    // A cancel gets no reply; its argument is the capture ID.
    case PeltoAIMethod::cancel:
        cancel(request.argument);
        return;
    }
}

std::optional<QUrl> PeltoAIRequestHandler::baseUrl(const LocalModelServerSettings &settings,
                                                   const PeltoAIServiceReply &failure,
                                                   const Reply &reply)
{
    auto url = settings.endpointUrl();
    if (url)
        return *url;
    // The prepared failure gets the endpoint's error, so callers only need to return.
    PeltoAIServiceReply answer = failure;
    answer.error = url.error();
    reply(answer);
    return std::nullopt;
}

void PeltoAIRequestHandler::prepare(const PeltoAIServiceRequest &request, QObject *context,
                                    Reply reply)
{
    // Settings are read once and captured by value, so the callback checks the model that was
    // asked about even if the user changes it meanwhile.
    const LocalModelServerSettings settings = m_setup.settings();
    const auto base = baseUrl(settings, failedReply(request.id, {}), reply);
    if (!base)
        return;
    const std::uint64_t id = request.id;
    // The call ID is known only after listModels returns, so the callback reads it from a shared
    // cell that is set right after.
    const auto callID = std::make_shared<LocalModelServerClient::CallID>(0);
    *callID = m_server->listModels(
        *base, m_setup.listSeconds,
        [this, callID, id, settings, address = base->toString(),
         reply](Result<QStringList, LocalModelServerError> models) {
            m_peerOfCall.erase(*callID);
            if (!models) {
                reply(failedReply(id, models.error().message()));
                return;
            }
            if (!LocalModelServerClient::offers(*models, settings.model)) {
                // A server on another computer is not called the local one.
                reply(failedReply(
                    id, (settings.remoteHost()
                             ? tr("The model server at %1 does not offer the model “%2”. Add the "
                                  "model to the server, or choose one it offers in Settings.")
                             : tr("The local model server at %1 does not offer the model “%2”. "
                                  "Add the model to the server, or choose one it offers in "
                                  "Settings."))
                            .arg(address, settings.model)));
                return;
            }
            // Success, with neither a result nor an error.
            reply({id, true, std::nullopt, std::nullopt});
        });
    m_peerOfCall[*callID] = context;
}

void PeltoAIRequestHandler::generate(const PeltoAIServiceRequest &request, QObject *context,
                                     Reply reply)
{
    const auto record = PeltoAIGenerateRequest::fromJson(request.argument.toUtf8());
    if (!record) {
        reply(failedReply(request.id, tr("The capture's request could not be read.")));
        return;
    }
    // The model is left empty here; ask fills it in from the settings it reads.
    LocalModelServerClient::ChatRequest chat{
        {},
        PeltoAIPrompt::system(),
        PeltoAIPrompt::userPrompt(record->ocrText, record->sourceContext),
        record->jpegData,
        namingTokens};
    // An empty picture is dropped, so the chat is text only and send's picture retry can never
    // fire for it.
    if (record->jpegData.isEmpty())
        chat.jpeg.reset();
    ask(request.id, record->captureID, std::move(chat), context, std::move(reply),
        [captureID = record->captureID](const QString &output) {
            return PeltoAIMetadataParser::parse(output, captureID).toJson();
        });
}

void PeltoAIRequestHandler::translate(const PeltoAIServiceRequest &request, QObject *context,
                                      Reply reply)
{
    const auto record = PeltoAITranslateRequest::fromJson(request.argument.toUtf8());
    if (!record) {
        reply(failedReply(request.id, tr("The translation request could not be read.")));
        return;
    }
    LocalModelServerClient::ChatRequest chat{
        {},
        PeltoAITranslatePrompt::system(),
        PeltoAITranslatePrompt::userPrompt(record->text, record->sourceLanguage,
                                           record->targetLanguageName),
        std::nullopt,
        PeltoAITranslatePrompt::maxTokens(record->text)};
    // The empty capture ID keeps a translation out of m_generations, so a cancel cannot reach it;
    // the parser gets the record's requestID instead.
    ask(request.id, {}, std::move(chat), context, std::move(reply),
        [requestID = record->requestID](const QString &output) {
            return PeltoAITranslateParser::parse(output, requestID).toJson();
        });
}

void PeltoAIRequestHandler::ask(std::uint64_t id, const QString &captureID,
                                LocalModelServerClient::ChatRequest chat, QObject *context,
                                Reply reply, std::function<QByteArray(const QString &)> read)
{
    const LocalModelServerSettings settings = m_setup.settings();
    const auto base = baseUrl(settings, failedReply(id, {}), reply);
    if (!base)
        return;
    // The model named in the settings read now replaces whatever the request held.
    chat.model = settings.model;
    send({id, captureID, std::move(chat), *base, context,
          [id, reply, read](Result<QString, LocalModelServerError> output) {
              if (!output) {
                  reply(failedReply(id, output.error().message()));
                  return;
              }
              // The parser's JSON bytes go back as text decoded from UTF-8.
              reply({id, true, QString::fromUtf8(read(*output)), std::nullopt});
          }});
}

void PeltoAIRequestHandler::send(Chat chat)
{
    // A model already seen refusing pictures is asked with text at once, skipping a try that would
    // fail.
    if (chat.request.jpeg && m_textOnlyModels.contains(chat.request.model))
        chat.request.jpeg.reset();
    // Held in a shared pointer so the callback can still copy it for a retry after send has
    // returned.
    const auto shared = std::make_shared<Chat>(std::move(chat));
    const auto callID = std::make_shared<LocalModelServerClient::CallID>(0);
    *callID =
        m_server->chat(shared->base, shared->request, m_setup.generationSeconds,
                       [this, shared, callID](Result<QString, LocalModelServerError> out) {
                           m_peerOfCall.erase(*callID);
                           // The entry is erased only while it still names this call; a newer
                           // generation for the same capture keeps its own entry.
                           const auto found = m_generations.find(shared->captureID);
                           if (found != m_generations.end() && found->second == *callID)
                               m_generations.erase(found);
                           // For example, a 415 for a chat with a picture puts the model in
                           // m_textOnlyModels and sends a copy without the picture. The copy's new
                           // call ID is recorded in both maps, and done runs only once, for that
                           // second answer.
                           if (!out && shared->request.jpeg && mayRefusePicture(out.error())) {
                               // The model takes no pictures: ask again with the text, and
                               // remember.
                               m_textOnlyModels.insert(shared->request.model);
                               Chat again = *shared;
                               again.request.jpeg.reset();
                               send(std::move(again));
                               return;
                           }
                           shared->done(std::move(out));
                       });
    m_peerOfCall[*callID] = shared->context;
    if (!shared->captureID.isEmpty())
        m_generations[shared->captureID] = *callID;
}

void PeltoAIRequestHandler::cancel(const QString &captureID)
{
    const auto found = m_generations.find(captureID);
    if (found == m_generations.end())
        return; // ended already, or never seen
    // The entry is erased before the abort, so if the callback runs afterwards it finds nothing to
    // remove.
    const auto call = found->second;
    m_generations.erase(found);
    m_server->abort(call);
}

void PeltoAIRequestHandler::peerGone(QObject *context)
{
    // Forgetting the peer lets a later object at the same address be watched afresh.
    m_watchedPeers.remove(context);
    // Call IDs are gathered first and aborted afterwards, so the loop never walks m_peerOfCall
    // while an abort's callback may erase from it.
    std::vector<LocalModelServerClient::CallID> calls;
    for (const auto &[call, peer] : m_peerOfCall) {
        if (peer == context)
            calls.push_back(call);
    }
    for (const auto call : calls)
        m_server->abort(call);
}

} // namespace vintrel
