/*
 * Decides where the update feed is fetched from and whether an address may be fetched at all,
 * starts requests that enforce that rule on every redirect, and turns a response into a
 * RemoteVersion. endpoints and serviceRoot build HTTPS roots from the host names compiled into the
 * build, or from a test variable when the build allows it. allowsLoopbackHttp reports that test
 * case so isFetchable can admit plain HTTP to 127.0.0.1. get wires isFetchable into each redirect,
 * and decode checks status, MIME type and the body's first byte before handing the JSON to the
 * Json helpers.
 */
#include "Update/UpdateFeed.h"

#include "Foundation/Json.h"
#include "UpdateHosts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <nlohmann/json.hpp>

namespace vintrel::updatefeed {

namespace {

constexpr const char *testFeedVariable = "VINTREL_TEST_UPDATE_FEED";
// Upper bound on the redirect chain given to QNetworkRequest; a longer chain ends the reply with
// an error.
constexpr int maximumRedirects = 10;

std::optional<QUrl> rootOf(const char *host)
{
    const QString name = QString::fromUtf8(host);
    // An empty host in the build yields no endpoint rather than a URL without a host.
    if (name.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // StrictMode rejects a malformed host, and the check below then turns it into nullopt.
    url.setHost(name, QUrl::StrictMode);
    url.setPath(QStringLiteral("/"));
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> testFeed()
{
    // Both the build allowance and the variable are required; a build without the allowance
    // ignores the variable.
    if (!build::updateTestAllowance || !qEnvironmentVariableIsSet(testFeedVariable))
        return std::nullopt;
    const QUrl url(qEnvironmentVariable(testFeedVariable), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool isJsonSpace(char c)
{
    // The four white-space bytes JSON allows; a UTF-8 byte-order mark is not among them, so decode
    // refuses a body starting with one.
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

} // namespace

QList<QUrl> endpoints()
{
    // A test feed replaces both real endpoints, so nothing else is tried.
    if (const auto feed = testFeed())
        return {*feed};
    QList<QUrl> list;
    for (const char *host : {build::updateHost, build::websiteHost}) {
        if (auto root = rootOf(host)) {
            // The update host comes first, so the web-site host serves only as the fallback.
            root->setPath(QStringLiteral("/version.json"));
            list.append(*root);
        }
    }
    return list;
}

bool allowsLoopbackHttp()
{
    // Loopback HTTP is allowed only when the endpoint itself came from the test variable.
    return testFeed().has_value();
}

std::optional<QUrl> serviceRoot()
{
    if (auto root = rootOf(build::updateHost))
        return root;
    return rootOf(build::websiteHost);
}

QString websiteHost()
{
    const auto root = websiteRoot();
    return root ? root->host() : QString();
}

std::optional<QUrl> websiteRoot()
{
    return rootOf(build::websiteHost);
}

bool isFetchable(const QUrl &url, bool allowLoopbackHttp)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // Any HTTPS URL with a host passes, whatever its port or path.
    if (url.scheme() == QLatin1String("https"))
        return true;
    return allowLoopbackHttp && url.scheme() == QLatin1String("http") &&
           url.host() == QLatin1String("127.0.0.1");
}

QNetworkReply *get(QNetworkAccessManager &network, const QUrl &url, bool allowLoopbackHttp,
                   QObject *context, std::function<void(const QUrl &target)> refused)
{
    QNetworkRequest request(url);
    // Forces a network round trip and keeps the response out of the cache, so a stale feed or
    // archive is not served.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // With this policy, each redirect waits until redirectAllowed is emitted; the lambda below
    // makes that decision.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    QNetworkReply *reply = network.get(request);
    // With context as receiver, the check stops once context is destroyed; not emitting
    // redirectAllowed leaves the reply halted at the redirect.
    QObject::connect(reply, &QNetworkReply::redirected, context,
                     [reply, allowLoopbackHttp, refused = std::move(refused)](const QUrl &target) {
                         if (isFetchable(target, allowLoopbackHttp))
                             emit reply->redirectAllowed();
                         else
                             refused(target);
                     });
    return reply;
}

std::optional<QUrl> webAddress(const QString &text)
{
    // StrictMode plus the host check turn relative text such as "/download" into nullopt.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    return url;
}

Result<RemoteVersion, UpdateError> decode(const QByteArray &body, std::optional<int> status,
                                          const QString &mimeType)
{
    // A missing status, for a response that is not HTTP, skips this step.
    if (status && (*status < 200 || *status > 299))
        return UpdateError::badServerResponse(*status);
    // Case-sensitive substring match, so "text/html" and "application/xhtml+xml" both count.
    if (mimeType.contains(QLatin1String("html")))
        return UpdateError::cannotParseResponse();
    qsizetype first = 0;
    // Skips leading JSON white space: a body starting "\n  {" leaves first at 3, on the '{'.
    while (first < body.size() && isJsonSpace(body[first]))
        ++first;
    // An empty or all-space body reaches first == size and counts as "not a feed", not as a
    // decoding failure.
    if (first == body.size() || body[first] != '{')
        return UpdateError::cannotParseResponse();

    // The whole body is parsed, leading space included; first served only the quick check.
    const auto parsed = json::parse(body);
    if (!parsed)
        return UpdateError::decodingFailed(parsed.error().message());
    const json::Json &object = parsed.value();
    const auto version = json::readString(object, "version");
    if (!version)
        return UpdateError::decodingFailed(version.error().message());
    const auto url = json::readOptionalString(object, "url");
    if (!url)
        return UpdateError::decodingFailed(url.error().message());
    const auto notes = json::readOptionalString(object, "notes");
    if (!notes)
        return UpdateError::decodingFailed(notes.error().message());

    RemoteVersion remote;
    remote.version = version.value();
    // An unusable url is dropped rather than failing the whole feed.
    if (url.value() && webAddress(*url.value()))
        remote.url = *url.value();
    remote.notes = notes.value();
    return remote;
}

} // namespace vintrel::updatefeed
