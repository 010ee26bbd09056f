/*
 * Sends requests to a chat-completions style model server and hands each call's result to its
 * handler. listModels and chat build a request and a reader of the reply's JSON; start records a
 * Call under a new id with a deadline. With a route check, the host is resolved once, route asks
 * the check which address to use and who holds it, and only then send opens a
 * LocalModelServerExchange, whose socket judgeConnection can check again. Deadline, failed lookup,
 * check, abort and reply all end in finish, which removes the call before running its handler.
 */
#include "AIContract/LocalModelServerClient.h"

#include "AIContract/LocalModelServerExchange.h"
#include "AIContract/LocalModelServerSettings.h"
#include "Foundation/Json.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QHostInfo>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vintrel {

namespace {

QString clientText(const char *text)
{
    // Texts are translated under the context "LocalModelServerClient".
    return QCoreApplication::translate("LocalModelServerClient", text);
}

// How much of a server's own error text is passed on.
constexpr qsizetype kServerMessageChars = 300;
// How much of an error reply is read: far more than any explanation the server gives.
constexpr qint64 kErrorBodyBytes = 64 * 1024;

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

QUrl endpointPath(const QUrl &base, const QString &path)
{
    QUrl url = base;
    url.setPath(base.path() + path);
    return url;
}

// The address as people read it, without query or fragment.
QString serverAddressText(const QUrl &url)
{
    // User info is removed as well, so no credentials from the URL appear in messages.
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

// The server's own explanation of an error status, when its body carries one in either of
// the usual shapes: {"error":{"message":…}} or {"error":…}.
QString serverErrorExplanation(const QByteArray &body)
{
    // Anything but a JSON object with an "error" member gives an empty text, and the caller then
    // reports the status alone.
    const auto parsed = json::parse(body);
    if (!parsed || !parsed->is_object())
        return {};
    const auto error = parsed->find("error");
    if (error == parsed->end())
        return {};
    QString text;
    if (error->is_string())
        text = json::toQString(error->get<std::string>());
    else if (error->is_object() && error->contains("message") && (*error)["message"].is_string())
        text = json::toQString((*error)["message"].get<std::string>());
    // Runs of whitespace, newlines included, become single spaces; a longer text is cut to 299
    // characters plus an ellipsis, 300 in all.
    text = text.simplified();
    if (text.size() > kServerMessageChars)
        text = text.left(kServerMessageChars - 1) + u'…';
    return text;
}

// Each text names a server on another computer by its host, so that nobody takes it for one
// on this computer.
LocalModelServerError malformedServerReply(const std::optional<QString> &remoteHost)
{
    return {LocalModelServerError::Kind::malformed,
            remoteHost ? clientText("The model server at %1 sent a reply that could not be read.")
                             .arg(*remoteHost)
                       : clientText("The local model server sent a reply that could not be read.")};
}

// The handler of a reply body that should be a JSON object from which `read` takes the result.
template <typename T>
std::function<void(Result<QByteArray, LocalModelServerError>)>
readingServerObject(LocalModelServerClient::Handler<T> done, const QUrl &base,
                    std::function<std::optional<T>(const json::Json &)> read)
{
    // remoteHost is worked out once, from the base, when the handler is made.
    return [done = std::move(done), read = std::move(read),
            remoteHost = LocalModelServerSettings::remoteHostOf(base)](
               Result<QByteArray, LocalModelServerError> body) {
        // A transport or status error passes through unchanged.
        if (!body) {
            done(body.error());
            return;
        }
        const auto parsed = json::parse(*body);
        std::optional<T> value;
        if (parsed && parsed->is_object())
            value = read(*parsed);
        // A body that is not a JSON object, or from which read takes nothing, is reported as
        // malformed.
        if (!value) {
            done(malformedServerReply(remoteHost));
            return;
        }
        done(std::move(*value));
    };
}

LocalModelServerError unreachableServer(const QString &address,
                                        const std::optional<QString> &remoteHost)
{
    return {LocalModelServerError::Kind::unreachable,
            remoteHost
                ? clientText("No model server on %1 answers at %2.").arg(*remoteHost, address)
                : clientText("No local model server answers at %1.").arg(address)};
}

LocalModelServerError untrustedServer(const QString &address, const QString &owner)
{
    // This and uncheckedServer share the kind untrusted; only the text tells a found foreign owner
    // from an owner that could not be found.
    return {LocalModelServerError::Kind::untrusted,
            clientText("The model server at %1 belongs to another user (%2), so captures are "
                       "not sent to it.")
                .arg(address, owner)};
}

LocalModelServerError uncheckedServer(const QString &address)
{
    return {LocalModelServerError::Kind::untrusted,
            clientText("Who runs the model server at %1 could not be checked, so captures are "
                       "not sent to it.")
                .arg(address)};
}

} // namespace

LocalModelServerClient::LocalModelServerClient(QObject *parent)
    : LocalModelServerClient(OwnerCheck(), parent)
{
}

LocalModelServerClient::LocalModelServerClient(OwnerCheck ownerCheck, QObject *parent)
    : QObject(parent), m_ownerCheck(std::move(ownerCheck))
{
}

LocalModelServerClient::~LocalModelServerClient()
{
    // Handlers are not called during destruction: their owners are going too. The exchanges,
    // children of this client, close their connections as they go.
    for (auto &[id, call] : m_calls) {
        if (call.lookup)
            QHostInfo::abortHostLookup(*call.lookup);
    }
}

bool LocalModelServerClient::offers(const QStringList &offered, const QString &model)
{
    if (offered.contains(model))
        return true;
    // A name without a tag also matches its ":latest" entry: "llava" is offered by "llava:latest",
    // while "llava:7b" is offered only by itself.
    return !model.contains(u':') && offered.contains(model + QStringLiteral(":latest"));
}

QByteArray LocalModelServerClient::chatBody(const ChatRequest &request)
{
    json::Json user;
    // With a picture, the user content is a list of a text part and an image part carrying the
    // JPEG as a base64 data URL; without one, it is the plain text.
    if (request.jpeg) {
        user = json::Json::array();
        user.push_back({{"type", "text"}, {"text", json::toStdString(request.user)}});
        const std::string picture =
            "data:image/jpeg;base64," + request.jpeg->toBase64().toStdString();
        user.push_back({{"type", "image_url"}, {"image_url", {{"url", picture}}}});
    } else {
        user = json::toStdString(request.user);
    }
    json::Json body = {
        {"model", json::toStdString(request.model)},
        {"messages",
         json::Json::array({{{"role", "system"}, {"content", json::toStdString(request.system)}},
                            {{"role", "user"}, {"content", user}}})},
        {"stream", false},
        {"temperature", 0.2},
    };
    // max_tokens is sent only when the request sets it.
    if (request.maxTokens)
        body["max_tokens"] = *request.maxTokens;
    return json::dump(body);
}

LocalModelServerClient::CallID LocalModelServerClient::listModels(const QUrl &base,
                                                                  double timeoutSeconds,
                                                                  Handler<QStringList> done)
{
    return start(
        base, "GET", endpointPath(base, QStringLiteral("/models")), std::nullopt, timeoutSeconds,
        readingServerObject<QStringList>(
            std::move(done), base, [](const json::Json &object) -> std::optional<QStringList> {
                // Without a "data" array the reply is malformed; entries that are not objects or
                // lack a string id are skipped, so an empty list is still a valid result.
                const auto data = json::readArray(object, "data");
                if (!data)
                    return std::nullopt;
                QStringList ids;
                for (const auto &entry : *data) {
                    if (!entry.is_object())
                        continue;
                    if (const auto id = json::readString(entry, "id"))
                        ids.append(*id);
                }
                return ids;
            }));
}

LocalModelServerClient::CallID LocalModelServerClient::chat(const QUrl &base,
                                                            const ChatRequest &chatRequest,
                                                            double timeoutSeconds,
                                                            Handler<QString> done)
{
    return start(base, "POST", endpointPath(base, QStringLiteral("/chat/completions")),
                 chatBody(chatRequest), timeoutSeconds,
                 readingServerObject<QString>(
                     std::move(done), base, [](const json::Json &object) -> std::optional<QString> {
                         // Only the first choice is read; its "message" must be an object with
                         // string "content", or the reply is malformed.
                         const auto choices = json::readArray(object, "choices");
                         if (!choices || choices->empty() || !choices->front().is_object())
                             return std::nullopt;
                         const auto message = json::readObject(choices->front(), "message");
                         if (!message)
                             return std::nullopt;
                         const auto content = json::readString(*message, "content");
                         return content ? std::optional<QString>(*content) : std::nullopt;
                     }));
}

LocalModelServerClient::CallID
LocalModelServerClient::start(const QUrl &base, QByteArray method, const QUrl &url,
                              std::optional<QByteArray> upload, double timeoutSeconds,
                              std::function<void(Result<QByteArray, LocalModelServerError>)> done)
{
    // Ids come from a counter, so each call gets a fresh one.
    const CallID id = m_nextID++;
    Call &call = m_calls[id];
    call.method = std::move(method);
    call.url = url;
    call.upload = std::move(upload);
    call.done = std::move(done);
    call.server = serverAddressText(base);
    call.address = serverAddressText(url);
    call.remoteHost = LocalModelServerSettings::remoteHostOf(base);
    // The time allowed covers the lookup of the host too.
    call.deadline = Scheduler::shared().after(timeoutSeconds, this, [this, id, timeoutSeconds] {
        const auto found = m_calls.find(id);
        if (found == m_calls.end())
            return;
        const auto &remoteHost = found->second.remoteHost;
        finish(id, LocalModelServerError{
                       LocalModelServerError::Kind::timedOut,
                       remoteHost
                           ? clientText("The model server at %1 did not answer within %2 seconds.")
                                 .arg(*remoteHost)
                                 .arg(timeoutSeconds)
                           : clientText("The local model server did not answer within %1 seconds.")
                                 .arg(timeoutSeconds)});
    });
    // Without a route check, the exchange starts at once with no chosen address.
    if (!m_ownerCheck.route) {
        send(id, std::nullopt);
        return id;
    }
    // The name is looked up here, once, so that the address checked is the address used.
    const QString host = url.host();
    const QHostAddress literal(host);
    // A literal address needs no lookup; route is queued, so it runs from the event loop after
    // start has returned the id.
    if (!literal.isNull())
        QMetaObject::invokeMethod(
            this, [this, id, literal] { route(id, {literal}); }, Qt::QueuedConnection);
    else
        call.lookup = QHostInfo::lookupHost(
            host, this, [this, id](const QHostInfo &info) { hostLookedUp(id, info); });
    return id;
}

void LocalModelServerClient::hostLookedUp(CallID id, const QHostInfo &info)
{
    const auto found = m_calls.find(id);
    if (found == m_calls.end())
        return;
    // The lookup has ended, so finish must not abort it again.
    found->second.lookup.reset();
    // A failed lookup, or one with no addresses, is reported as no server answering.
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        finish(id, unreachableServer(found->second.address, found->second.remoteHost));
        return;
    }
    route(id, info.addresses());
}

