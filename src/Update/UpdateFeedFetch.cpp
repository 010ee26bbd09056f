/*
 * Fetches the update feed by trying each configured endpoint in order until one yields a
 * RemoteVersion that decodes. request starts one GET and arms a timeout; readyRead gathers the
 * body under a 1 MiB cap, and replyFinished classifies the outcome and runs decode. Every failure
 * for an endpoint goes through endpointFailed, which either moves to the next endpoint or, after
 * the last one, reports that endpoint's error. stopReply runs before moving on, so the old reply's
 * signals and timer cannot reach the next request.
 */
#include "Update/UpdateFeedFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vintrel {

namespace {

QString mimeTypeOf(const QNetworkReply &reply)
{
    // Drops parameters: "application/json; charset=utf-8" becomes "application/json".
    const QString header = reply.header(QNetworkRequest::ContentTypeHeader).toString();
    return header.section(u';', 0, 0).trimmed();
}

} // namespace

UpdateFeedFetch::UpdateFeedFetch(Setup setup, Completion completion, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_completion(std::move(completion))
{
}

UpdateFeedFetch::~UpdateFeedFetch()
{
    // Only tears the reply down; completion is not called, so a destroyed fetch reports nothing.
    stopReply();
}

void UpdateFeedFetch::start()
{
    if (m_setup.endpoints.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { m_completion(UpdateError::noAddress()); }, Qt::QueuedConnection);
        return;
    }
    request(0);
}

void UpdateFeedFetch::request(int index)
{
    m_index = index;
    // Each endpoint starts with an empty body, so bytes from an earlier endpoint never mix in.
    m_body.clear();
    const QUrl url = m_setup.endpoints.at(index);
    if (!updatefeed::isFetchable(url, m_setup.allowLoopbackHttp)) {
        // Reported from the event loop, as a network failure would be.
        QMetaObject::invokeMethod(
            this,
            [this, url] { endpointFailed(UpdateError::refusedAddress(url.toDisplayString())); },
            Qt::QueuedConnection);
        return;
    }

    QNetworkReply *reply = updatefeed::get(
        *m_setup.network, url, m_setup.allowLoopbackHttp, this, [this](const QUrl &target) {
            // The halted reply is disconnected and released before endpointFailed may start the
            // next request.
            stopReply();
            endpointFailed(UpdateError::refusedAddress(target.toDisplayString()));
        });
    m_reply = reply;

    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // Checked before reading, so m_body never passes maximumBytes: with 1 MiB already held,
        // any further byte fails.
        if (m_body.size() + reply->bytesAvailable() > updatefeed::maximumBytes) {
            stopReply();
            endpointFailed(UpdateError::tooLarge(QStringLiteral("1 MiB")));
            return;
        }
        m_body += reply->readAll();
    });
    connect(reply, &QNetworkReply::finished, this, &UpdateFeedFetch::replyFinished);

    Scheduler &scheduler = m_setup.scheduler ? *m_setup.scheduler : Scheduler::shared();
    // Each endpoint gets its own timeout seconds; stopReply cancels the timer when the endpoint
    // ends any other way.
    m_timeout = scheduler.after(timeout, this, [this] {
        stopReply();
        endpointFailed(UpdateError::timedOut());
    });
}

void UpdateFeedFetch::replyFinished()
{
    // Null when stopReply already ran, after a size, redirect or timeout failure, so a late
    // finished does nothing.
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_timeout.cancel();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status =
        statusAttribute.isValid() ? std::optional(statusAttribute.toInt()) : std::nullopt;
    // Without an HTTP status the failure is at the connection level; with a status, the error is
    // weighed after decode so that an HTTP 404 reports its code.
    if (!status && reply->error() != QNetworkReply::NoError) {
        const QString why = reply->errorString();
        stopReply();
        endpointFailed(UpdateError::networkFailed(why));
        return;
    }
    // Bytes that arrived after the last readyRead count against the same cap.
    if (m_body.size() + reply->bytesAvailable() > updatefeed::maximumBytes) {
        stopReply();
        endpointFailed(UpdateError::tooLarge(QStringLiteral("1 MiB")));
        return;
    }
    m_body += reply->readAll();
    // Read before stopReply, which schedules the reply for deletion.
    const QString mimeType = mimeTypeOf(*reply);
    const bool transferFailed = reply->error() != QNetworkReply::NoError;
    const QString why = reply->errorString();
    stopReply();

    auto decoded = updatefeed::decode(m_body, status, mimeType);
    // A body that decoded despite a transfer error is not used, and the endpoint fails with the
    // network error.
    if (decoded && transferFailed) {
        // A good status whose body broke off on the way.
        endpointFailed(UpdateError::networkFailed(why));
        return;
    }
    // A decode error such as badServerResponse moves on to the next endpoint, just as a network
    // failure does.
    if (!decoded) {
        endpointFailed(decoded.error());
        return;
    }
    m_completion(std::move(decoded).value());
}

void UpdateFeedFetch::endpointFailed(UpdateError error)
{
    // With endpoints A and B, a failure at A (m_index 0) requests B; a failure at B reports B's
    // error, and A's is not reported.
    if (m_index + 1 < m_setup.endpoints.size()) {
        request(m_index + 1);
        return;
    }
    m_completion(std::move(error));
}

void UpdateFeedFetch::stopReply()
{
    m_timeout.cancel();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    // Disconnecting first keeps finished or readyRead from the released reply out of this fetch.
    reply->disconnect(this);
    // Deleting a reply stops its transfer; aborting it here instead can race with an error
    // the transfer is already reporting.
    reply->deleteLater();
}

} // namespace vintrel
