#include "AIContract/LocalModelServerClient.h"

#include "Foundation/Json.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vintrel {

namespace {

QString clientText(const char *text)
{
    return QCoreApplication::translate("LocalModelServerClient", text);
}

// How much of a server's own error text is passed on.
constexpr qsizetype kServerMessageChars = 300;
// How much of a reply the network thread may hold ahead of our reading: without a bound it
// reads a never-ending reply into memory as fast as the server sends.
constexpr qint64 kReadBufferBytes = 256 * 1024;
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
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

// The server's own explanation of an error status, when its body carries one in either of
// the usual shapes: {"error":{"message":…}} or {"error":…}.
QString serverErrorExplanation(const QByteArray &body)
{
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
    text = text.simplified();
    if (text.size() > kServerMessageChars)
        text = text.left(kServerMessageChars - 1) + u'…';
    return text;
}

LocalModelServerError malformedServerReply()
{
    return {LocalModelServerError::Kind::malformed,
            clientText("The local model server sent a reply that could not be read.")};
}

// The handler of a reply body that should be a JSON object from which `read` takes the result.
template <typename T>
std::function<void(Result<QByteArray, LocalModelServerError>)>
readingServerObject(LocalModelServerClient::Handler<T> done,
                    std::function<std::optional<T>(const json::Json &)> read)
{
    return [done = std::move(done),
            read = std::move(read)](Result<QByteArray, LocalModelServerError> body) {
        if (!body) {
            done(body.error());
            return;
        }
        const auto parsed = json::parse(*body);
        std::optional<T> value;
        if (parsed && parsed->is_object())
            value = read(*parsed);
        if (!value) {
            done(malformedServerReply());
            return;
        }
        done(std::move(*value));
    };
}

LocalModelServerError unreachableServer(const QString &address)
{
    return {LocalModelServerError::Kind::unreachable,
            clientText("No local model server answers at %1.").arg(address)};
}

// `request` sent to `address` while it still names the host of its URL to the server: in
// the Host header, and as the name the server's certificate must carry.
QNetworkRequest directedTo(QNetworkRequest request, const QHostAddress &address)
{
    const QUrl url = request.url();
    if (QHostAddress(url.host()) == address)
        return request;
    QUrl target = url;
    target.setHost(address.protocol() == QAbstractSocket::IPv6Protocol
                       ? u'[' + address.toString() + u']'
                       : address.toString());
    request.setUrl(target);
    QByteArray host = QUrl::toAce(url.host());
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    request.setRawHeader("Host", host);
    request.setPeerVerifyName(url.host());
    // HTTP/2 names the server by the URL, not by the Host header.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

} // namespace

LocalModelServerClient::LocalModelServerClient(QObject *parent)
    : LocalModelServerClient(OwnerCheck(), parent)
{
}

LocalModelServerClient::LocalModelServerClient(OwnerCheck ownerCheck, QObject *parent)
    : QObject(parent), m_ownerCheck(std::move(ownerCheck)),
      m_network(new QNetworkAccessManager(this))
{
    // A local server needs no proxy, and a proxy must not see the captures.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

LocalModelServerClient::~LocalModelServerClient()
{
    // Handlers are not called during destruction: their owners are going too.
    for (auto &[id, call] : m_calls) {
        if (call.lookup)
            QHostInfo::abortHostLookup(*call.lookup);
        if (call.reply) {
            call.reply->disconnect(this);
            call.reply->abort();
        }
    }
}

bool LocalModelServerClient::offers(const QStringList &offered, const QString &model)
{
    if (offered.contains(model))
        return true;
    return !model.contains(u':') && offered.contains(model + QStringLiteral(":latest"));
}

QByteArray LocalModelServerClient::chatBody(const ChatRequest &request)
{
    json::Json user;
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
    if (request.maxTokens)
        body["max_tokens"] = *request.maxTokens;
    return json::dump(body);
}

LocalModelServerClient::CallID LocalModelServerClient::listModels(const QUrl &base,
                                                                  double timeoutSeconds,
                                                                  Handler<QStringList> done)
{
    QNetworkRequest request(endpointPath(base, QStringLiteral("/models")));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return start(base, request, std::nullopt, timeoutSeconds,
                 readingServerObject<QStringList>(
                     std::move(done), [](const json::Json &object) -> std::optional<QStringList> {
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
    QNetworkRequest request(endpointPath(base, QStringLiteral("/chat/completions")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return start(base, request, chatBody(chatRequest), timeoutSeconds,
                 readingServerObject<QString>(
                     std::move(done), [](const json::Json &object) -> std::optional<QString> {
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
LocalModelServerClient::start(const QUrl &base, const QNetworkRequest &request,
                              std::optional<QByteArray> upload, double timeoutSeconds,
                              std::function<void(Result<QByteArray, LocalModelServerError>)> done)
{
    const CallID id = m_nextID++;
    Call &call = m_calls[id];
    call.request = request;
    call.upload = std::move(upload);
    call.done = std::move(done);
    call.server = serverAddressText(base);
    call.address = serverAddressText(request.url());
    // The time allowed covers the lookup of the host too.
    call.deadline = Scheduler::shared().after(timeoutSeconds, this, [this, id, timeoutSeconds] {
        const auto found = m_calls.find(id);
        if (found == m_calls.end())
            return;
        finish(id, LocalModelServerError{
                       LocalModelServerError::Kind::timedOut,
                       clientText("The local model server did not answer within %1 seconds.")
                           .arg(timeoutSeconds)});
    });
    if (!m_ownerCheck) {
        send(id, std::nullopt);
        return id;
    }
    // The name is looked up here, once, so that the address checked is the address used.
    const QString host = request.url().host();
    const QHostAddress literal(host);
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
    found->second.lookup.reset();
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        finish(id, unreachableServer(found->second.address));
        return;
    }
    route(id, info.addresses());
}

void LocalModelServerClient::route(CallID id, const QList<QHostAddress> &addresses)
{
    const auto found = m_calls.find(id);
    if (found == m_calls.end())
        return;
    const QUrl url = found->second.request.url();
    const QString &address = found->second.server;
    const auto chosen =
        m_ownerCheck(addresses, quint16(url.port(url.scheme() == u"https" ? 443 : 80)));
    if (!chosen) {
        finish(id, LocalModelServerError{
                       LocalModelServerError::Kind::untrusted,
                       clientText("Who runs the model server at %1 could not be checked, so "
                                  "captures are not sent to it.")
                           .arg(address)});
        return;
    }
    if (chosen->foreignOwner) {
        finish(id, LocalModelServerError{
                       LocalModelServerError::Kind::untrusted,
                       clientText("The model server at %1 belongs to another user (%2), so "
                                  "captures are not sent to it.")
                           .arg(address, *chosen->foreignOwner)});
        return;
    }
    send(id, chosen->address);
}

void LocalModelServerClient::send(CallID id, const std::optional<QHostAddress> &address)
{
    Call &call = m_calls.at(id);
    const QNetworkRequest request = address ? directedTo(call.request, *address) : call.request;
    QNetworkReply *reply =
        call.upload ? m_network->post(request, *call.upload) : m_network->get(request);
    call.reply = reply;
    reply->setReadBufferSize(kReadBufferBytes);
    // A request with a body is started from the event loop, and the network thread hears of
    // the bound only from a reply that has started: tell it again once it has.
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(kReadBufferBytes); }, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::readyRead, this, [this, id] { readArrived(id); });
    connect(reply, &QNetworkReply::finished, this, [this, id] { replyFinished(id); });
}

void LocalModelServerClient::abort(CallID id)
{
    if (m_calls.count(id))
        finish(id, LocalModelServerError{LocalModelServerError::Kind::cancelled,
                                         clientText("The request was cancelled.")});
}

void LocalModelServerClient::readArrived(CallID id)
{
    const auto found = m_calls.find(id);
    if (found == m_calls.end() || !found->second.reply)
        return;
    Call &call = found->second;
    QNetworkReply *reply = call.reply;
    const bool success =
        isSuccessStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    // One byte past the cap tells a reply that is too large.
    const qint64 wanted = success ? maxReplyBytes + 1 : kErrorBodyBytes;
    while (call.body.size() < wanted && reply->bytesAvailable() > 0) {
        const qint64 take = std::min(reply->bytesAvailable(), wanted - call.body.size());
        const qsizetype at = call.body.size();
        call.body.resize(at + qsizetype(take));
        const qint64 got = reply->read(call.body.data() + at, take);
        call.body.resize(at + qsizetype(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
    }
    if (success && call.body.size() > maxReplyBytes)
        finish(id, malformedServerReply());
    else if (!success && call.body.size() >= kErrorBodyBytes)
        answer(id);
}

void LocalModelServerClient::replyFinished(CallID id)
{
    readArrived(id);
    answer(id);
}

void LocalModelServerClient::answer(CallID id)
{
    const auto found = m_calls.find(id);
    if (found == m_calls.end())
        return;
    QNetworkReply *reply = found->second.reply;
    if (!reply)
        return;
    const QString address = found->second.address;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = std::move(found->second.body);
    if (status == 0) {
        // No HTTP answer at all: refused, reset, or a name that does not resolve.
        finish(id, unreachableServer(address));
        return;
    }
    if (!isSuccessStatus(status)) {
        const QString explanation = serverErrorExplanation(body);
        LocalModelServerError error{
            LocalModelServerError::Kind::httpStatus,
            explanation.isEmpty()
                ? clientText("The local model server answered with the error %1.").arg(status)
                : clientText("The local model server answered with the error %1: %2")
                      .arg(status)
                      .arg(explanation),
            status};
        finish(id, error);
        return;
    }
    if (body.size() > maxReplyBytes) {
        finish(id, malformedServerReply());
        return;
    }
    finish(id, body);
}

void LocalModelServerClient::finish(CallID id, Result<QByteArray, LocalModelServerError> result)
{
    const auto found = m_calls.find(id);
    if (found == m_calls.end())
        return;
    Call call = std::move(found->second);
    m_calls.erase(found);
    call.deadline.cancel();
    if (call.lookup)
        QHostInfo::abortHostLookup(*call.lookup);
    if (call.reply) {
        call.reply->disconnect(this);
        if (call.reply->isRunning())
            call.reply->abort();
        call.reply->deleteLater();
    }
    call.done(std::move(result));
}

} // namespace vintrel