void LocalModelServerClient::route(CallID id, const QList<QHostAddress> &addresses)
{
    const auto found = m_calls.find(id);
    if (found == m_calls.end())
        return;
    const QUrl &url = found->second.url;
    const QString &address = found->second.server;
    const auto chosen =
        m_ownerCheck.route(addresses, quint16(url.port(url.scheme() == u"https" ? 443 : 80)));
    // No answer from the check means the owner is unknown; either that or a foreign owner ends the
    // call before anything is sent.
    if (!chosen) {
        finish(id, uncheckedServer(address));
        return;
    }
    if (chosen->foreignOwner) {
        finish(id, untrustedServer(address, *chosen->foreignOwner));
        return;
    }
    send(id, chosen->address);
}

void LocalModelServerClient::send(CallID id, const std::optional<QHostAddress> &address)
{
    // Callers reach this only for a call that is still recorded, so at() finds it.
    Call &call = m_calls.at(id);
    // One byte past the cap tells a reply that is too large.
    const auto bodyLimit = [](int status) {
        // A success reply is read to one byte past maxReplyBytes so answer can tell an oversized
        // body; an error reply keeps at most kErrorBodyBytes, enough for the server's explanation.
        return isSuccessStatus(status) ? maxReplyBytes + 1 : kErrorBodyBytes;
    };
    LocalModelServerExchange::Check check;
    // The live socket is judged only when a connection check is configured; otherwise the exchange
    // gets an empty check.
    if (m_ownerCheck.connection)
        check = [this, id](const QAbstractSocket &socket) { return judgeConnection(id, socket); };
    call.exchange = new LocalModelServerExchange(
        {call.method, call.url, call.upload}, bodyLimit, std::move(check),
        [this,
         id](Result<LocalModelServerExchange::Reply, LocalModelServerExchange::Failure> result) {
            const auto found = m_calls.find(id);
            if (found == m_calls.end())
                return;
            // A reply with any status goes to answer; a malformed reply and every other failure
            // become errors naming the remote host when there is one.
            if (result)
                answer(id, result->status, result->body);
            else if (result.error() == LocalModelServerExchange::Failure::malformed)
                finish(id, malformedServerReply(found->second.remoteHost));
            else
                finish(id, unreachableServer(found->second.address, found->second.remoteHost));
        },
        this);
    // address is empty when no route check chose one.
    call.exchange->start(address);
}

