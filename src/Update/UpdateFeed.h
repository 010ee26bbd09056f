#pragma once

#include "Foundation/Result.h"
#include "Update/UpdateError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace vintrel {

// The update feed "version.json": the newest published version, where to get it, and its
// release notes. All three are plain text from outside.
struct RemoteVersion {
    QString version;
    std::optional<QString> url;
    std::optional<QString> notes;
};

// Where the feed lives and how a response becomes a RemoteVersion.
namespace updatefeed {

// Bodies larger than this are refused unread.
inline constexpr qint64 maximumBytes = 1024 * 1024;

// The feed endpoints in the order they are tried: "version.json" at the root of the service
// host, then of the web-site host, each over HTTPS; a host the build leaves empty adds none.
// A test build with VINTREL_TEST_UPDATE_FEED set uses that one address instead.
QList<QUrl> endpoints();
// Whether the endpoints came from VINTREL_TEST_UPDATE_FEED, so plain HTTP to 127.0.0.1 is
// allowed for this run.
bool allowsLoopbackHttp();
// The service host's root page, where a feed without a usable "url" sends the user; the web
// site's root when the build names no service host; none when it names neither.
std::optional<QUrl> serviceRoot();
// The web site's host name, empty when the build names none, and its root page.
QString websiteHost();
std::optional<QUrl> websiteRoot();

// Whether the program may fetch `url`: HTTPS with a host, or, with the test allowance, plain
// HTTP to 127.0.0.1.
bool isFetchable(const QUrl &url, bool allowLoopbackHttp);
// Starts a GET of `url` that goes to the network, never the cache, and follows a redirect
// only to an address that `isFetchable`; another redirect target goes to `refused`, called
// with `context` alive, and the reply then stays where it stopped.
QNetworkReply *get(QNetworkAccessManager &network, const QUrl &url, bool allowLoopbackHttp,
                   QObject *context, std::function<void(const QUrl &target)> refused);
// `text` as a web address when it parses as an absolute http or https address with a host.
std::optional<QUrl> webAddress(const QString &text);

// Checks a response and decodes its body, in this order: a status outside 200 … 299 (none for
// a response that is not HTTP), a MIME type containing "html" (case-sensitive), a body whose
// first byte past JSON white space is not "{" (a byte-order mark included) or that is blank,
// then the members: "version" text, required; "url" and "notes" text or null, optional; other
// members are ignored. A "url" that is not an http or https address counts as absent.
Result<RemoteVersion, UpdateError> decode(const QByteArray &body, std::optional<int> status,
                                          const QString &mimeType);

} // namespace updatefeed

} // namespace vintrel
