#pragma once

#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"
#include "Update/UpdateError.h"
#include "Update/UpdateFeed.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vintrel {

// One fetch of the update feed: each endpoint in turn, until one answers with a feed that
// decodes. Each request goes to the network (never the cache) and is given `timeout` seconds
// by the scheduler; a redirect is followed only to an address the fetch may use.
//
// GUI thread. `completion` runs once, from the event loop, with the first feed that decoded or
// the last endpoint's error (UpdateError::noAddress when there is no endpoint). Destroying the
// fetch stops it, and then `completion` never runs.
class UpdateFeedFetch : public QObject {
    Q_OBJECT
public:
    static constexpr double timeout = 12;

    struct Setup {
        QList<QUrl> endpoints;
        bool allowLoopbackHttp = false;
        Scheduler *scheduler = nullptr;           // null: the shared one
        QNetworkAccessManager *network = nullptr; // must outlive the fetch
    };
    using Completion = std::function<void(Result<RemoteVersion, UpdateError>)>;

    UpdateFeedFetch(Setup setup, Completion completion, QObject *parent = nullptr);
    ~UpdateFeedFetch() override;

    void start();

private:
    void request(int index);
    void replyFinished();
    void endpointFailed(UpdateError error);
    void stopReply();

    const Setup m_setup;
    const Completion m_completion;
    int m_index = 0;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    ScopedTask m_timeout;
};

} // namespace vintrel