bool LocalModelServerClient::judgeConnection(CallID id, const QAbstractSocket &socket)
{
    const auto found = m_calls.find(id);
    if (found == m_calls.end())
        return false;
    // An empty holder means the owner is unknown, an empty inner value means no foreign owner, and
    // a name means another user holds the server.
    const auto holder = m_ownerCheck.connection(
        {socket.peerAddress(), socket.peerPort(), socket.localAddress(), socket.localPort()});
    // Only a checked connection with no foreign owner lets the exchange go on.
    if (holder && !*holder)
        return true;
    const QString &address = found->second.server;
    finish(id, holder ? untrustedServer(address, **holder) : uncheckedServer(address));
    // The call is already finished here; false tells the exchange to stop.
    return false;
}

void LocalModelServerClient::abort(CallID id)
{
    // An unknown or already finished id does nothing.
    if (m_calls.count(id))
        finish(id, LocalModelServerError{LocalModelServerError::Kind::cancelled,
                                         clientText("The request was cancelled.")});
}

void LocalModelServerClient::answer(CallID id, int status, const QByteArray &body)
{
    // Copied out, since finish erases the call.
    const std::optional<QString> remoteHost = m_calls.at(id).remoteHost;
    if (!isSuccessStatus(status)) {
        const QString explanation = serverErrorExplanation(body);
        QString text;
        if (remoteHost)
            text = explanation.isEmpty()
                       ? clientText("The model server at %1 answered with the error %2.")
                             .arg(*remoteHost)
                             .arg(status)
                       : clientText("The model server at %1 answered with the error %2: %3")
                             .arg(*remoteHost, QString::number(status), explanation);
        else
            text =
                explanation.isEmpty()
                    ? clientText("The local model server answered with the error %1.").arg(status)
                    : clientText("The local model server answered with the error %1: %2")
                          .arg(status)
                          .arg(explanation);
        // The status rides along in the error, beside the text.
        finish(id, LocalModelServerError{LocalModelServerError::Kind::httpStatus, text, status});
        return;
    }
    // Possible only because send lets a success body grow to maxReplyBytes + 1.
    if (body.size() > maxReplyBytes) {
        finish(id, malformedServerReply(remoteHost));
        return;
    }
    finish(id, body);
}

void LocalModelServerClient::finish(CallID id, Result<QByteArray, LocalModelServerError> result)
{
    const auto found = m_calls.find(id);
    if (found == m_calls.end())
        return;
    // Moved out and erased first, so a later finish for the same id, from deadline, exchange or
    // abort, finds nothing, and done may start new calls on this client.
    Call call = std::move(found->second);
    m_calls.erase(found);
    // Cancelled so the deadline cannot fire for a call that has ended.
    call.deadline.cancel();
    if (call.lookup)
        QHostInfo::abortHostLookup(*call.lookup);
    // Its connection closes now; the object goes once its own handler has returned.
    if (call.exchange) {
        call.exchange->close();
        // deleteLater rather than delete, since finish may be running inside the exchange's own
        // handler.
        call.exchange->deleteLater();
    }
    call.done(std::move(result));
}

} // namespace vintrel
